// The web build's programs joined from the minified shaders (which it embeds) draw exactly what those joined from
// the readable ones draw: each pair in an OpenGL ES 3 context on llvmpipe, with WebGL's pass-through vertex
// shader, at the same uniforms and data textures, compared byte for byte.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws each shader program twice, once from its readable and once from its minified source,
// through identical GL calls, so that a differing byte points to the source text. The calls go
// through the table `es`, which SetUp fills once its own context is current; the helpers below
// depend on that. A failed compile or link is recorded and passed up as program 0, and the test
// stops before drawing with it. Shaders, textures and buffers are not deleted one by one but
// belong to the context that TearDown destroys.
const std::string generatedDir = std::string(VANTREL_BINARY_DIR) + "/generated";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The OpenGL ES calls, fetched from EGL (the test links no GLES library).
#define GLES_CALLS(X)                                                                                                  \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                                   \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                                 \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                               \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                                                 \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                                                 \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                                     \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                                             \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                                             \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                                         \
    X(PFNGLVIEWPORTPROC, glViewport)                                                                                   \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                                               \
    X(PFNGLREADPIXELSPROC, glReadPixels)
// The list is expanded twice, here into members and in SetUp into the fetches, so a further call
// needs only one new entry.
#define GLES_MEMBER(type, name) type name;
struct {
    GLES_CALLS(GLES_MEMBER)
} es;
#undef GLES_MEMBER

// A row is 64 * 4 = 256 bytes, a multiple of 4, so glReadPixels with its default alignment adds no
// padding between rows.
constexpr int width = 64, height = 36;

// An OpenGL ES 3 context on Mesa without a surface, current for the test's life; the context that was current
// before is current again after it.
class GlslEsForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recorded first, because eglMakeCurrent below replaces them.
        previous = {eglGetCurrentDisplay(), eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW),
                    eglGetCurrentSurface(EGL_READ)};
        // An extension function, so it is looked up at run time instead of linked.
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        ASSERT_NE(getPlatformDisplay, nullptr);
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_TRUE(display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr));
        // The bound API decides which kind of context eglCreateContext makes. It is state of the
        // thread, so earlier code may have left it at desktop OpenGL.
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
        // The surface type has to be named: EGL's default asks for window surfaces, which a
        // surfaceless platform does not offer.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                           EGL_NONE};
        EGLConfig config;
        EGLint configs = 0;
        // eglChooseConfig succeeds even when nothing matches, so the count is checked too.
        ASSERT_TRUE(eglChooseConfig(display, configAttributes, &config, 1, &configs) && configs == 1);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        ASSERT_NE(context, EGL_NO_CONTEXT);
        // With no surface there is no default framebuffer to draw on; draw() supplies its own.
        ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
// The member's name doubles as the string looked up. The ASSERT leaves SetUp at the first missing
// function, and the test body is then not run.
#define GLES_FETCH(type, name)                                                                                         \
    es.name = reinterpret_cast<type>(eglGetProcAddress(#name));                                                        \
    ASSERT_NE(es.name, nullptr) << #name;
        GLES_CALLS(GLES_FETCH)
#undef GLES_FETCH
    }

    void TearDown() override
    {
        // Runs after a failed SetUp as well, so the context may not exist. It is released before
        // being destroyed, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if(context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        // SetUp switched the thread to OpenGL ES; contexts created after this test are desktop
        // ones again.
        eglBindAPI(EGL_OPENGL_API);
        if(previous.context != EGL_NO_CONTEXT)
            eglMakeCurrent(previous.display, previous.draw, previous.read, previous.context);
    }

    // Zeroed at first, which equals EGL_NO_CONTEXT: with no earlier context, TearDown restores
    // nothing.
    struct {
        EGLDisplay display;
        EGLContext context;
        EGLSurface draw, read;
    } previous{};
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// Returns 0 after a failure. It uses ADD_FAILURE because the ASSERT macros only work in functions
// returning void.
GLuint compile(GLenum stage, const std::string& source, const std::string& what)
{
    const GLuint shader = es.glCreateShader(stage);
    const char* text = source.c_str();
    // Without a length array GL reads up to the terminating NUL, which c_str() provides.
    es.glShaderSource(shader, 1, &text, nullptr);
    es.glCompileShader(shader);
    GLint compiled = 0;
    es.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if(!compiled)
    {
        char log[4096] = "";
        es.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << what << " does not compile:\n" << log;
        return 0;
    }
    return shader;
}

// The program as the web backend links it: its one fragment source and the pass-through vertex shader.
GLuint link(const std::string& fragmentSource, const std::string& what)
{
    // The #version directive has to come before everything else in the source, so the string
    // starts with it.
    static const char passThrough[] = "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n";
    const GLuint vertex = compile(GL_VERTEX_SHADER, passThrough, "the pass-through shader");
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    // Checked after both compilations, so that one run reports the errors of both shaders.
    if(!vertex || !fragment) return 0;
    const GLuint program = es.glCreateProgram();
    es.glAttachShader(program, vertex);
    es.glAttachShader(program, fragment);
    // Takes effect only at the next link, so it precedes glLinkProgram. draw() feeds the corners
    // through attribute 0.
    es.glBindAttribLocation(program, 0, "position");
    es.glLinkProgram(program);
    GLint linked = 0;
    es.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked)
    {
        char log[4096] = "";
        es.glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ADD_FAILURE() << what << " does not link:\n" << log;
        return 0;
    }
    return program;
}

// Leaves the texture bound on the active unit, so the caller selects the unit first. `rgba` must
// hold side * side * 4 bytes, 13924 for side 59 and 1936 for side 22, because GL reads that many
// whatever the vector's size.
GLuint dataTexture(int side, const std::vector<unsigned char>& rgba)
{
    GLuint texture;
    es.glGenTextures(1, &texture);
    es.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps; without them the texture would be incomplete and
    // would not return its data. Nearest filtering also keeps neighbouring bytes from blending.
    es.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    es.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    es.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The program's pixels over a width x height target at each time, every other uniform it has set alike: the
// images it reads (iChannel0) a fixed pattern, the song and font blocks as the host gives them.
std::vector<std::vector<unsigned char>> draw(GLuint program, const std::vector<float>& times)
{
    GLuint target, framebuffer, buffer, vertices;
    es.glGenTextures(1, &target);
    // This puts the target on whichever unit is active: 0 in a new context, 1 after an earlier
    // draw(). The data textures bound further down take its place on either unit, so the program
    // does not sample the texture it draws into.
    es.glBindTexture(GL_TEXTURE_2D, target);
    es.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    es.glGenFramebuffers(1, &framebuffer);
    es.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    es.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // The corners in fan order, covering all of clip space. Every pixel is overwritten by each
    // draw, so no clear is needed between times.
    const float quad[] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
    es.glGenVertexArrays(1, &vertices);
    es.glBindVertexArray(vertices);
    es.glGenBuffers(1, &buffer);
    es.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    es.glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    es.glEnableVertexAttribArray(0);
    // The null pointer means offset 0 in the buffer bound above, so that binding has to come
    // first. The missing fourth component is filled in as 1.
    es.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    std::vector<unsigned char> pattern(64 * 64 * 4);
    // A row of this texture is 256 bytes, so i / 256 is the row number. Since 256 * 37 wraps to 0
    // in a byte, the rows would be identical without the second term; with it, byte 1 is 37 and
    // byte 257, just below it, is 48.
    for(size_t i = 0; i < pattern.size(); ++i) pattern[i] = (unsigned char)(i * 37 + i / 256 * 11);
    // An active uniform has a location of 0 or more, so this tells the program that reads the
    // song. It gets the song on unit 0, the others get the pattern there.
    const bool isSynthesizer = es.glGetUniformLocation(program, "iSequence") >= 0;
    es.glActiveTexture(GL_TEXTURE0);
    dataTexture(isSynthesizer ? 59 : 64, isSynthesizer ? bytesOf(readFile(generatedDir + "/song.bin")) : pattern);
    es.glActiveTexture(GL_TEXTURE1);
    dataTexture(22, bytesOf(readFile(generatedDir + "/font.bin")));

    // glUniform calls act on the program in use, so this comes before them.
    es.glUseProgram(program);
    // A name the program does not use has location -1 and is skipped, so one list of settings
    // serves all eight programs. The minified sources are looked up by the same names, so their
    // uniforms have to keep them.
    const auto set1f = [&](const char* name, float value) {
        const GLint location = es.glGetUniformLocation(program, name);
        if(location >= 0) es.glUniform1f(location, value);
    };
    const auto set1i = [&](const char* name, int value) {
        const GLint location = es.glGetUniformLocation(program, name);
        if(location >= 0) es.glUniform1i(location, value);
    };
    const GLint resolution = es.glGetUniformLocation(program, "iResolution");
    if(resolution >= 0) es.glUniform2f(resolution, float(width), float(height));
    set1f("iProgress", 0.4f);
    set1f("iFSAA", 4.0f);
    set1f("iFontWidth", 22.0f);
    set1f("iSampleRate", 44100.0f);
    set1f("iVolume", 1.0f);
    set1i("iTexSize", width);
    set1f("iSequenceWidth", 59.0f);
    set1i("iChannel0", 0);
    // Shares unit 0 with iChannel0; the texture chosen above decides which of the two is meant.
    set1i("iSequence", 0);
    set1i("iFont", 1);
    es.glViewport(0, 0, width, height);

    std::vector<std::vector<unsigned char>> pictures;
    for(float time : times)
    {
        set1f("iTime", time);
        // The time as a whole number of samples: 7.25 s gives 319725. At these times the values
        // stay below 2^24, where a float still holds every integer.
        set1f("iBlockOffset", std::floor(time * 44100.0f));
        es.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // 64 * 36 * 4 = 9216 bytes for each picture.
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        es.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        pictures.push_back(pixels);
    }
    return pictures;
}

TEST_F(GlslEsForms, minifiedProgramsDrawAsTheReadableOnes)
{
    // Times in seconds: of a scene, of the whole show for the screens, and where a block of music starts.
    const std::vector<float> times = {0.5f, 7.25f, 21.0f, 48.0f, 75.5f, 101.0f};
    for(const char* name : {"loadingShader", "postShader", "overlayShader", "soundShader", "graffitiShader",
                            "blocksShader", "canyonShader", "cellsShader"})
    {
        // Adds the shader's name to failures reported from here, including those inside link().
        SCOPED_TRACE(name);
        const std::string readable = readFile(generatedDir + "/glsl-es/expanded/" + name + ".frag");
        const std::string minified = readFile(generatedDir + "/glsl-es-minified/expanded/" + name + ".frag");
        // readFile gives an empty string for a file it cannot open, so this catches missing
        // sources.
        ASSERT_FALSE(readable.empty() || minified.empty()) << "no joined sources in " << generatedDir;
        // Proves that the two sources differ; comparing a text with itself would pass and show
        // nothing.
        ASSERT_LT(minified.size(), readable.size());
        const GLuint readableProgram = link(readable, "the readable program"),
                     minifiedProgram = link(minified, "the minified program");
        // link() has already recorded the reason. The ASSERT ends the whole test, so the shaders
        // after this one are not tried.
        ASSERT_TRUE(readableProgram && minifiedProgram);
        const auto expected = draw(readableProgram, times), found = draw(minifiedProgram, times);
        for(size_t t = 0; t < times.size(); ++t)
        {
            size_t differing = 0;
            // Each unequal pair adds 1. The total makes one message for each time instead of up to
            // 9216.
            for(size_t i = 0; i < expected[t].size(); ++i) differing += expected[t][i] != found[t][i];
            EXPECT_EQ(differing, 0u) << "bytes differ at " << times[t] << " s";
        }
    }
}

} // namespace
