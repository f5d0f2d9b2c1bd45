// Fetching the OpenGL 2.0/3.0 entry points through the platform, after checking the context's version.
#include "core/gl.h"

#include <cctype>
#include <cstdio>

#include "core/platform.h"

GlEntryPoints gl;

namespace {

// Fetches glMember (getProgramiv: glGetProgramiv) into its slot; a missing one ends the program.
void fetch(const char* member, void** slot)
{
    char name[64] = "gl";
    std::snprintf(name + 2, sizeof name - 2, "%c%s", std::toupper(static_cast<unsigned char>(member[0])),
                  member + 1);
    *slot = platform->getProcAddress(name);
    if(!*slot) failf("The OpenGL driver has no %s, which the demo needs.", name);
}

} // namespace

void fetchGlEntryPoints()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if(!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        failf("No usable OpenGL context: the driver reports no OpenGL version.");
    if(major < 3)
        failf("OpenGL 3.0 is needed, but the driver offers only OpenGL %s (%s).", version,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // glNamedRenderbufferStorage is not among them: nothing calls it, and a 3.0 driver need not have it.
#define VANTREL_GL_FETCH(result, member, parameters) fetch(#member, reinterpret_cast<void**>(&gl.member));
    VANTREL_GL_ENTRY_POINTS(VANTREL_GL_FETCH)
#undef VANTREL_GL_FETCH
}
