// Shaders, programs, textures and image targets, made the same way by every part of the build.
#include "core/gl_objects.h"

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

// The message of a failed step: handed to the caller when it asked for it, else the end of the program.
bool report(std::string* problem, const std::string& message)
{
    if(!problem) failf("%s", message.c_str());
    *problem = message;
    return false;
}

bool compileSource(GLuint shader, const ShaderSource& source, std::string* problem)
{
    gl.shaderSource(shader, 1, &source.text, &source.length);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled || report(problem, "The shader \"" + std::string(source.name) + "\" does not compile:\n" +
                                           infoLog(shader, false));
}

} // namespace

GLuint compileShader(const ShaderSource& source, std::string* problem)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER);
    return compileSource(shader, source, problem) ? shader : 0;
}

bool linkAndUse(GLuint program, const char* name, std::string* problem)
{
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked)
        return report(problem, "The program \"" + std::string(name) + "\" does not link:\n" + infoLog(program, true));
    gl.useProgram(program);
    return true;
}

GLuint buildSingleShaderProgram(const ShaderSource& source, std::string* problem)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER), program = gl.createProgram();
    if(!compileSource(shader, source, problem)) return 0;
    gl.attachShader(program, shader);
    return linkAndUse(program, source.name, problem) ? program : 0;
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
