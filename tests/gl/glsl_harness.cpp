// Driver-shader evaluation on llvmpipe, and helpers for tests that run the renderer.
#include "gl/glsl_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/build.h"
#include "core/screen.h"
#include "core/gl.h"
#include "platform/headless/headless.h"

#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// Links shader units on a headless OpenGL context, draws a full-screen quad into an offscreen
// texture and reads the pixels back, as floats in evaluate and as bytes in renderDraws. Both go
// through linkProgram, which starts the context on first use, then bindTarget, then
// bindDataTextures. A failed compile or link is recorded as a test failure and yields an empty
// result. The remaining helpers run the renderer and the song compiler through the shell and give
// each suite a scratch directory for their files.
void ensureContext()
{
    static bool started = false;
    if(started) return;
    const std::string problem = startHeadless(16, 16);
    ASSERT_EQ(problem, "") << "no headless OpenGL context";
    fetchGlEntryPoints();
    // Set only after both steps have succeeded, so a failed start is tried again at the next call.
    started = true;
}

namespace {

// The render targets of the harness, which the core never makes.
constexpr GLenum GL_RGBA8 = 0x8058;

// Shaders and programs have separate log queries. GL cuts a longer log to fit the buffer, and the
// empty initial text covers a call that writes nothing.
std::string log(GLuint object, bool isProgram)
{
    char text[8192] = "";
    if(isProgram)
        gl.getProgramInfoLog(object, sizeof text, nullptr, text);
    else
        gl.getShaderInfoLog(object, sizeof text, nullptr, text);
    return text;
}

bool compileInto(GLuint program, const std::string& source, const char* what)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    GLint length = GLint(source.size()), compiled = 0;
    gl.shaderSource(shader, 1, &text, &length);
    gl.compileShader(shader);
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // The source is printed too, so that the line numbers in the log can be looked up.
    if(!compiled) ADD_FAILURE() << what << " does not compile:\n" << log(shader, false) << "\n" << source;
    gl.attachShader(program, shader);
    return compiled;
}

// The units compiled and linked into a program made current; 0 after a failure, which fails the test.
GLuint linkProgram(const std::vector<std::string>& units, const char* what)
{
    ensureContext();
    GLuint program = gl.createProgram();
    bool compiled = true;
    // compileInto stands before && so that it runs for every unit; the other way round, the first
    // failure would hide the errors of later units.
    for(const std::string& unit : units) compiled = compileInto(program, unit, what) && compiled;
    if(!compiled) return 0;
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked)
    {
        ADD_FAILURE() << what << " does not link:\n" << log(program, true);
        return 0;
    }
    // setUniforms needs the program to be current, because the uniform calls act on the program in
    // use.
    gl.useProgram(program);
    return program;
}

void setUniforms(GLuint program, const std::vector<Uniform>& uniforms)
{
    for(const Uniform& uniform : uniforms)
    {
        // A name the program does not use gives -1, which GL ignores, so tests may pass uniforms
        // that a unit lacks.
        GLint location = gl.getUniformLocation(program, uniform.name.c_str());
        // Two values make a vec2 whatever `integer` says. Otherwise the first value alone is used,
        // and at() throws if there is none.
        if(uniform.values.size() == 2)
            gl.uniform2f(location, uniform.values[0], uniform.values[1]);
        else if(uniform.integer)
            gl.uniform1i(location, GLint(uniform.values.at(0)));
        else
            gl.uniform1f(location, uniform.values.at(0));
    }
}

// A framebuffer drawing into a new width x height texture of `format`, bound with its viewport. Made before the
// data textures: binding it afterwards would take the place of a data texture on unit 0.
void bindTarget(int width, int height, GLint format, GLenum type)
{
    GLuint framebuffer, target;
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, type, nullptr);
    // Unbound so that a sampler on this unit cannot read the texture being drawn into.
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
}

void bindDataTextures(const std::vector<DataTexture>& textures)
{
    for(const DataTexture& data : textures)
    {
        GLuint texture;
        glGenTextures(1, &texture);
        // Binding acts on the active unit, so the unit is selected first.
        gl.activeTexture(GL_TEXTURE0 + data.unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba);
    }
    // Back to unit 0, where a later bindTarget expects to bind and unbind its texture.
    gl.activeTexture(GL_TEXTURE0);
}

} // namespace

std::vector<Vec4> evaluate(const std::string& driver, const std::vector<std::string>& units, int cases,
                           const std::vector<DataTexture>& textures, const std::vector<Uniform>& uniforms)
{
    std::vector<std::string> sources = {driver};
    sources.insert(sources.end(), units.begin(), units.end());
    const GLuint program = linkProgram(sources, "the driver");
    if(!program) return {};
    setUniforms(program, uniforms);
    // One pixel for each case in a single row: the fragment for case k has its centre at x = k +
    // 0.5 and ends up in results[k]. The float format keeps values outside 0 to 1, which an 8-bit
    // target would clamp.
    bindTarget(cases, 1, GL_RGBA32F, GL_FLOAT);
    bindDataTextures(textures);
    drawFullScreenQuad();

    std::vector<Vec4> results(cases);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, cases, 1, GL_RGBA, GL_FLOAT, results.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return results;
}

std::vector<std::vector<uint8_t>> renderDraws(const std::vector<std::string>& units, int width, int height,
                                              const std::vector<DataTexture>& textures,
                                              const std::vector<std::vector<Uniform>>& draws)
{
    const GLuint program = linkProgram(units, "the program");
    if(!program) return {};
    bindTarget(width, height, GL_RGBA8, GL_UNSIGNED_BYTE);
    bindDataTextures(textures);
    std::vector<std::vector<uint8_t>> pictures;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for(const std::vector<Uniform>& uniforms : draws)
    {
        // Uniforms persist in the program, so one that this list leaves out keeps its value from
        // the draw before.
        setUniforms(program, uniforms);
        drawFullScreenQuad();
        pictures.emplace_back(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pictures.back().data());
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return pictures;
}

std::string withDriverMain(const std::string& unit, const std::string& driverMain)
{
    std::string head, body = unit;
    // #version has to stay ahead of other code, so its line is split off and the #define goes in
    // after it.
    if(unit.rfind("#version", 0) == 0)
    {
        const size_t end = unit.find('\n') + 1;
        head = unit.substr(0, end);
        body = unit.substr(end);
    }
    // The unit's own main is renamed to unitMain, which the driver's main can call. "#version
    // 120", a newline and "void main(){}" become the version line, the #define, the unit, the
    // #undef and then the driver.
    return head + "#define main unitMain\n" + body + "\n#undef main\n" + driverMain;
}

Picture loadPng(const std::string& path)
{
    Picture picture;
    int channels = 0;
    // The 3 asks for RGB whatever the file holds, so an alpha channel is dropped; `channels`
    // receives the file's own count and is not used.
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if(!pixels)
    {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    picture.rgb.assign(pixels, pixels + size_t(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

// The arguments pass through the shell, so redirections such as 2>/dev/null work.
int runRender(const std::string& arguments)
{
    const std::string command = std::string(VANTREL_RENDER) + " " + arguments;
    const int status = std::system(command.c_str());
    // -1 stands for a command that could not be started or did not exit normally, and so differs
    // from every exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temporaryPath(const std::string& name)
{
    // a suite's shared set-up runs outside any test: it gets the suite's directory
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    const std::string owner = test ? test->test_suite_name() : suite ? suite->name() : "shared";
    // The process id keeps test programs running at once apart. Tests of one suite share a
    // directory, so they need different file names.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-" + std::to_string(getpid()) + "-" + owner);
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A file that cannot be opened reads as empty text, without a failure.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

SongFiles compileSongText(const std::string& source, const std::string& name)
{
    const std::string txt = temporaryPath(name + ".txt"), bin = temporaryPath(name + ".bin"),
                      glsl = temporaryPath(name + ".glsl");
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the compiler starts.
    std::ofstream(txt, std::ios::binary) << source;
    const std::string command = std::string(VANTREL_SONGC) + " " + txt + " --out " + bin + " --layout " + glsl +
                                " --production " + VANTREL_SOURCE_DIR + "/shaders/production.txt";
    // An EXPECT, so the function goes on after a failed compilation and returns whatever files are
    // there, empty if none.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string data = readText(bin);
    return {{data.begin(), data.end()}, readText(glsl)};
}
