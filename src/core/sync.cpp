// Sync tracks and music data: the curves and the song's notes at the frame's time, as the uniforms the programs
// declare.
#include "core/sync.h"

#include "core/scenes.h"
#include "core/sync_data.h"

// The Windows and web programs change neither (VANTREL_FIXED_SYNC_DATA): what their shaders do not declare costs
// them no code.
#ifdef VANTREL_FIXED_SYNC_DATA
constexpr bool syncDataFixed = true;
#else
constexpr bool syncDataFixed = false;
#endif

const SyncTrackSet* syncTracks = &syncData::tracks;
const MusicData* musicData = &syncData::music;
double syncSeconds;

double songBeatsAt(double seconds)
{
    return seconds * (beatsPerMinute / 60.0);
}

float syncTrackValue(const SyncTrack& track, double row)
{
    if(track.keyCount == 0) return 0;
    const SyncKey* key = track.keys;
    const SyncKey* last = key + track.keyCount - 1;
    if(row <= key->row) return key->value;
    if(row >= last->row) return last->value;
    while(key[1].row <= row) ++key;
    const float t = float((row - key->row) / (key[1].row - key->row)), from = key->value, to = key[1].value;
    switch(key->interpolation)
    {
    case stepKey: return from;
    case linearKey: return from + (to - from) * t;
    case smoothKey: return from + (to - from) * (t * t * (3 - 2 * t));
    case rampKey: return from + (to - from) * (t * t);
    }
    return from;
}

namespace {

// "NAME[INDEX]": the name of one element of a music datum's array.
struct ElementName {
    char text[32];
    ElementName(const char* name, int index)
    {
        char* out = text;
        while(*name) *out++ = *name++;
        *out++ = '[';
        if(index >= 10) *out++ = char('0' + index / 10);
        *out++ = char('0' + index % 10);
        *out++ = ']';
        *out = 0;
    }
};

void setUniform(GLuint program, const char* name, float value)
{
    const GLint location = gl.getUniformLocation(program, name);
    if(location >= 0) gl.uniform1f(location, value);
}

void setMusicData(GLuint program, double beats)
{
    setUniform(program, beatUniform, float(beats));
    const double secondsPerBeat = 60.0 / beatsPerMinute;
    const double ticks = beats * noteTicksPerBeat;
    for(int track = 0; track < musicData->trackCount && track < 100; ++track)
    {
        // The last note that started at or before `beats`, found by halving.
        const SongTrackNotes& notes = musicData->tracks[track];
        int before = 0, after = notes.count; // notes[0, before) started; notes[after, count) did not
        while(before < after)
        {
            const int middle = (before + after) / 2;
            if(notes.notes[middle].tick <= ticks)
                before = middle + 1;
            else
                after = middle;
        }
        const NoteStart none = {0, 0, 0};
        const NoteStart& note = before ? notes.notes[before - 1] : none;
        const float since = before ? float((ticks - note.tick) * (secondsPerBeat / noteTicksPerBeat)) : noNoteYet;
        setUniform(program, ElementName(noteTimeUniform, track).text, since);
        setUniform(program, ElementName(notePitchUniform, track).text, float(note.pitch));
        setUniform(program, ElementName(noteVelocityUniform, track).text, float(note.velocity) * (1.0f / 255));
    }
}

} // namespace

void setSyncUniforms(GLuint program)
{
    if(syncDataFixed && syncData::tracks.count == 0 && !syncData::music.declared) return;
    if(syncTracks->count == 0 && !musicData->declared) return;
    const double beats = songBeatsAt(syncSeconds);
    const double row = beats * syncTracks->rowsPerBeat;
    for(int i = 0; i < syncTracks->count; ++i)
        setUniform(program, syncTracks->tracks[i].name, syncTrackValue(syncTracks->tracks[i], row));
    if(musicData->declared) setMusicData(program, beats);
}
