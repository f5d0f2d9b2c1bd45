// The demo window: borderless over the whole monitor, a legacy WGL context on its kept device context, and the
// window procedure that is live from its creation on, loading screen included.
#include "core/music.h"
#include "core/settings.h"
#include "platform/win32/win32.h"

namespace {

constexpr char demoWindowClass[] = "Korvex Demo Window";

HWND demoWindow;
HDC deviceContext; // kept for every buffer swap

LRESULT CALLBACK demoWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch(message)
    {
    case WM_KEYDOWN:
        if(wParam == VK_ESCAPE) ExitProcess(0);
        // Every key repeat toggles as well.
        if(wParam == VK_SPACE) togglePause();
        break;
    case WM_RBUTTONDOWN: ExitProcess(0);
    // Alt+F4 or a close request from outside ends the demo as Escape does.
    case WM_CLOSE: ExitProcess(0);
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void createDemoWindow(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = demoWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = demoWindowClass;
    RegisterClassExA(&windowClass);

    // The whole monitor, not its work area: the window covers task bars too.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcMonitor;
    demoWindow = CreateWindowExA(0, demoWindowClass, demoWindowTitle, WS_POPUP | WS_VISIBLE, area.left, area.top,
                                 area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if(!demoWindow) failWithMessage("The demo window cannot be created.");
    ShowWindow(demoWindow, SW_SHOWNORMAL);
    UpdateWindow(demoWindow);
    // The keys must reach this window from the start (Escape during loading), whatever had the focus.
    SetForegroundWindow(demoWindow);
    SetFocus(demoWindow);

    deviceContext = GetDC(demoWindow);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int formatIndex = ChoosePixelFormat(deviceContext, &format);
    if(formatIndex == 0 || !SetPixelFormat(deviceContext, formatIndex, &format))
        failWithMessage("No double-buffered 32-bit RGBA pixel format with OpenGL support is available "
                        "for the demo window.");

    // A legacy context: the passes draw immediate-mode quads beside GLSL 1.30 programs.
    const HGLRC context = wglCreateContext(deviceContext);
    if(!context) failWithMessage("No OpenGL rendering context can be created for the demo window.");
    if(!wglMakeCurrent(deviceContext, context))
        failWithMessage("The OpenGL rendering context cannot be made current.");
}

void hideDemoWindow()
{
    if(demoWindow) ShowWindow(demoWindow, SW_HIDE);
}

bool pumpDemoMessages()
{
    SwapBuffers(deviceContext);
    MSG message;
    while(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if(message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}
