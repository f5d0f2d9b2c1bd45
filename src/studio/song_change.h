// What a change of the song reaches: the spans of song beats where the soundtrack of one compiled song can differ
// from that of another, so that the studio re-renders only the blocks there. The synthesizer is stateless (every
// frame is a function of its time and the song data), so a note reaches no further than its own sound, and a
// module no further than the notes it plays and the searches that pass it.
#pragma once

#include <utility>
#include <vector>

#include "compilers/song_compiler.h"

struct SongChange {
    bool whole = false; // the change can reach every frame: another layout, a track or a drum release changed
    std::vector<std::pair<double, double>> beats; // [first, last] song beats that can differ, when not whole
};

// Compares two compiled songs word by word. Notes and modules that changed (in time, pitch, velocity, pan, slide,
// pattern or transposition) give spans; any other change, or songs with different counts, give `whole`.
SongChange songChange(const CompiledSong& before, const CompiledSong& after);
