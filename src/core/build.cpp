// The start-up build: programs, library units, images, targets and data textures, in one fixed order.
#include "core/build.h"

#include "core/embedded.h"
#include "core/frame.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/screen.h"
#include "core/settings.h"

// Zero until the build fills them. The first index is the scene's row, which is its Scene value
// minus 1 when frames are drawn, and slots past a row's own count of early ranges stay zero.
SceneProgram scenePrograms[sceneCount];
SceneProgram earlyScenePrograms[sceneCount][maxEarlyRanges];
OverlayProgram overlayProgram, overlayAfterTitles;
GLuint postFramebuffer, processedImage, fontTexture;

// The upload passes GL a bare pointer, from which it reads 22 * 22 * 4 = 1936 bytes, so a block of
// another size must not compile.
static_assert(sizeof embedded::fontData == fontDataWidth * fontDataWidth * 4, "the font data is 22 x 22 RGBA8");

GLuint libraryUnitShaders[std::size(embedded::libraryUnits)];
Soundtrack buildSoundtrack = Soundtrack::needed;

SceneProgram buildSceneProgram(int row, int range, const ShaderSource* source, BuildProblem* problem)
{
    const SceneDefinition& scene = scenes[row];
    if(!source) source = &scene.shader;
    const double* ends = std::data(scene.earlyRangeEnds);
    // Range r runs from the end of range r - 1, or from 0 for the first, to its own end: ends of
    // {4, 9} make range 1 cover 4 to 9 s. For range -1 the text is built but not used, and the
    // shader keeps its own defaults.
    const TimeRangeDefinitions definitions(range > 0 ? ends[range - 1] : 0, range >= 0 ? ends[range] : -1);
    GLuint shader = compileShader(*source, range >= 0 ? definitions.text : "", problem);
    if(!shader) return {};
    GLuint program = gl.createProgram();
    gl.attachShader(program, shader);
    // The units must be compiled before this runs; their shader objects are shared by the scene
    // programs, so they must outlive each link.
    for(int unit : scene.libraryUnits) gl.attachShader(program, libraryUnitShaders[unit]);
    if(!linkAndUse(program, source->name, problem)) return {};
    // Locations belong to one linked program, so each variant asks for its own. A uniform that the
    // compiler dropped gives -1, which glUniform calls ignore.
    return {program, gl.getUniformLocation(program, "iTime"), gl.getUniformLocation(program, "iResolution")};
}

OverlayProgram buildOverlayProgram(bool afterTitles, const ShaderSource& source, BuildProblem* problem)
{
    // A start of -1 defines nothing, so the full overlay is compiled without added lines; the
    // later one gets only TIME_RANGE_START, as its end is open.
    const TimeRangeDefinitions definitions(afterTitles ? showTimes.titlesEnd : -1, -1);
    const GLuint program = buildSingleShaderProgram(source, problem, definitions.text);
    if(!program) return {};
    return {program,
            gl.getUniformLocation(program, "iTime"),
            gl.getUniformLocation(program, "iResolution"),
            gl.getUniformLocation(program, "iChannel0"),
            gl.getUniformLocation(program, "iFont"),
            gl.getUniformLocation(program, "iFontWidth")};
}

void uploadFontData(const unsigned char* block)
{
    // Needs fontTexture to exist already, and leaves it bound.
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fontDataWidth, fontDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
}

void buildForMusic()
{
    buildLoadingScreen();
    prepareMusicRender();
    allocateSampleBuffer();
    buildSoundProgram();
}

void buildEverything()
{
    buildLoadingScreen();
    createImageTarget(postFramebuffer, processedImage, settings.width, settings.height);

    prepareMusicRender();
    if(buildSoundtrack == Soundtrack::needed) allocateSampleBuffer();
    showLoadingScreen();

    buildSoundProgram();
    addLoadingProgress(0.025);
    showLoadingScreen();

    // Making an image target leaves its framebuffer bound, so the window's is bound again here.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);

    // Compiled once; each is attached to every scene program that calls it.
    for(size_t i = 0; i < std::size(libraryUnitShaders); ++i)
    {
        libraryUnitShaders[i] = compileShader(embedded::libraryUnits[i]);
        addLoadingProgress(0.0125);
        showLoadingScreen();
    }

    // Builds in buildStep order and, within a step, in row order. Steps must lie in 0 to
    // sceneCount - 1, or the row is never built.
    for(int step = 0; step < sceneCount; ++step)
        for(int row = 0; row < sceneCount; ++row)
            if(scenes[row].buildStep == step)
            {
                scenePrograms[row] = buildSceneProgram(row);
                addLoadingProgress(0.05);
                showLoadingScreen();
            }

    overlayProgram = buildOverlayProgram(false);
    fontTexture = createTexture(GL_NEAREST, GL_REPEAT);
    uploadFontData(embedded::fontData);
    addLoadingProgress(0.025);

    // The programs of the time ranges in which some of a program's work cannot show: a software renderer
    // spends the time of every branch, taken or not, so that work is compiled out of them.
    overlayAfterTitles = buildOverlayProgram(true);
    showLoadingScreen();
    // Runs last because it links the same unit shaders again. Drawing takes the first range whose
    // end is still ahead, so the ends must ascend.
    for(int row = 0; row < sceneCount; ++row)
        for(int range = 0; range < int(scenes[row].earlyRangeEnds.size()); ++range)
        {
            earlyScenePrograms[row][range] = buildSceneProgram(row, range);
            showLoadingScreen();
        }
}
