// The soundtrack while the studio runs: rendered block by block between frames, so the picture goes on. At the
// start the blocks go straight into the buffer being played, from the current position on; after a change of
// the song or the synthesizer only the blocks the change reaches are rendered again, into the other buffer,
// which is played once complete: until then the old song plays on.
#pragma once

#include <string>

#include "compilers/song_compiler.h"

// After the build: the whole soundtrack of the built song and synthesizer (soundSource: the text of the
// synthesizer program) starts rendering into the buffer startPlayback plays.
void startSoundtrack(const CompiledSong& song, const std::string& soundSource);

// When a change was made, for the time until it is seen or heard: the wall-clock seconds of the save, or of the
// reload of everything that read the file again.
struct SourceChange {
    double at = 0; // 0: not timed
    bool reloaded = false;
};

// The song data or the synthesizer program have just changed to these: renders again what differs from the
// soundtrack being played (everything when `whole`). `what` names the change for messages.
void soundtrackChanged(const CompiledSong& song, const std::string& soundSource, bool whole, const std::string& what,
                       SourceChange change);

// Renders the next blocks of the current job, for about `budgetSeconds` but at least one, between two frames.
void renderSoundtrackStep(double budgetSeconds);

struct SoundtrackProgress {
    bool rendering = false;
    int blocksDone = 0, blocksToDo = 0;
    std::string what;
};
SoundtrackProgress soundtrackProgress();
// The buffer being played: totalFrames stereo frames.
const uint16_t* playingSoundtrack();
// The song the buffer being played was rendered from (its block alone until the studio has read the song source).
const CompiledSong& playingSong();
