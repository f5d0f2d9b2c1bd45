// Fetching the OpenGL 2.0/3.0 entry points through the platform, after checking the context's version.
#include "core/gl.h"

#include "core/platform.h"

GlEntryPoints gl;

namespace {

// Fetches the entry point `name` into its slot; a missing one ends the program.
void fetch(const char* name, void** slot)
{
    *slot = platform->getProcAddress(name);
    if(!*slot) failf("The OpenGL driver has no %s, which the demo needs.", name);
}

// A whole number of decimal digits at `text`, which moves past them; false when there is no digit.
bool readNumber(const char*& text, int& number)
{
    if(*text < '0' || *text > '9') return false;
    for(number = 0; *text >= '0' && *text <= '9'; ++text) number = number * 10 + (*text - '0');
    return true;
}

} // namespace

bool parseGlVersion(const char* version, int& major, int& minor)
{
    while(*version == ' ') ++version;
    return readNumber(version, major) && *version++ == '.' && readNumber(version, minor);
}

#define VANTREL_GL_FETCH(result, member, name, parameters) fetch(#name, reinterpret_cast<void**>(&gl.member));

void fetchGlEntryPoints()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if(!version || !parseGlVersion(version, major, minor))
        failf("No usable OpenGL context: the driver reports no OpenGL version.");
    if(major < 3)
        failf("OpenGL 3.0 is needed, but the driver offers only OpenGL %s (%s).", version,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // glNamedRenderbufferStorage is not among them: nothing calls it, and a 3.0 driver need not have it.
    VANTREL_GL_ENTRY_POINTS(VANTREL_GL_FETCH)
}

void fetchTrackRenderEntryPoints()
{
    VANTREL_GL_TRACK_RENDER_ENTRY_POINTS(VANTREL_GL_FETCH)
}
