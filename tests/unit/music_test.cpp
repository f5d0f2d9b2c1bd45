// Sizing of the music render and the conversion of the synthesizer's words into PCM.
#include <gtest/gtest.h>

#include "core/music.h"
#include "core/settings.h"

namespace {

TEST(Music, BlockCountsReachPastTheSongByUpToOneBlock)
{
    const struct {
        int selection;
        int32_t blocks, frames;
    } sides[] = {{0, 423, 6930432}, {1, 106, 6946816}, {2, 27, 7077888}, {3, 7, 7340032}};
    for(const auto& side : sides)
    {
        chooseFromList(soundBufferList, side.selection);
        EXPECT_EQ(musicBlockCount(), side.blocks) << "side " << settings.soundTargetSide;
        EXPECT_EQ(musicBlockCount() * settings.blockFrames, side.frames);
    }
    settings = PlayerSettings{};
}

TEST(Music, ConversionFlipsTheTopBitOrSilences)
{
    // The synthesizer's silence (32767) becomes -1; its extremes become the PCM extremes.
    uint16_t words[] = {32767, 0, 65535, 32768, 1234};
    convertBlock(words, 5, false);
    EXPECT_EQ(int16_t(words[0]), -1);
    EXPECT_EQ(int16_t(words[1]), -32768);
    EXPECT_EQ(int16_t(words[2]), 32767);
    EXPECT_EQ(int16_t(words[3]), 0);
    EXPECT_EQ(int16_t(words[4]), 1234 - 32768);

    uint16_t loud[] = {65535, 0, 12345};
    convertBlock(loud, 3, true);
    for(uint16_t w : loud) EXPECT_EQ(w, 0);
}

} // namespace
