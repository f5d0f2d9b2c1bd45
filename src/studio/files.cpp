// PNG and WAV files through the whole-or-nothing output files.
#include "studio/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <vector>

#include "common/output_file.h"
#include "core/gl.h"

namespace {

constexpr GLenum rgbFormat = 0x1907; // GL_RGB, which the core does not name

std::string writeWhole(const std::string& path, const std::vector<unsigned char>& bytes)
{
    OutputFile file(path);
    if(!file.ok()) return file.error();
    if(!file.write(bytes.data(), bytes.size()) || !file.commit()) return file.error();
    return "";
}

void put(std::vector<unsigned char>& bytes, uint32_t value, int size)
{
    for(int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

std::string writeFramePng(const std::string& path, int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, rgbFormat, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // what the music render's read-back needs
    std::vector<unsigned char> png;
    stbi_flip_vertically_on_write(1); // GL's rows come bottom row first
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if(!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3))
        return "cannot encode the picture as PNG";
    return writeWhole(path, png);
}

std::string writeSoundtrackWav(const std::string& path, const uint16_t* frames, uint32_t frameCount,
                               uint32_t sampleRate)
{
    std::vector<unsigned char> wav;
    const uint32_t dataBytes = frameCount * 4;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    put(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(wav, 16, 4);
    put(wav, 1, 2); // PCM
    put(wav, 2, 2); // channels
    put(wav, sampleRate, 4);
    put(wav, sampleRate * 4, 4); // bytes per second
    put(wav, 4, 2);              // bytes per frame
    put(wav, 16, 2);             // bits per sample
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(wav, dataBytes, 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(frames); // little-endian words already
    wav.insert(wav.end(), bytes, bytes + dataBytes);
    return writeWhole(path, wav);
}
