// Sync tracks and music data: float uniforms any program may declare, which the host sets before each pass from
// the frame's demo time. A track (shaders/tracks.txt) is a curve of keys on rows (song beats x rows per beat);
// the music data are the song position in beats and, for each song track, the seconds since its last note
// started, that note's pitch and its velocity. The build compiles both into core/sync_data.h; the studio puts
// the ones it edits and compiles in their place.
#pragma once

#include "core/gl.h"

// How a key goes on to the next: held, straight, smoothstep, or a square ease-in.
enum SyncInterpolation : int { stepKey, linearKey, smoothKey, rampKey };

struct SyncKey {
    int row;
    float value;
    SyncInterpolation interpolation;
};

struct SyncTrack {
    const char* name;    // the uniform's name
    const SyncKey* keys; // rows ascending
    int keyCount;
};

struct SyncTrackSet {
    int rowsPerBeat;
    const SyncTrack* tracks;
    int count;
};

// A note as the music data see it, in four bytes: where it starts (1/64 song beats: the song's grid), its pitch
// (semitones above C1, or the drum's number) and its velocity (1/255).
struct NoteStart {
    unsigned short tick;
    unsigned char pitch, velocity;
};
constexpr int noteTicksPerBeat = 64;
struct SongTrackNotes {
    const NoteStart* notes; // beats ascending
    int count;
};
struct MusicData {
    bool declared;                // some shader reads a music datum: the host sets them
    const SongTrackNotes* tracks; // by song track number
    int trackCount;
};

// Song beats at a demo time, at the production's tempo.
double songBeatsAt(double seconds);

// The curve of a track at a row (fractional): the first key's value before it, the last one's after it, 0 with
// no key.
float syncTrackValue(const SyncTrack& track, double row);

// The music data's uniform names: iBeat, and arrays over the song tracks.
constexpr const char* beatUniform = "iBeat";
constexpr const char* noteTimeUniform = "iNoteTime";         // seconds since the track's last note started
constexpr const char* notePitchUniform = "iNotePitch";       // that note's pitch
constexpr const char* noteVelocityUniform = "iNoteVelocity"; // that note's velocity
// iNoteTime before a track's first note: far beyond any decay.
constexpr float noNoteYet = 1e6f;

// The tracks and music data the frames are drawn with: the compiled ones, or the studio's. Variables, not
// arguments, so that a build that never changes them (the party build) compiles away what they do not use.
extern const SyncTrackSet* syncTracks;
extern const MusicData* musicData;

// Demo seconds of the frame being drawn, from which every pass's sync uniforms are set.
extern double syncSeconds;

// Sets the sync uniforms that `program` (in use) declares, for syncSeconds.
void setSyncUniforms(GLuint program);
