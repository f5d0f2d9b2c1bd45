// PNG and WAV files as bytes.
#include "studio/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <vector>

#include "core/gl.h"

namespace {

constexpr GLenum rgbFormat = 0x1907; // GL_RGB, which the core does not name

void put(std::string& bytes, uint32_t value, int size)
{
    for(int i = 0; i < size; ++i) bytes.push_back(char(uint8_t(value >> (8 * i))));
}

} // namespace

std::string framePng(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, rgbFormat, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // what the music render's read-back needs
    std::string png;
    stbi_flip_vertically_on_write(1); // GL's rows come bottom row first
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    if(!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) return "";
    return png;
}

std::string soundtrackWav(const uint16_t* frames, uint32_t frameCount, uint32_t sampleRate)
{
    const uint32_t dataBytes = frameCount * 4;
    std::string wav = "RIFF";
    put(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2); // PCM
    put(wav, 2, 2); // channels
    put(wav, sampleRate, 4);
    put(wav, sampleRate * 4, 4); // bytes per second
    put(wav, 4, 2);              // bytes per frame
    put(wav, 16, 2);             // bits per sample
    wav += "data";
    put(wav, dataBytes, 4);
    wav.append(reinterpret_cast<const char*>(frames), dataBytes); // little-endian words already
    return wav;
}
