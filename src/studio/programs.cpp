// Freeing and first drawing of rebuilt programs.
#include "studio/programs.h"

#include <algorithm>
#include <iterator>

#include "core/build.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/platform.h"
#include "core/screen.h"

namespace {

// Looks up three OpenGL functions through the platform, deletes programs together with the shaders
// only they use, and draws a program once under the bindings of a real frame. The lookup must come
// before anything is freed, since freeing calls through those pointers. The single draw leaves its
// framebuffer, viewport, program and textures bound, so the next drawing has to set its own.
typedef void(GLAPIENTRY* DeleteObject)(GLuint object);
typedef void(GLAPIENTRY* GetAttachedShaders)(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders);

DeleteObject deleteProgram, deleteShader;
GetAttachedShaders getAttachedShaders;

bool isLibraryUnit(GLuint shader)
{
    return std::find(std::begin(libraryUnitShaders), std::end(libraryUnitShaders), shader) !=
           std::end(libraryUnitShaders);
}

} // namespace

void fetchProgramEntryPoints()
{
    if(deleteProgram) return;
    deleteProgram = reinterpret_cast<DeleteObject>(platform->getProcAddress("glDeleteProgram"));
    deleteShader = reinterpret_cast<DeleteObject>(platform->getProcAddress("glDeleteShader"));
    getAttachedShaders = reinterpret_cast<GetAttachedShaders>(platform->getProcAddress("glGetAttachedShaders"));
    if(!deleteProgram || !deleteShader || !getAttachedShaders)
        failf("The driver lacks glDeleteProgram, glDeleteShader or glGetAttachedShaders.");
}

void freeProgram(GLuint program)
{
    if(!program) return;
    // Room for the library units and one shader of the program's own; the call writes no more than
    // that.
    GLuint shaders[1 + std::size(libraryUnitShaders)];
    GLsizei count = 0;
    getAttachedShaders(program, GLsizei(std::size(shaders)), &count, shaders);
    // The list has to be read while the program still exists. A shader deleted while attached is
    // only marked, and OpenGL removes it once no program holds it.
    for(GLsizei i = 0; i < count; ++i)
        if(!isLibraryUnit(shaders[i])) deleteShader(shaders[i]);
    deleteProgram(program);
}

void freeShader(GLuint shader)
{
    if(shader) deleteShader(shader);
}

void drawOnce(GLuint program, DrawnAs as)
{
    // The driver compiles a program for the state it is drawn in (the target's format, each sampler's texture),
    // so the state is the frame's; the size of the target is not part of it.
    static GLuint imageFramebuffer, image; // the calling context's own: framebuffers are not shared
    if(!imageFramebuffer) createImageTarget(imageFramebuffer, image, 1, 1);
    gl.bindFramebuffer(GL_FRAMEBUFFER, as == DrawnAs::overlay ? 0 : imageFramebuffer);
    glViewport(0, 0, 1, 1);
    gl.useProgram(program);
    struct Sampler {
        const char* name;
        GLuint texture;
    };
    // Entries without a name are skipped below, so a scene program gets no texture bound.
    Sampler samplers[2] = {};
    if(as == DrawnAs::post) samplers[0] = {"iChannel0", offscreenImage};
    if(as == DrawnAs::overlay) samplers[0] = {"iChannel0", processedImage}, samplers[1] = {"iFont", fontTexture};
    if(as == DrawnAs::synth) samplers[0] = {"iSequence", songDataTexture};
    for(int unit = 0; unit < 2; ++unit)
    {
        if(!samplers[unit].name) continue;
        // Sets the program in use, so it has to follow useProgram. A sampler the program lacks
        // gives location -1, which OpenGL ignores.
        gl.uniform1i(gl.getUniformLocation(program, samplers[unit].name), unit);
        gl.activeTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, samplers[unit].texture);
    }
    drawFullScreenQuad();
    // The loop may end on unit 1; without this, a later glBindTexture that expects unit 0 would
    // change the wrong one.
    gl.activeTexture(GL_TEXTURE0);
}
