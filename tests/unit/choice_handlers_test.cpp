// The settings window's actions, shared by both players: each control's reported selection to the settings.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/settings.h"

namespace {

struct Choice {
    int control;
    int selection; // for the Mute box: ignored, a click toggles
};

// One row of the table. After the choices come the values of eight settings, the untouched ones
// included, so a choice that also disturbs another setting fails its row. A row that expects no
// change repeats the defaults: 1920 by 1080, fsaa 25, mute 0, side 512, blockFrames 262144 and no
// scene.
struct ChoiceCase {
    const char* name;
    std::vector<Choice> choices; // made in this order on fresh settings
    int width, height, fsaa, mute;
    float side;
    // blockFrames is the square of side: 128 gives 16384. Entry 0 of the scene list expects both
    // scene fields at 0; entry 3 expects sceneSelected 1 and sceneIndex 3.
    int blockFrames, sceneSelected, sceneIndex;
};

// Plays one choice against the global settings. Ids that have no list also go to chooseFromList,
// which is how the "other ids" row checks that they are ignored.
void apply(const Choice& choice)
{
    if(choice.control == muteBox)
        toggleMute();
    else
        chooseFromList(choice.control, choice.selection);
}

// Every entry of every list (each after another, so a dead entry shows), then the sequences that matter.
// clang-format off
const ChoiceCase choiceCases[] = {
    // name, choices; then width, height, fsaa, mute, side, blockFrames, sceneSelected, sceneIndex
    {"resolution 0 after 2", {{resolutionList, 2}, {resolutionList, 0}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"resolution 1", {{resolutionList, 1}}, 960, 540, 25, 0, 512.0f, 262144, 0, 0},
    {"resolution 2", {{resolutionList, 2}}, 1024, 768, 25, 0, 512.0f, 262144, 0, 0},
    {"resolution past the end", {{resolutionList, 1}, {resolutionList, 3}}, 960, 540, 25, 0, 512.0f, 262144, 0, 0},
    {"FSAA None", {{fsaaList, 0}}, 1920, 1080, 1, 0, 512.0f, 262144, 0, 0},
    {"FSAA 4", {{fsaaList, 1}}, 1920, 1080, 4, 0, 512.0f, 262144, 0, 0},
    {"FSAA 25 after None", {{fsaaList, 0}, {fsaaList, 4}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"FSAA 100", {{fsaaList, 9}}, 1920, 1080, 100, 0, 512.0f, 262144, 0, 0},
    {"FSAA past the end", {{fsaaList, 2}, {fsaaList, 10}}, 1920, 1080, 9, 0, 512.0f, 262144, 0, 0},
    {"SFX 128", {{soundBufferList, 0}}, 1920, 1080, 25, 0, 128.0f, 16384, 0, 0},
    {"SFX 256", {{soundBufferList, 1}}, 1920, 1080, 25, 0, 256.0f, 65536, 0, 0},
    {"SFX 512 after 128", {{soundBufferList, 0}, {soundBufferList, 2}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"SFX 1024", {{soundBufferList, 3}}, 1920, 1080, 25, 0, 1024.0f, 1048576, 0, 0},
    {"SFX 1024 then 128", {{soundBufferList, 3}, {soundBufferList, 0}}, 1920, 1080, 25, 0, 128.0f, 16384, 0, 0},
    {"Graffiti alone", {{sceneList, 1}}, 1920, 1080, 25, 0, 512.0f, 262144, 1, 1},
    {"the last scene alone", {{sceneList, sceneCount}}, 1920, 1080, 25, 0, 512.0f, 262144, 1, sceneCount},
    {"all scenes after one", {{sceneList, 3}, {sceneList, 0}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"scene past the end", {{sceneList, 2}, {sceneList, sceneCount + 1}}, 1920, 1080, 25, 0, 512.0f, 262144, 1, 2},
    {"Mute once", {{muteBox, 0}}, 1920, 1080, 25, 1, 512.0f, 262144, 0, 0},
    {"Mute twice", {{muteBox, 0}, {muteBox, 0}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"Mute three times", {{muteBox, 0}, {muteBox, 0}, {muteBox, 0}}, 1920, 1080, 25, 1, 512.0f, 262144, 0, 0},
    // An edited field reports no selection: each list keeps its previous choice.
    {"no selection on the resolution list", {{resolutionList, 2}, {resolutionList, noSelection}}, 1024, 768, 25, 0,
     512.0f, 262144, 0, 0},
    {"no selection on the FSAA list", {{fsaaList, 0}, {fsaaList, noSelection}}, 1920, 1080, 1, 0, 512.0f, 262144, 0,
     0},
    {"no selection on the SFX list", {{soundBufferList, 3}, {soundBufferList, noSelection}}, 1920, 1080, 25, 0,
     1024.0f, 1048576, 0, 0},
    {"no selection on the scene list", {{sceneList, 2}, {sceneList, noSelection}}, 1920, 1080, 25, 0, 512.0f, 262144,
     1, 2},
    {"no selection on untouched lists",
     {{resolutionList, noSelection}, {fsaaList, noSelection}, {soundBufferList, noSelection}, {sceneList, noSelection}},
     1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    // Ids without a list (the labels, "Party!") change nothing.
    {"other ids", {{0, 1}, {partyButton, 1}, {11, 1}}, 1920, 1080, 25, 0, 512.0f, 262144, 0, 0},
    {"one of each",
     {{resolutionList, 1}, {fsaaList, 0}, {soundBufferList, 0}, {sceneList, 3}, {muteBox, 0}},
     960, 540, 1, 1, 128.0f, 16384, 1, 3},
};
// clang-format on

class ChoiceHandlers : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceHandlers, SetTheFieldsOfTheSettings)
{
    // The settings are one global, so they are reset before the choices; otherwise a row would
    // start from what the row before it left.
    const ChoiceCase& expected = GetParam();
    settings = PlayerSettings();
    // Order matters for the rows past the end: FSAA entry 2 sets 9, then entry 10 must leave that
    // 9, which shows the bad entry neither changed the value nor put back the default 25.
    for(const Choice& choice : expected.choices) apply(choice);
    EXPECT_EQ(settings.width, expected.width);
    EXPECT_EQ(settings.height, expected.height);
    EXPECT_EQ(settings.fsaa, expected.fsaa);
    EXPECT_EQ(settings.mute, expected.mute);
    // Exact comparison works here because the sides are powers of two, which a float holds without
    // rounding.
    EXPECT_EQ(settings.soundTargetSide, expected.side);
    EXPECT_EQ(settings.blockFrames, expected.blockFrames);
    EXPECT_EQ(settings.sceneSelected, expected.sceneSelected);
    EXPECT_EQ(settings.sceneIndex, expected.sceneIndex);
    // Fields the dialog never writes stay as they were.
    EXPECT_EQ(settings.paused, 0);
    EXPECT_EQ(settings.demoEnd, demoLength);
    EXPECT_EQ(settings.songLength, demoLength);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and wants each
// name once. "SFX 1024 then 128" becomes SFX_1024_then_128; two rows that differ only in
// punctuation would collide.
std::string caseName(const testing::TestParamInfo<ChoiceCase>& info)
{
    std::string name;
    // The cast matters where char is signed: std::isalnum is undefined for negative values other
    // than EOF.
    for(const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The prefix puts the rows in the suite Table/ChoiceHandlers, so the plain tests below can use the
// name ChoiceHandlers without mixing fixtures in one suite.
INSTANTIATE_TEST_SUITE_P(Table, ChoiceHandlers, testing::ValuesIn(choiceCases), caseName);

TEST(ChoiceHandlers, MuteReportsTheStateTheCheckMarkMustShow)
{
    settings = PlayerSettings();
    EXPECT_TRUE(toggleMute());
    EXPECT_FALSE(toggleMute());
    EXPECT_TRUE(toggleMute());
    // Three toggles from 0 end at 1, so the stored value agrees with the last one returned.
    EXPECT_EQ(settings.mute, 1);
}

// Checks soundBufferSelection as the inverse of choosing from the list: side 128 must give entry
// 0, and choosing that entry must set side 128 and 16384 frames.
TEST(ChoiceHandlers, ASoundTargetSideNamesTheEntryThatChoosesIt)
{
    for(int side : {128, 256, 512, 1024})
    {
        settings = PlayerSettings();
        chooseFromList(soundBufferList, soundBufferSelection(side));
        EXPECT_EQ(settings.soundTargetSide, float(side));
        EXPECT_EQ(settings.blockFrames, side * side);
    }
    // Only exact sides have an entry: 127 and 129 are not rounded to 128, and 384 does not fall to
    // a neighbour.
    for(int side : {0, 64, 127, 129, 384, 2048, -512}) EXPECT_EQ(soundBufferSelection(side), noSelection) << side;
    // The loop above ends with side 1024 in the global settings; this puts the defaults back for
    // whatever runs next in the process.
    settings = PlayerSettings();
}

} // namespace
