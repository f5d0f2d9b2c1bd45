// Preloaded (LD_PRELOAD) into a program under test: every malloc or calloc above VANTREL_ALLOCATION_LIMIT bytes
// fails, as it would on a machine short of memory, while the smaller ones (the GL driver's) go through.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t bytes);
extern "C" void* __libc_calloc(size_t count, size_t bytes);

namespace {

size_t limit = size_t(-1); // none until the constructor has read the environment

__attribute__((constructor)) void readLimit()
{
    if(const char* text = std::getenv("VANTREL_ALLOCATION_LIMIT")) limit = std::strtoull(text, nullptr, 10);
}

void* refuse()
{
    errno = ENOMEM;
    return nullptr;
}

} // namespace

extern "C" void* malloc(size_t bytes)
{
    return bytes > limit ? refuse() : __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes)
{
    return bytes != 0 && count > limit / bytes ? refuse() : __libc_calloc(count, bytes);
}
