// The exits every part of the core uses, over the backend's table.
#include "core/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

const Platform* platform;

void failf(const char* format, ...)
{
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    platform->fail(message);
    std::exit(1); // the backend's fail does not return; this keeps the promise if it ever did
}

void quitNow()
{
    platform->quit();
    std::exit(0);
}
