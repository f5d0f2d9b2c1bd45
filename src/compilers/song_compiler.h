// The song compiler as a library: vantrel-songc and the programs that compile a song while they run share it.
#pragma once

#include <string>
#include <vector>

#include "compilers/source_text.h"

// A note where it starts, for the music data the host gives the shaders: song beats, the pitch as played
// (transposed; a drum track's drum number) and the velocity.
struct SongNoteStart {
    double beat, pitch, velocity;
};

struct CompiledSong {
    std::vector<unsigned char> block; // the song-data texture's bytes
    std::string layout;               // the synthesizer's layout include
    std::string notes;                // every note as the song plays it, track by track (vantrel-songc --dump)
    std::vector<std::vector<SongNoteStart>> noteStarts; // by song track, beats ascending
    std::vector<int> instruments;                       // by song track
};

// What the song takes from the production (shaders/production.txt): the tempo, which its layout include passes
// on to the synthesizer as BPM, and the demo's length, after which nothing is heard.
struct SongTiming {
    double beatsPerMinute, lengthSeconds;
};

// Compiles the song source at `songPath`. False when the song breaks a rule (`problem` gives the line and the
// rule) or the file cannot be read as text (`problem.line` is 0 and the message says why).
bool compileSong(const std::string& songPath, const SongTiming& timing, CompiledSong& compiled,
                 SourceProblem& problem);
