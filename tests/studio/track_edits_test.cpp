// The track editor's edits: typed keys land on the cursor's row, a key is changed, deleted and given each
// interpolation in turn, tracks are named, undo and redo walk whole states, and what cannot be done is refused
// with the reason.
#include <gtest/gtest.h>

#include <string>

#include "studio/track_edits.h"

namespace {

// The tracks as saved, without the comment lines.
std::string saved(const TrackEdits& edits)
{
    std::string text = tracksText(edits.tracks), out;
    for(size_t at = 0; at < text.size();)
    {
        const size_t end = text.find('\n', at);
        if(text[at] != '#') out += text.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

void keys(TrackEdits& edits, std::initializer_list<TrackEditKey> list)
{
    for(TrackEditKey key : list) applyTrackKey(edits, key);
}

using K = TrackEditKey;

} // namespace

TEST(TrackEdits, TypedKeysLandOnTheCursorRowAndUndoWalksBack)
{
    TrackEdits edits;
    edits.row = 16;
    applyTrackKey(edits, K::newTrack);
    typeIntoTrack(edits, "flash");
    EXPECT_TRUE(applyTrackKey(edits, K::enter).changed);
    typeIntoTrack(edits, "1");
    applyTrackKey(edits, K::enter);
    keys(edits, {K::down, K::down});
    typeIntoTrack(edits, "-0.5");
    applyTrackKey(edits, K::enter);
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 16 1 linear\nkey 18 -0.5 linear\n");

    // The interpolation of the key on the cursor's row, then of the one above the cursor.
    keys(edits, {K::interpolation, K::up, K::interpolation, K::interpolation});
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 16 1 ramp\nkey 18 -0.5 smooth\n");
    // A typed value changes the key on the row and keeps its interpolation; a beat down, nothing to delete.
    keys(edits, {K::up});
    typeIntoTrack(edits, "2");
    applyTrackKey(edits, K::enter);
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 16 2 ramp\nkey 18 -0.5 smooth\n");
    keys(edits, {K::beatDown, K::remove});
    EXPECT_EQ(edits.row, 24);
    EXPECT_EQ(edits.refusal, "no key on this row");
    keys(edits, {K::beatUp, K::remove});
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 18 -0.5 smooth\n");

    // Eight edits back to nothing, and one step too many; redo from there.
    for(int i = 0; i < 8; ++i) EXPECT_TRUE(applyTrackKey(edits, K::undo).changed) << i;
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n");
    EXPECT_FALSE(applyTrackKey(edits, K::undo).changed);
    EXPECT_EQ(edits.refusal, "nothing to undo");
    keys(edits, {K::redo, K::redo});
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 16 1 linear\n");
    // A new edit after an undo leaves nothing to redo.
    applyTrackKey(edits, K::undo);
    typeIntoTrack(edits, "3");
    applyTrackKey(edits, K::enter);
    EXPECT_FALSE(applyTrackKey(edits, K::redo).changed);
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack flash\nkey 16 3 linear\n");
}

TEST(TrackEdits, RefusesWhatCannotBeAndMovesWithinTheTracks)
{
    TrackEdits edits;
    typeIntoTrack(edits, "1");
    EXPECT_FALSE(applyTrackKey(edits, K::enter).changed);
    EXPECT_EQ(edits.refusal, "no track yet: N names a new one");
    struct Case {
        const char* typed;
        bool naming;
        std::string refusal;
    };
    const Case cases[] = {
        {"iBeat", true, "the track name iBeat is the host's"},
        {"2x", true, "a track's name is a GLSL name of letters, digits and _, not 2x"},
        {"a", true, "there is a track a already"},
        {"1-2", false, "a key's value must be a plain decimal number, not 1-2"},
        {"x", false, "a value takes digits, . and - (N names a new track)"},
    };
    edits = TrackEdits();
    applyTrackKey(edits, K::newTrack);
    typeIntoTrack(edits, "a");
    applyTrackKey(edits, K::enter);
    for(const Case& c : cases)
    {
        applyTrackKey(edits, K::cancel);
        if(c.naming) applyTrackKey(edits, K::newTrack);
        typeIntoTrack(edits, c.typed);
        if(edits.refusal.empty()) { EXPECT_FALSE(applyTrackKey(edits, K::enter).changed) << c.typed; }
        EXPECT_EQ(edits.refusal.rfind(c.refusal, 0), 0u) << c.typed << ": " << edits.refusal;
    }
    // The cursor stays on the tracks and rows there are.
    keys(edits, {K::cancel, K::right, K::right, K::up, K::beatUp});
    EXPECT_EQ(edits.track, 0);
    EXPECT_EQ(edits.row, 0);
    // The file read again is one more state to undo.
    Tracks other;
    other.tracks.push_back({"b", {{4, "1", 0}}});
    replaceTracks(edits, other);
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack b\nkey 4 1 step\n");
    applyTrackKey(edits, K::undo);
    EXPECT_EQ(saved(edits), "rows-per-beat 8\n\ntrack a\n");
}
