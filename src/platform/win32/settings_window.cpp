// The settings window: a plain window (no dialog resource) with ten child controls. Every notification of a
// control re-reads its state and hands it to the core's choice handlers.
#include "core/settings.h"
#include "platform/win32/win32.h"

namespace {

struct ChildControl {
    const char* className;
    const char* text;
    int id;
    int x, y, width, height; // pixels in the settings window's client area
    DWORD style;             // beyond WS_CHILD | WS_VISIBLE
    const ChoiceList* list;  // the entries of a ComboBox
};

constexpr DWORD listStyle = CBS_DROPDOWN | CBS_HASSTRINGS;

// In creation order.
const ChildControl childControls[] = {
    {"Static", resolutionChoices.label, 0, 10, 15, 100, 100, 0, nullptr},
    {"ComboBox", "", resolutionList, 100, 10, 175, 80, listStyle, &resolutionChoices},
    {"Button", muteBoxText, muteBox, 10, 40, 100, 20, BS_CHECKBOX, nullptr},
    {"Static", fsaaChoices.label, 0, 10, 65, 100, 100, 0, nullptr},
    {"ComboBox", "", fsaaList, 100, 60, 175, 280, listStyle, &fsaaChoices},
    {"Static", soundBufferChoices.label, 0, 10, 95, 100, 100, 0, nullptr},
    {"ComboBox", "", soundBufferList, 100, 90, 175, 280, listStyle, &soundBufferChoices},
    {"Static", sceneChoices.label, 0, 10, 125, 100, 100, 0, nullptr},
    {"ComboBox", "", sceneList, 100, 120, 175, 280, listStyle, &sceneChoices},
    {"Button", partyButtonText, partyButton, 185, 165, 90, 90, WS_TABSTOP | BS_DEFPUSHBUTTON, nullptr},
};

LRESULT CALLBACK settingsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if(message == WM_CLOSE) ExitProcess(0);
    if(message == WM_COMMAND)
    {
        // The notification code is not looked at: opening a list or focusing it re-reads it as well.
        const int id = LOWORD(wParam);
        const HWND control = reinterpret_cast<HWND>(lParam);
        switch(id)
        {
        case resolutionList:
        case fsaaList:
        case soundBufferList:
        case sceneList:
            // CB_ERR (an edited field) is the core's noSelection: the previous choice stands.
            chooseFromList(id, int(SendMessageA(control, CB_GETCURSEL, 0, 0)));
            break;
        case muteBox: SendMessageA(control, BM_SETCHECK, toggleMute() ? BST_CHECKED : BST_UNCHECKED, 0); break;
        case partyButton:
            DestroyWindow(window);
            PostQuitMessage(0);
            break;
        default: break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void runSettingsWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = settingsWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "Settings";
    RegisterClassA(&windowClass);

    const HWND window = CreateWindowExA(0, "Settings", programTitle, WS_OVERLAPPEDWINDOW, 200, 200, 300, 300, nullptr,
                                        nullptr, instance, nullptr);
    for(const ChildControl& child : childControls)
    {
        const HWND control = CreateWindowExA(0, child.className, child.text, WS_CHILD | WS_VISIBLE | child.style,
                                             child.x, child.y, child.width, child.height, window,
                                             reinterpret_cast<HMENU>(INT_PTR(child.id)), instance, nullptr);
        if(!child.list) continue;
        for(int i = 0; i < child.list->count; ++i)
            SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(child.list->entries[i]));
        SendMessageA(control, CB_SETCURSEL, WPARAM(child.list->openingSelection), 0);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    // No IsDialogMessage: Tab and Enter get no dialog handling. -1 (an error) ends the loop as "Party!" does.
    MSG message;
    while(GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
