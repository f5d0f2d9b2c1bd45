// The OpenGL subset the host uses: OpenGL 1.1 functions linked directly from the system's GL library, and the
// OpenGL 2.0/3.0 entry points fetched by name through the platform into `gl`. Declared here so that the core
// needs no OS or GL header.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define GLAPIENTRY __stdcall
#else
#define GLAPIENTRY
#endif

typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef char GLchar;
typedef unsigned int GLbitfield;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;

enum : GLenum {
    GL_QUADS = 0x0007,
    GL_COLOR_BUFFER_BIT = 0x4000,
    GL_TEXTURE_2D = 0x0DE1,
    GL_RGBA = 0x1908,
    GL_UNSIGNED_BYTE = 0x1401,
    GL_FLOAT = 0x1406,
    GL_RGBA32F = 0x8814,
    GL_TEXTURE_MAG_FILTER = 0x2800,
    GL_TEXTURE_MIN_FILTER = 0x2801,
    GL_TEXTURE_WRAP_S = 0x2802,
    GL_TEXTURE_WRAP_T = 0x2803,
    GL_NEAREST = 0x2600,
    GL_LINEAR = 0x2601,
    GL_CLAMP = 0x2900,
    GL_REPEAT = 0x2901,
    GL_UNPACK_ALIGNMENT = 0x0CF5,
    GL_PACK_ALIGNMENT = 0x0D05,
    GL_MAX_TEXTURE_SIZE = 0x0D33,
    GL_VERSION = 0x1F02,
    GL_RENDERER = 0x1F01,
    GL_FRAGMENT_SHADER = 0x8B30,
    GL_COMPILE_STATUS = 0x8B81,
    GL_LINK_STATUS = 0x8B82,
    GL_FRAMEBUFFER = 0x8D40,
    GL_FRAMEBUFFER_COMPLETE = 0x8CD5,
    GL_OUT_OF_MEMORY = 0x0505,
    GL_COLOR_ATTACHMENT0 = 0x8CE0,
    GL_TEXTURE0 = 0x84C0,
    GL_TEXTURE1 = 0x84C1,
};

extern "C" {
void GLAPIENTRY glBegin(GLenum mode);
void GLAPIENTRY glEnd();
void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void GLAPIENTRY glFlush();
void GLAPIENTRY glFinish();
void GLAPIENTRY glClear(GLbitfield mask);
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures);
void GLAPIENTRY glBindTexture(GLenum target, GLuint texture);
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures);
void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param);
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void GLAPIENTRY glPixelStorei(GLenum pname, GLint param);
void GLAPIENTRY glDrawBuffer(GLenum buf);
void GLAPIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             void* pixels);
const GLubyte* GLAPIENTRY glGetString(GLenum name);
void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* data);
GLenum GLAPIENTRY glGetError();
}

// Entry points beyond OpenGL 1.1, fetched by name in this order once the context is current
// (fetchGlEntryPoints): X(result type, member of `gl`, OpenGL name, parameters). The web backend builds its
// table of entry points from this list too.
// The parameter lists are not expressions, so the formatter leaves them as written.
// clang-format off
#define VANTREL_GL_ENTRY_POINTS(X) \
    X(void, getProgramiv, glGetProgramiv, (GLuint program, GLenum pname, GLint* params)) \
    X(void, getProgramInfoLog, glGetProgramInfoLog, \
      (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
    X(void, getShaderiv, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params)) \
    X(void, getShaderInfoLog, glGetShaderInfoLog, \
      (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
    X(GLuint, createShader, glCreateShader, (GLenum type)) \
    X(GLuint, createProgram, glCreateProgram, ()) \
    X(void, shaderSource, glShaderSource, \
      (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length)) \
    X(void, compileShader, glCompileShader, (GLuint shader)) \
    X(void, attachShader, glAttachShader, (GLuint program, GLuint shader)) \
    X(void, linkProgram, glLinkProgram, (GLuint program)) \
    X(void, useProgram, glUseProgram, (GLuint program)) \
    X(void, deleteProgram, glDeleteProgram, (GLuint program)) \
    X(GLint, getUniformLocation, glGetUniformLocation, (GLuint program, const GLchar* name)) \
    X(void, uniform2f, glUniform2f, (GLint location, GLfloat v0, GLfloat v1)) \
    X(void, uniform1f, glUniform1f, (GLint location, GLfloat v0)) \
    X(void, genFramebuffers, glGenFramebuffers, (GLsizei n, GLuint* framebuffers)) \
    X(void, bindFramebuffer, glBindFramebuffer, (GLenum target, GLuint framebuffer)) \
    X(void, deleteFramebuffers, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers)) \
    X(void, framebufferTexture2D, glFramebufferTexture2D, \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(void, activeTexture, glActiveTexture, (GLenum texture)) \
    X(void, uniform1i, glUniform1i, (GLint location, GLint v0))
// Those that only the music render drawn track by track calls, fetched with fetchTrackRenderEntryPoints (the party
// build's one-pass synthesizer fetches none of them).
#define VANTREL_GL_TRACK_RENDER_ENTRY_POINTS(X) \
    X(GLenum, checkFramebufferStatus, glCheckFramebufferStatus, (GLenum target))
// clang-format on

struct GlEntryPoints {
#define VANTREL_GL_MEMBER(result, member, name, parameters) result(GLAPIENTRY* member) parameters;
    VANTREL_GL_ENTRY_POINTS(VANTREL_GL_MEMBER)
    VANTREL_GL_TRACK_RENDER_ENTRY_POINTS(VANTREL_GL_MEMBER)
#undef VANTREL_GL_MEMBER
};
extern GlEntryPoints gl;

// The MAJOR.MINOR that a GL_VERSION string starts with (after any spaces); vendor text may follow. False when
// it does not start so.
bool parseGlVersion(const char* version, int& major, int& minor);
// Checks the context's OpenGL version (3.0 or later) and fetches every entry point of `gl` through the
// platform, in a fixed order; a missing one ends the program with a message naming it.
void fetchGlEntryPoints();
void fetchTrackRenderEntryPoints();
