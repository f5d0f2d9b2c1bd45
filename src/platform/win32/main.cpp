// Windows entry: the platform table over Win32, WGL and wave-out, and the start-up in its fixed order.
#include "core/demo.h"
#include "core/platform.h"
#include "core/settings.h"
#include "platform/win32/win32.h"

namespace {

void* getProcAddress(const char* name)
{
    return reinterpret_cast<void*>(wglGetProcAddress(name));
}

void* allocateZeroed(size_t bytes)
{
    return GlobalAlloc(GMEM_ZEROINIT, bytes);
}

void fail(const char* message)
{
    failWithMessage(message);
}

void quit()
{
    ExitProcess(0);
}

const Platform win32Platform = {
    .getProcAddress = getProcAddress,
    .pumpMessages = pumpDemoMessages,
    .allocateZeroed = allocateZeroed,
    .startAudio = startWaveOut,
    .pauseAudio = pauseWaveOut,
    .restartAudio = restartWaveOut,
    .audioPosition = waveOutFrames,
    .fail = fail,
    .quit = quit,
};

} // namespace

void writeToStderr(const char* text)
{
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}

void warn(const char* line)
{
    writeToStderr(line);
    OutputDebugStringA(line);
}

void failWithMessage(const char* message)
{
    // Under Wine, or from a console, the message is also on stderr.
    writeToStderr("vantrel: ");
    writeToStderr(message);
    writeToStderr("\n");
    hideDemoWindow();
    MessageBoxA(nullptr, message, programTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    ExitProcess(1);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    platform = &win32Platform;
    runSettingsWindow(instance);
    createDemoWindow(instance);
    playDemo();
    return 0;
}
