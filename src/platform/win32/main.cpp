// Windows entry: the platform table over Win32, WGL and wave-out.
#include <windows.h>

#include "core/platform.h"

namespace {

void* getProcAddress(const char* name)
{
    return reinterpret_cast<void*>(wglGetProcAddress(name));
}

bool pumpMessages()
{
    return true;
}

void* allocateZeroed(size_t bytes)
{
    return GlobalAlloc(GMEM_ZEROINIT, bytes);
}

void startAudio(const void*, uint32_t) {}
void pauseAudio() {}
void restartAudio() {}
uint32_t audioPosition() { return 0; }

void fail(const char* message)
{
    MessageBoxA(nullptr, message, "Vantrel/Korvex", MB_OK | MB_ICONERROR);
    ExitProcess(1);
}

void quit()
{
    ExitProcess(0);
}

const Platform win32Platform = {getProcAddress, pumpMessages, allocateZeroed, startAudio, pauseAudio,
                                restartAudio,   audioPosition, fail,           quit};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    platform = &win32Platform;
    return 0;
}
