// PNG and WAV files as bytes, through the programs' one PNG and WAV writer (common/media_files.h).
#include "studio/files.h"

#include <vector>

#include "common/media_files.h"
#include "core/gl.h"

namespace {

constexpr GLenum rgbFormat = 0x1907; // GL_RGB, which the core does not name

} // namespace

std::string framePng(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, rgbFormat, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // what the music render's read-back needs
    std::string png;
    return encodePng(rgb.data(), width, height, true, png) ? png : ""; // GL's rows come bottom row first
}

std::string soundtrackWav(const uint16_t* frames, uint32_t frameCount, uint32_t sampleRate)
{
    // the frames are little-endian words already
    return wavHeader(frameCount, sampleRate) +
           std::string(reinterpret_cast<const char*>(frames), size_t(frameCount) * 4);
}
