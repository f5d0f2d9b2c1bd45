// The party build's entry point, in place of the C runtime's start-up: what that start-up did that the program
// relies on, then WinMain. With it the two memory functions that the compiler may call for copies and clears.
#include "platform/win32/win32.h"

extern "C" {

// Written as string instructions, so that the compiler cannot turn them into calls of themselves.
void* memset(void* destination, int value, size_t bytes)
{
    void* at = destination;
    asm volatile("rep stosb" : "+D"(at), "+c"(bytes) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, size_t bytes)
{
    void* at = destination;
    asm volatile("rep movsb" : "+D"(at), "+S"(source), "+c"(bytes) : : "memory");
    return destination;
}

// The constructors of objects initialised at run time, between the linker's -1 and 0 (settings_window.cpp's
// control table reads the core's lists so).
extern void (*__CTOR_LIST__[])();

[[noreturn]] void __stdcall partyEntry()
{
    // MinGW's start-up runs fninit: the x87 unit then rounds to a 64-bit mantissa, where Windows starts a
    // process at 53 bits. The host's float and double results equal the ordinary build's only so.
    asm volatile("fninit");
    // Then the constructors, the last first as MinGW's start-up runs them.
    int constructors = 0;
    while(__CTOR_LIST__[constructors + 1]) ++constructors;
    for(; constructors > 0; --constructors) __CTOR_LIST__[constructors]();
    ExitProcess(UINT(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT)));
}

} // extern "C"
