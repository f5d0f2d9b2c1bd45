// The strip's edits of the production's text: one value changed where it stands, every other byte as it was; a
// scene's start on a row, with its written seconds to agree.
#include <gtest/gtest.h>

#include "studio/production_edit.h"

namespace {

const std::string production = "# a comment that names scene \"X\" and card 9\n"
                               "tempo 30\n"
                               "scene \"One\"\n"
                               "    start 0 beats\n"
                               "scene \"Two\"   # the second\n"
                               "    start 24 beats 48.0 s  # written seconds\n"
                               "scene \"Three\"\n"
                               "\tstart 40 beats\n"
                               "kaleidoscope 66.27 82.76 blend 1\n"
                               "kaleidoscope 120 136 blend 1\n"
                               "card 1 at -0.6 0 size 0.05 stroke 0.01 fade 2 8       # first\n"
                               "card 2 at -0.6 -0.1 size 0.03 stroke 0.005 fade 4 8\n";

// `production` with `from` (which it holds once) in place of `to`.
std::string with(const std::string& from, const std::string& to)
{
    std::string text = production;
    return text.replace(text.find(from), from.size(), to);
}

TEST(ProductionEdit, OneValueChangesWhereItStands)
{
    // At 30 beats a minute a beat is 2 s and a row a quarter of a second.
    const struct {
        TimelineEdit edit;
        std::string want;
    } cases[] = {
        {{TimelineValue::sceneStart, 1, 48.75}, with("start 24 beats 48.0 s", "start 24.375 beats 48.75 s")},
        {{TimelineValue::sceneStart, 1, 48.8}, with("start 24 beats 48.0 s", "start 24.375 beats 48.75 s")},
        {{TimelineValue::sceneStart, 2, 70.0}, with("\tstart 40 beats", "\tstart 35 beats")},
        {{TimelineValue::windowStart, 0, 66.0}, with("66.27 82.76", "66 82.76")},
        {{TimelineValue::windowEnd, 1, 137.25}, with("120 136", "120 137.25")},
        {{TimelineValue::cardFadeIn, 1, 3.5}, with("fade 4 8", "fade 3.5 8")},
        {{TimelineValue::cardFadeOut, 0, 9.1234}, with("fade 2 8  ", "fade 2 9.123  ")},
    };
    for(const auto& c : cases)
    {
        std::string edited, why;
        ASSERT_TRUE(editProduction(production, c.edit, 30, edited, why)) << why;
        EXPECT_EQ(edited, c.want);
    }
}

TEST(ProductionEdit, AValueTheFileDoesNotHaveIsRefused)
{
    std::string edited, why;
    EXPECT_FALSE(editProduction(production, {TimelineValue::sceneStart, 3, 10}, 30, edited, why));
    EXPECT_FALSE(editProduction(production, {TimelineValue::cardFadeIn, 2, 10}, 30, edited, why));
    EXPECT_FALSE(editProduction(production, {TimelineValue::windowEnd, 2, 10}, 30, edited, why));
    EXPECT_FALSE(why.empty());
}

TEST(ProductionEdit, TimesSnapToTheNearestRow)
{
    EXPECT_EQ(timelineRowsPerBeat(), 8);
    EXPECT_DOUBLE_EQ(snapToRow(10.1, 30), 10.0);
    EXPECT_DOUBLE_EQ(snapToRow(10.13, 30), 10.25);
    EXPECT_DOUBLE_EQ(snapToRow(-0.1, 30), 0.0);
}

} // namespace
