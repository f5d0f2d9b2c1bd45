// Reads the windows of a running vantrel.exe (under Wine, in the same prefix) and prints what a viewer's
// Windows would report about them, one line per window, for the end-to-end tests to compare; or runs the
// program and prints its exit code as Windows records it.
// Usage: vantrel-window-probe settings | demo | run PROGRAM
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string text(HWND window)
{
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string className(HWND window)
{
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

// The style bits that say what a control is, by name.
std::string styleNames(const std::string& kind, LONG style)
{
    std::string names;
    auto add = [&](bool present, const char* name) {
        if(present) names += std::string(names.empty() ? "" : "|") + name;
    };
    add(style & WS_CHILD, "child");
    add(style & WS_VISIBLE, "visible");
    add(style & WS_TABSTOP, "tabstop");
    if(kind == "ComboBox")
    {
        add((style & 3) == CBS_SIMPLE, "simple");
        add((style & 3) == CBS_DROPDOWN, "dropdown");
        add((style & 3) == CBS_DROPDOWNLIST, "dropdownlist");
        add(style & CBS_HASSTRINGS, "hasstrings");
    }
    else if(kind == "Button")
    {
        const LONG type = style & BS_TYPEMASK;
        add(type == BS_PUSHBUTTON, "pushbutton");
        add(type == BS_DEFPUSHBUTTON, "defpushbutton");
        add(type == BS_CHECKBOX, "checkbox");
        add(type == BS_AUTOCHECKBOX, "autocheckbox");
    }
    else if(kind == "Static")
        add((style & SS_TYPEMASK) == SS_LEFT, "left");
    return names;
}

int probeSettings()
{
    const HWND window = FindWindowA("Settings", "Vantrel/Korvex");
    if(!window)
    {
        std::printf("no settings window\n");
        return 1;
    }
    RECT frame;
    GetWindowRect(window, &frame);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    std::printf("window Settings \"%s\" at %ld,%ld size %ldx%ld%s\n", text(window).c_str(), frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top,
                (style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW ? " overlapped" : "");

    // Siblings come in creation order.
    for(HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        const std::string kind = className(child);
        RECT area;
        GetWindowRect(child, &area);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
        // A list's height is its dropped-down height, which Windows and Wine report differently: left out.
        std::printf("%s \"%s\" id %d at %ld,%ld size %ldx", kind.c_str(), text(child).c_str(), GetDlgCtrlID(child),
                    area.left, area.top, area.right - area.left);
        if(kind != "ComboBox") std::printf("%ld", area.bottom - area.top);
        std::printf(" %s", styleNames(kind, GetWindowLongA(child, GWL_STYLE)).c_str());
        if(kind == "ComboBox")
        {
            std::printf(" entries");
            const int count = int(SendMessageA(child, CB_GETCOUNT, 0, 0));
            for(int i = 0; i < count; ++i)
            {
                // Asked in UTF-16: text messages to another process are carried as such.
                wchar_t wide[256] = {};
                SendMessageW(child, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(wide));
                char entry[256] = {};
                WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
                std::printf("%s%s", i ? "|" : " ", entry);
            }
            std::printf(" selected %d", int(SendMessageA(child, CB_GETCURSEL, 0, 0)));
        }
        if(kind == "Button" && (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_CHECKBOX)
            std::printf(" %s", SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked");
        std::printf("\n");
    }
    return 0;
}

int probeDemo()
{
    const HWND window = FindWindowA("Korvex Demo Window", nullptr);
    if(!window)
    {
        std::printf("no demo window\n");
        return 1;
    }
    RECT frame;
    GetWindowRect(window, &frame);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const ULONG_PTR classStyle = GetClassLongPtrA(window, GCL_STYLE);
    std::printf("window \"Korvex Demo Window\" \"%s\" %s%s%s covers %s\n", text(window).c_str(),
                (style & WS_POPUP) ? "popup" : "not-popup", (style & WS_CAPTION) ? " caption" : "",
                (style & WS_THICKFRAME) ? " frame" : "",
                EqualRect(&frame, &monitor.rcMonitor) ? "the monitor" : "not the monitor");
    // Wine keeps a class's cursor and icon in the registering process: only its style can be read from here.
    std::printf("class%s%s%s\n", (classStyle & CS_OWNDC) ? " owndc" : "", (classStyle & CS_HREDRAW) ? " hredraw" : "",
                (classStyle & CS_VREDRAW) ? " vredraw" : "");
    return 0;
}

// Wine kills the Unix process of a program half a second after its last thread has ended; on a busy machine its
// teardown (Mesa's threads) can take longer, and `wine vantrel.exe` then ends with 137 whatever the program
// returned. So the tests start the player from here and read its exit code from Windows' own record. The
// player writes its stdout and stderr to this probe's stderr; stdout carries only the line "exit CODE".
int runProgram(const char* program)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine = std::string("\"") + program + "\"";
    PROCESS_INFORMATION process = {};
    if(!CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    {
        std::fprintf(stderr, "vantrel-window-probe: cannot start %s (error %lu)\n", program, GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit %lu\n", code);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc == 2 && !std::strcmp(argv[1], "settings")) return probeSettings();
    if(argc == 2 && !std::strcmp(argv[1], "demo")) return probeDemo();
    if(argc == 3 && !std::strcmp(argv[1], "run")) return runProgram(argv[2]);
    std::fprintf(stderr, "usage: vantrel-window-probe settings | demo | run PROGRAM\n");
    return 2;
}
