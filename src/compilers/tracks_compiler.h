// The tracks compiler as a library: vantrel-tracksc and the studio, which edits the tracks while it runs, share
// it. The tracks (shaders/tracks.txt) are named float curves of keys on rows, read by the shaders as uniforms.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "compilers/song_compiler.h"
#include "compilers/source_text.h"

// The interpolations from a key to the next, by their names in the source; the order of SyncInterpolation
// (core/sync.h).
inline const char* const trackInterpolationNames[] = {"step", "linear", "smooth", "ramp"};

struct TrackKey {
    int row = 0;             // song beats x rows per beat
    std::string value = "0"; // a plain decimal, as written
    int interpolation = 0;   // into trackInterpolationNames
};

struct Track {
    std::string name;
    std::vector<TrackKey> keys; // rows ascending, one key per row
};

struct Tracks {
    int rowsPerBeat = 8;
    std::vector<Track> tracks;
};

constexpr int mostRowsPerBeat = 64;
constexpr int mostTrackRows = 1000000;

// Compiles the tracks source at `path`; a file that is not there is no tracks. False when it breaks a rule
// (`problem` gives the line and the rule) or cannot be read as text (`problem.line` is 0).
bool compileTracks(const std::string& path, Tracks& tracks, SourceProblem& problem);
// The same for a source given as text.
bool compileTracksText(const std::string& text, Tracks& tracks, SourceProblem& problem);
// Why `name` cannot name a track ("" when it can): a GLSL name of letters, digits and _, not one of the host's
// uniforms (i and a capital letter: iTime, iBeat) nor gl_.
std::string trackNameProblem(const std::string& name);
// Why `text` cannot be a key's value ("" when it can).
std::string trackValueProblem(const std::string& text);

// The source form of the tracks, which compileTracksText reads back as they are.
std::string tracksText(const Tracks& tracks);

// The names the GLSL source `text` declares as `uniform float` (array names without their size); empty when it
// does not lex.
std::set<std::string> declaredFloatUniforms(const std::string& text);
// Whether any of `declared` is a music datum of the host (iBeat, iNoteTime, iNotePitch, iNoteVelocity).
bool declaresMusicData(const std::set<std::string>& declared);

// A note start as the host keeps it in four bytes (NoteStart, core/sync.h): 1/64 song beats (the song's grid),
// the pitch and the velocity x 255, each rounded.
struct PackedNoteStart {
    long tick, pitch, velocity;
};
PackedNoteStart packedNoteStart(const SongNoteStart& note);

// The host's header (core/sync_data.h): the tracks that a shader declares, and the song's note starts when a
// shader declares a music datum (`noteStarts` may then not be null); `source` names the tracks file.
std::string syncDataHeader(const Tracks& tracks, const std::set<std::string>& declared,
                           const std::vector<std::vector<SongNoteStart>>* noteStarts, const std::string& source);
