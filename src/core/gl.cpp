// Fetching the OpenGL 2.0/3.0 entry points through the platform, after checking the context's version.
#include "core/gl.h"

#include <cstdio>

#include "core/platform.h"

GlEntryPoints gl;

void fetchGlEntryPoints()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if(!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        failf("No usable OpenGL context: the driver reports no OpenGL version.");
    if(major < 3)
        failf("OpenGL 3.0 is needed, but the driver offers only OpenGL %s (%s).", version,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // Fetched in this order; glNamedRenderbufferStorage is not among them: nothing calls it, and a
    // 3.0 driver need not have it.
    const struct { const char* name; void** slot; } entries[] = {
        {"glGetProgramiv", reinterpret_cast<void**>(&gl.getProgramiv)},
        {"glGetProgramInfoLog", reinterpret_cast<void**>(&gl.getProgramInfoLog)},
        {"glGetShaderiv", reinterpret_cast<void**>(&gl.getShaderiv)},
        {"glGetShaderInfoLog", reinterpret_cast<void**>(&gl.getShaderInfoLog)},
        {"glCreateShader", reinterpret_cast<void**>(&gl.createShader)},
        {"glCreateProgram", reinterpret_cast<void**>(&gl.createProgram)},
        {"glShaderSource", reinterpret_cast<void**>(&gl.shaderSource)},
        {"glCompileShader", reinterpret_cast<void**>(&gl.compileShader)},
        {"glAttachShader", reinterpret_cast<void**>(&gl.attachShader)},
        {"glLinkProgram", reinterpret_cast<void**>(&gl.linkProgram)},
        {"glUseProgram", reinterpret_cast<void**>(&gl.useProgram)},
        {"glGetUniformLocation", reinterpret_cast<void**>(&gl.getUniformLocation)},
        {"glUniform2f", reinterpret_cast<void**>(&gl.uniform2f)},
        {"glUniform1f", reinterpret_cast<void**>(&gl.uniform1f)},
        {"glGenFramebuffers", reinterpret_cast<void**>(&gl.genFramebuffers)},
        {"glBindFramebuffer", reinterpret_cast<void**>(&gl.bindFramebuffer)},
        {"glFramebufferTexture2D", reinterpret_cast<void**>(&gl.framebufferTexture2D)},
        {"glActiveTexture", reinterpret_cast<void**>(&gl.activeTexture)},
        {"glUniform1i", reinterpret_cast<void**>(&gl.uniform1i)},
    };
    for(const auto& entry : entries)
    {
        *entry.slot = platform->getProcAddress(entry.name);
        if(!*entry.slot) failf("The OpenGL driver has no %s, which the demo needs.", entry.name);
    }
}
