// Shaders, programs, textures and image targets, made the same way by every part of the build.
#include "core/gl_objects.h"

#include <cstdio>
#include <string>

#include "core/platform.h"

namespace {

std::string infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    (isProgram ? gl.getProgramiv : gl.getShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 1 ? length : 1, '\0');
    (isProgram ? gl.getProgramInfoLog : gl.getShaderInfoLog)(object, GLsizei(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

void compileSource(GLuint shader, const ShaderSource& source, const char* definitions = "")
{
    int versionLength = 0;
    while(versionLength < source.length && source.text[versionLength++] != '\n') {}
    int definitionsLength = 0;
    while(definitions[definitionsLength]) ++definitionsLength;
    const char* parts[] = {source.text, definitions, source.text + versionLength};
    const GLint lengths[] = {versionLength, definitionsLength, source.length - versionLength};
    gl.shaderSource(shader, 3, parts, lengths);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if(!compiled) failf("The shader \"%s\" does not compile:\n%s", source.name, infoLog(shader, false).c_str());
}

} // namespace

TimeRangeDefinitions::TimeRangeDefinitions(double start, double end)
{
    std::snprintf(text, sizeof text, "#define TIME_RANGE_START %.9g\n#define TIME_RANGE_END %.9g\n", start, end);
}

GLuint compileShader(const ShaderSource& source, const char* definitions)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER);
    compileSource(shader, source, definitions);
    return shader;
}

void linkAndUse(GLuint program, const char* name)
{
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked) failf("The program \"%s\" does not link:\n%s", name, infoLog(program, true).c_str());
    gl.useProgram(program);
}

GLuint buildSingleShaderProgram(const ShaderSource& source)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER), program = gl.createProgram();
    compileSource(shader, source);
    gl.attachShader(program, shader);
    linkAndUse(program, source.name);
    return program;
}

GLuint createTexture(GLint filter, GLint wrap)
{
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

void createImageTarget(GLuint& framebuffer, GLuint& image, int width, int height)
{
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    image = createTexture(GL_LINEAR, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
}
