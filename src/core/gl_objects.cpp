// Shaders, programs, textures and image targets, made the same way by every part of the build.
#include "core/gl_objects.h"

#include <cstdarg>

#include "core/platform.h"

namespace {

// The driver's log of a shader or a program, as much of it as a failure's message can hold.
const char* infoLog(GLuint object, bool isProgram)
{
    static char log[4096];
    log[0] = '\0';
    (isProgram ? gl.getProgramInfoLog : gl.getShaderInfoLog)(object, GLsizei(sizeof log), nullptr, log);
    return log;
}

// The message of a failed step: handed to the caller when it asked for it, else the end of the program.
bool report(BuildProblem* problem, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool report(BuildProblem* problem, const char* format, ...)
{
    static BuildProblem own; // static: a 4 KB frame would need a stack probe
    BuildProblem& message = problem ? *problem : own;
    va_list args;
    va_start(args, format);
    formatMessage(message.text, sizeof message.text, format, args);
    va_end(args);
    if(!problem) failf("%s", message.text);
    return false;
}

// The source goes to GL in three parts with explicit lengths: its version line, `definitions`, and the rest.
bool compileSource(GLuint shader, const ShaderSource& source, const char* definitions, BuildProblem* problem)
{
    int versionLength = 0;
    while(versionLength < source.length && source.text[versionLength++] != '\n') {}
    const char* parts[] = {source.text, definitions, source.text + versionLength};
    const GLint lengths[] = {versionLength, -1, source.length - versionLength}; // -1: up to its NUL
    gl.shaderSource(shader, 3, parts, lengths);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled ||
           report(problem, "The shader \"%s\" does not compile:\n%s", source.name, infoLog(shader, false));
}

// "#define NAME S.MMM\n" for a time in seconds, to the millisecond; nothing for an open end (beyond 1e6 s).
char* putTimeDefinition(char* out, const char* name, double seconds)
{
    if(seconds < 0 || seconds > 1e6) return out;
    out = putText(putText(putText(out, "#define "), name), " ");
    const long milliseconds = long(seconds * 1000 + 0.5);
    char digits[16];
    int count = 0;
    for(long rest = milliseconds; rest || count < 4; rest /= 10) digits[count++] = char('0' + rest % 10);
    while(count > 3) *out++ = digits[--count];
    *out++ = '.';
    while(count > 0) *out++ = digits[--count];
    *out++ = '\n';
    return out;
}

} // namespace

char* putText(char* out, const char* text)
{
    while(*text) *out++ = *text++;
    return out;
}

GLuint compileShader(const ShaderSource& source, const char* definitions, BuildProblem* problem)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER);
    return compileSource(shader, source, definitions, problem) ? shader : 0;
}

TimeRangeDefinitions::TimeRangeDefinitions(double start, double end)
{
    char* out = putTimeDefinition(putTimeDefinition(text, "TIME_RANGE_START", start), "TIME_RANGE_END", end);
    // The driver's messages keep the line numbers of the source as written: GLSL 1.30 numbers the line after
    // "#line 1" as line 2.
    *putText(out, out == text ? "" : "#line 1\n") = '\0';
}

bool linkAndUse(GLuint program, const char* name, BuildProblem* problem)
{
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked) return report(problem, "The program \"%s\" does not link:\n%s", name, infoLog(program, true));
    gl.useProgram(program);
    return true;
}

GLuint buildSingleShaderProgram(const ShaderSource& source, BuildProblem* problem, const char* definitions)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER), program = gl.createProgram();
    if(!compileSource(shader, source, definitions, problem)) return 0;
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
