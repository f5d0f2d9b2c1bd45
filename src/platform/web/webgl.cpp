// OpenGL for the core over WebGL 2. WebGL has no immediate mode, no fixed-function vertex stage and takes one
// shader per stage: quads go through a vertex buffer to a pass-through vertex shader that every program gets
// at its link, and the library units, already joined into each program's one source by the build
// (vantrel-embed --glsl-es), are neither compiled nor attached. The rest maps call for call, except that while the
// demo loads the page must stay responsive: a software GPU takes seconds for one music block, and the browser's
// main thread waits for every read-back and build status. So until playback starts a draw into an image is
// made in parts, each part waited for on a fence with returns to the browser, and a build status is asked for
// once the build is complete (KHR_parallel_shader_compile, where the browser has it).

// The core's declarations first: Emscripten's GL headers define as macros the names of the core's enumerators.
#include "core/gl.h"

#include <webgl/webgl1.h>
#include <webgl/webgl2.h>
#include <webgl/webgl1_ext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <span>

#include <emscripten/emscripten.h>

#include "platform/web/web.h"

namespace {

constexpr GLuint positionAttribute = 0;
GLuint quadBuffer, quadVertices, passThroughShader;
GLfloat vertices[4 * 3]; // the quad being given, x y z each
int vertexCount;

// Shaders whose source is a library unit: everything of theirs is already in the programs' sources.
std::set<GLuint> joinedUnits;

bool drawingInParts = true, parallelCompile;
GLuint drawFramebuffer, currentProgram;
GLint viewport[4]; // x, y, width, height, as the core last set it
// A part is the same draw cut by a scissor rectangle, so every pixel is what the whole draw gives. Its pixels
// double after a part that took less than partMilliseconds / 2 and halve after one that took more than twice
// that (a part costs the GPU some time of its own, whatever its size); each program keeps its own. The first part
// of a program is one row.
constexpr double partMilliseconds = 250;
std::map<GLuint, double> pixelsPerPart; // by program

void drawQuadInParts()
{
    const int left = viewport[0], bottom = viewport[1], width = viewport[2], height = viewport[3];
    double& pixels = pixelsPerPart.try_emplace(currentProgram, width).first->second;
    emscripten_glEnable(GL_SCISSOR_TEST);
    for(int y = 0; y < height;)
    {
        const int rows = std::clamp(int(pixels / width), 1, height - y);
        // Parts of one row when a row takes longer than a part.
        for(int x = 0; x < width;)
        {
            const int columns = rows > 1 ? width : std::clamp(int(pixels), 1, width - x);
            emscripten_glScissor(left + x, bottom + y, columns, rows);
            const double start = emscripten_get_now();
            emscripten_glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            waitForGpu();
            const double milliseconds = emscripten_get_now() - start;
            if(milliseconds < partMilliseconds / 2)
                pixels = std::min(pixels * 2, double(width) * height);
            else if(milliseconds > partMilliseconds * 2)
                pixels = std::max(pixels / 2, 1.0);
            x += columns;
        }
        y += rows;
    }
    emscripten_glDisable(GL_SCISSOR_TEST);
}

// A build's status once the browser has it, asked for without waiting (KHR_parallel_shader_compile).
void waitForBuild(GLuint object, bool isProgram)
{
    if(!drawingInParts || !parallelCompile) return;
    for(GLint done = 0;;)
    {
        (isProgram ? emscripten_glGetProgramiv : emscripten_glGetShaderiv)(object, GL_COMPLETION_STATUS_KHR, &done);
        if(done) return;
        waitForBrowser(false);
    }
}

bool isGlslEsSource(const GLchar* text)
{
    constexpr char version[] = "#version 300 es";
    return std::strncmp(text, version, sizeof version - 1) == 0;
}

void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    if(count >= 1 && isGlslEsSource(strings[0]))
        emscripten_glShaderSource(shader, count, strings, lengths);
    else
        joinedUnits.insert(shader);
}

void compileShader(GLuint shader)
{
    if(!joinedUnits.count(shader)) emscripten_glCompileShader(shader);
}

void getShaderiv(GLuint shader, GLenum name, GLint* value)
{
    if(joinedUnits.count(shader) && name == GL_COMPILE_STATUS)
    {
        *value = GL_TRUE;
        return;
    }
    if(name == GL_COMPILE_STATUS) waitForBuild(shader, false);
    emscripten_glGetShaderiv(shader, name, value);
}

void getProgramiv(GLuint program, GLenum name, GLint* value)
{
    if(name == GL_LINK_STATUS) waitForBuild(program, true);
    emscripten_glGetProgramiv(program, name, value);
}

void useProgram(GLuint program)
{
    currentProgram = program;
    emscripten_glUseProgram(program);
}

void bindFramebuffer(GLenum target, GLuint framebuffer)
{
    drawFramebuffer = framebuffer;
    emscripten_glBindFramebuffer(target, framebuffer);
}

void attachShader(GLuint program, GLuint shader)
{
    if(!joinedUnits.count(shader)) emscripten_glAttachShader(program, shader);
}

void linkProgram(GLuint program)
{
    emscripten_glAttachShader(program, passThroughShader);
    emscripten_glBindAttribLocation(program, positionAttribute, "position");
    emscripten_glLinkProgram(program);
}

// The entry points the core fetches (VANTREL_GL_ENTRY_POINTS and VANTREL_GL_TRACK_RENDER_ENTRY_POINTS in
// core/gl.h), WebGL's own, and ahead of them the stand-ins for the calls WebGL 2 takes otherwise. Naming only
// these lets the linker leave the rest of Emscripten's WebGL out.
struct EntryPoint {
    const char* name;
    void* function;
};
template <typename Function>
constexpr EntryPoint entry(const char* name, Function function)
{
    return {name, reinterpret_cast<void*>(function)};
}
const EntryPoint standIns[] = {
    entry("glShaderSource", shaderSource),       entry("glCompileShader", compileShader),
    entry("glGetShaderiv", getShaderiv),         entry("glGetProgramiv", getProgramiv),
    entry("glAttachShader", attachShader),       entry("glLinkProgram", linkProgram),
    entry("glUseProgram", useProgram),           entry("glBindFramebuffer", bindFramebuffer),
};
#define VANTREL_WEBGL_ENTRY(result, member, name, parameters) entry(#name, emscripten_##name),
const EntryPoint webGlEntryPoints[] = {VANTREL_GL_ENTRY_POINTS(VANTREL_WEBGL_ENTRY)
                                           VANTREL_GL_TRACK_RENDER_ENTRY_POINTS(VANTREL_WEBGL_ENTRY)};
#undef VANTREL_WEBGL_ENTRY

void* lookUp(std::span<const EntryPoint> table, const char* name)
{
    for(const EntryPoint& entryPoint : table)
        if(!std::strcmp(name, entryPoint.name)) return entryPoint.function;
    return nullptr;
}

} // namespace

void prepareWebGl(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context)
{
    parallelCompile = emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
    // The fixed-function stage with its identity transforms: clip space is the vertex as given.
    static const char passThrough[] = "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n";
    const GLchar* text = passThrough;
    passThroughShader = emscripten_glCreateShader(GL_VERTEX_SHADER);
    emscripten_glShaderSource(passThroughShader, 1, &text, nullptr);
    emscripten_glCompileShader(passThroughShader);

    emscripten_glGenVertexArrays(1, &quadVertices);
    emscripten_glBindVertexArray(quadVertices);
    emscripten_glGenBuffers(1, &quadBuffer);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    emscripten_glEnableVertexAttribArray(positionAttribute);
    emscripten_glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void stopDrawingInParts()
{
    drawingInParts = false;
}

void waitForGpu()
{
    const GLsync fence = emscripten_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    emscripten_glFlush();
    // A fence is signalled only after a return to the browser.
    for(GLint status = GL_UNSIGNALED; status != GL_SIGNALED;)
    {
        waitForBrowser(false);
        emscripten_glGetSynciv(fence, GL_SYNC_STATUS, 1, nullptr, &status);
    }
    emscripten_glDeleteSync(fence);
}

void* webGlProcAddress(const char* name)
{
    void* standIn = lookUp(standIns, name);
    return standIn ? standIn : lookUp(webGlEntryPoints, name);
}

// The OpenGL 1.1 calls of the core that WebGL 2 lacks or takes otherwise.
extern "C" {

// Only quads are drawn, one at a time (the full-screen quad), as a fan of two triangles.
void glBegin(GLenum)
{
    vertexCount = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if(vertexCount == 4) return;
    GLfloat* vertex = vertices + 3 * vertexCount++;
    vertex[0] = x;
    vertex[1] = y;
    vertex[2] = z;
}

void glEnd()
{
    if(vertexCount < 4) return;
    emscripten_glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    if(drawingInParts && drawFramebuffer != 0)
        drawQuadInParts();
    else
        emscripten_glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    emscripten_glViewport(x, y, width, height);
}

void glDrawBuffer(GLenum buffer)
{
    emscripten_glDrawBuffers(1, &buffer);
}

// GL_CLAMP is not in WebGL; clamping to the edge texel is what it does for the nearest filter used with it.
void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    emscripten_glTexParameteri(target, name, value == GLint(GL_CLAMP) ? GL_CLAMP_TO_EDGE : value);
}

// WebGL writes its version as "OpenGL ES 3.0 (WebGL 2.0 ...)"; the core reads a version as a desktop driver
// writes it, number first.
const GLubyte* glGetString(GLenum name)
{
    const GLubyte* value = emscripten_glGetString(name);
    constexpr char esPrefix[] = "OpenGL ES ";
    constexpr size_t prefixLength = sizeof esPrefix - 1;
    if(name == GL_VERSION && value && !std::strncmp(reinterpret_cast<const char*>(value), esPrefix, prefixLength))
        return value + prefixLength;
    return value;
}

} // extern "C"
