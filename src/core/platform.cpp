// The exits every part of the core uses, over the backend's table, and the formatter of their messages (no C
// runtime needed, so that every build can use it).
#include "core/platform.h"

const Platform* platform;

namespace {

// Characters into a buffer of `size` bytes, cut where it is full; finish() terminates it.
struct MessageWriter {
    char* at;
    char* last; // the place of the terminating zero when the buffer is full

    void put(char ch)
    {
        if(at < last) *at++ = ch;
    }
    void put(const char* text)
    {
        while(*text) put(*text++);
    }
    void putDecimal(unsigned long value)
    {
        char digits[24];
        int count = 0;
        do digits[count++] = char('0' + value % 10);
        while(value /= 10);
        while(count) put(digits[--count]);
    }
};

// The message of a failure: a static buffer, as a frame this large would need the runtime's stack probe.
char failureMessage[4096];

} // namespace

size_t formatMessage(char* out, size_t size, const char* format, va_list args)
{
    if(size == 0) return 0;
    MessageWriter writer = {out, out + size - 1};
    for(const char* f = format; *f; ++f)
    {
        if(*f != '%')
        {
            writer.put(*f);
            continue;
        }
        ++f;
        if(*f == 's')
        {
            const char* text = va_arg(args, const char*);
            writer.put(text ? text : "(null)");
        }
        else if(*f == 'd')
        {
            const int value = va_arg(args, int);
            if(value < 0) writer.put('-');
            writer.putDecimal(value < 0 ? 0ul - (unsigned long)value : (unsigned long)value);
        }
        else if(f[0] == 'l' && f[1] == 'u')
        {
            writer.putDecimal(va_arg(args, unsigned long));
            ++f;
        }
        else if(*f == '%')
            writer.put('%');
        else
            break; // a form it does not know (or a lone % at the end): the message ends there
    }
    *writer.at = '\0';
    return size_t(writer.at - out);
}

void failf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatMessage(failureMessage, sizeof failureMessage, format, args);
    va_end(args);
    platform->fail(failureMessage);
    __builtin_trap(); // the backend's fail does not return; should it ever, the program stops here
}

void quitNow()
{
    platform->quit();
    __builtin_trap(); // as in failf
}
