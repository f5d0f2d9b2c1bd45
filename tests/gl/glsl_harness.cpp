// Driver-shader evaluation on llvmpipe, and helpers for tests that run the renderer.
#include "gl/glsl_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

namespace {

void ensureContext()
{
    static bool started = false;
    if(started) return;
    const std::string problem = startHeadless(16, 16);
    ASSERT_EQ(problem, "") << "no headless OpenGL context";
    fetchGlEntryPoints();
    started = true;
}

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
    if(!compiled) ADD_FAILURE() << what << " does not compile:\n" << log(shader, false) << "\n" << source;
    gl.attachShader(program, shader);
    return compiled;
}

} // namespace

std::vector<Vec4> evaluate(const std::string& driver, const std::vector<std::string>& units, int cases,
                           const std::vector<DataTexture>& textures, const std::vector<Uniform>& uniforms)
{
    ensureContext();
    GLuint program = gl.createProgram();
    bool compiled = compileInto(program, driver, "the driver");
    for(const std::string& unit : units) compiled = compileInto(program, unit, "a unit") && compiled;
    if(!compiled) return {};
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked)
    {
        ADD_FAILURE() << "the driver does not link:\n" << log(program, true);
        return {};
    }
    gl.useProgram(program);
    for(const Uniform& uniform : uniforms)
    {
        GLint location = gl.getUniformLocation(program, uniform.name.c_str());
        if(uniform.values.size() == 2)
            gl.uniform2f(location, uniform.values[0], uniform.values[1]);
        else if(uniform.integer)
            gl.uniform1i(location, GLint(uniform.values.at(0)));
        else
            gl.uniform1f(location, uniform.values.at(0));
    }
    // The target first: binding it afterwards would take the place of a data texture on unit 0.
    GLuint framebuffer, target;
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, cases, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, cases, 1);

    for(const DataTexture& data : textures)
    {
        GLuint texture;
        glGenTextures(1, &texture);
        gl.activeTexture(GL_TEXTURE0 + data.unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba);
    }
    gl.activeTexture(GL_TEXTURE0);

    drawFullScreenQuad();

    std::vector<Vec4> results(cases);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, cases, 1, GL_RGBA, GL_FLOAT, results.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return results;
}

std::string withDriverMain(const std::string& unit, const std::string& driverMain)
{
    std::string head, body = unit;
    if(unit.rfind("#version", 0) == 0)
    {
        const size_t end = unit.find('\n') + 1;
        head = unit.substr(0, end);
        body = unit.substr(end);
    }
    return head + "#define main unitMain\n" + body + "\n#undef main\n" + driverMain;
}

Picture loadPng(const std::string& path)
{
    Picture picture;
    int channels = 0;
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

int runRender(const std::string& arguments)
{
    const std::string command = std::string(VANTREL_RENDER) + " " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temporaryPath(const std::string& name)
{
    // a suite's shared set-up runs outside any test: it gets the suite's directory
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    const std::string owner = test ? test->test_suite_name() : suite ? suite->name() : "shared";
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-" + std::to_string(getpid()) + "-" + owner);
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}
