// The host's sync uniforms on llvmpipe: a program that declares a track and the music data gets, at a demo time,
// the track's value there and the song position and last note of a song track; one that declares none is drawn
// as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/gl_objects.h"
#include "core/scenes.h"
#include "core/screen.h"
#include "core/sync.h"
#include "gl/glsl_harness.h"

namespace {

// The pixel the program draws at syncSeconds, as four values from 0 to 1.
Vec4 drawnAt(GLuint program, double seconds)
{
    syncSeconds = seconds;
    gl.useProgram(program);
    setSyncUniforms(program);
    drawFullScreenQuad();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0] / 255.f, pixel[1] / 255.f, pixel[2] / 255.f, pixel[3] / 255.f};
}

GLuint programOf(const char* text)
{
    const ShaderSource source = {"sync_test.frag", text, int(std::strlen(text))};
    return buildSingleShaderProgram(source);
}

} // namespace

TEST(SyncUniforms, aDeclaredTrackAndTheMusicDataFollowTheDemoTime)
{
    ensureContext();
    GLuint framebuffer, image;
    createImageTarget(framebuffer, image, 1, 1);
    glViewport(0, 0, 1, 1);

    const SyncKey keys[] = {{0, 0, linearKey}, {8, 1, stepKey}};
    const SyncTrack trackList[] = {{"flash", keys, 2}, {"unread", keys, 2}};
    const SyncTrackSet tracks = {4, trackList, 2};            // a beat (60/BPM s) is 4 rows: the ramp lasts two beats
    const NoteStart notes[] = {{64, 45, 255}, {128, 50, 51}}; // at beats 1 and 2
    const SongTrackNotes songTracks[] = {{nullptr, 0}, {notes, 2}};
    const MusicData music = {true, songTracks, 2};
    const SyncTrackSet* compiledTracks = syncTracks;
    const MusicData* compiledMusic = musicData;
    syncTracks = &tracks;
    musicData = &music;

    const GLuint program = programOf("#version 130\n"
                                     "uniform float flash, iBeat;\n"
                                     "uniform float iNoteTime[2], iNotePitch[2], iNoteVelocity[2];\n"
                                     "out vec4 colour;\n"
                                     "void main() { colour = vec4(flash, iBeat/4., iNoteTime[1]/4., "
                                     "iNotePitch[1]/100. + iNoteVelocity[1]/10.); }\n");
    ASSERT_NE(program, 0u);
    const double secondsPerBeat = 60 / beatsPerMinute;
    struct Case {
        double beats;
        Vec4 expected;
    };
    const Case cases[] = {
        {0.5, {0.25f, 0.125f, 1, 0}}, // before the first note: long since, no pitch, no velocity
        {1.5, {0.75f, 0.375f, float(0.5 * secondsPerBeat / 4), 0.45f + 0.1f}},
        {3, {1, 0.75f, float(1 * secondsPerBeat / 4), 0.5f + 0.02f}}, // the track holds its last key
    };
    for(const Case& c : cases)
    {
        const Vec4 got = drawnAt(program, c.beats * secondsPerBeat);
        for(int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1.5 / 255) << "beat " << c.beats << " value " << i;
    }
    // Before a song track's first note the time since is far beyond any decay.
    const GLuint before =
        programOf("#version 130\nuniform float iNoteTime[2];\nout vec4 colour;\n"
                  "void main() { colour = vec4(step(1e5, iNoteTime[0]), step(1e5, iNoteTime[1]), 0, 1); }\n");
    EXPECT_EQ(drawnAt(before, 0.5 * secondsPerBeat)[0], 1.f);
    EXPECT_EQ(drawnAt(before, 0.5 * secondsPerBeat)[1], 1.f);
    syncTracks = compiledTracks;
    musicData = compiledMusic;
}
