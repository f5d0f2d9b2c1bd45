// PNG through stb_image_write, WAV by hand; both through the whole-or-nothing output files.
#include "common/media_files.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>

#include "common/output_file.h"

namespace {

// realloc with a null block acts as malloc, so one function serves both hooks below. It gives back
// a block or ends the program, never null.
void* pngAllocate(void* previous, size_t bytes)
{
    void* block = std::realloc(previous, bytes);
    if(!block)
    {
        std::fprintf(stderr, "%s: Not enough memory to compress the picture as PNG.\n",
                     program_invocation_short_name);
        std::exit(1);
    }
    return block;
}

} // namespace

// These must stand before the include, since stb_image_write falls back to its own allocator
// macros where they are not defined. The blocks come from realloc, so free is their match.
#define STBIW_MALLOC(bytes) pngAllocate(nullptr, bytes)
#define STBIW_REALLOC(block, bytes) pngAllocate(block, bytes)
#define STBIW_FREE(block) std::free(block)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

bool encodePng(const uint8_t* rgb, int width, int height, bool bottomRowFirst, std::string& png)
{
    png.clear();
    const auto append = [](void* context, void* data, int bytes) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(bytes));
    };
    // The flip setting is global to stb_image_write and outlives the call, so it is set each time,
    // also to false.
    stbi_flip_vertically_on_write(bottomRowFirst);
    return stbi_write_png_to_func(append, &png, width, height, 3, rgb, width * 3) != 0;
}

std::string wavHeader(uint32_t frameCount, uint32_t sampleRate)
{
    const uint32_t dataBytes = frameCount * 4;
    std::string header;
    const auto put = [&](uint32_t value, int bytes) {
        // Lowest byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44
        // AC 00 00.
        for(int i = 0; i < bytes; ++i) header += char(uint8_t(value >> (8 * i)));
    };
    header += "RIFF";
    // The RIFF size leaves out the 8 bytes of its own tag and size, so 44 - 8 = 36 header bytes
    // count: 1000 frames give 4000 + 36 = 4036.
    put(36 + dataBytes, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(2, 2); // channels
    put(sampleRate, 4);
    put(sampleRate * 4, 4); // bytes per second
    put(4, 2);              // bytes per frame
    put(16, 2);             // bits per sample
    header += "data";
    put(dataBytes, 4);
    return header;
}

std::string writeWav(const std::string& path, const uint16_t* frames, uint32_t frameCount, uint32_t sampleRate)
{
    const std::string header = wavHeader(frameCount, sampleRate);
    OutputFile file(path);
    if(!file.write(header.data(), header.size()) || !file.write(frames, size_t(frameCount) * 4) || !file.commit())
        return file.error();
    return "";
}
