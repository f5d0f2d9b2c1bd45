// The settings record and the actions of the settings window's controls, shared by every backend.
#include "core/settings.h"

#include <array>
#include <iterator>

#include "core/scenes.h"

// Each list of the settings window is a table of texts, and a choice arrives as an index into it.
// chooseFromList turns that index into values in the one settings record, by a table or by
// arithmetic on the index, so the order of the texts carries meaning. An index outside its list
// changes nothing. soundBufferSelection goes the other way, from a side to its index.
PlayerSettings settings;

namespace {
// In the same order as the sizes in chooseFromList; a new entry needs its row there too.
const char* const resolutionEntries[] = {"1920*1080", "960*540", "1024*768"};
const char* const fsaaEntries[] = {"None",    "4*FSAA",  "9*FSAA",  "16*FSAA", "25*FSAA",
                                   "36*FSAA", "49*FSAA", "64*FSAA", "81*FSAA", "100*FSAA"};
const char* const soundBufferEntries[] = {"128^2 px", "256^2 px", "512^2 px", "1024^2 px"};
// Index 0 is taken by "All scenes", so scene n sits at index n, matching sceneDefinition, which
// counts from 1.
constexpr auto sceneEntries = [] {
    std::array<const char*, 1 + sceneCount> entries = {"All scenes"};
    for(int scene = 1; scene <= sceneCount; ++scene) entries[scene] = sceneDefinition(scene).name;
    return entries;
}();

// The list points into `entries` without copying, so the array has to outlive it.
template <typename Entries>
constexpr ChoiceList choiceList(int control, const char* label, const Entries& entries, int openingSelection)
{
    return {control, label, std::data(entries), int(std::size(entries)), openingSelection};
}

// Sides double from 128 pixels, entry by entry; the side is a float, as settings.soundTargetSide.
float soundTargetSideOf(int selection)
{
    float side = 128.0f;
    for(int i = 0; i < selection; ++i) side *= 2.0f;
    return side;
}

bool inList(const ChoiceList& list, int selection)
{
    return selection >= 0 && selection < list.count;
}
} // namespace

// Constant-initialised, so the backends' tables may read them during their own initialisation.
constinit const ChoiceList resolutionChoices = choiceList(resolutionList, "Resolution: ", resolutionEntries, 0);
constinit const ChoiceList fsaaChoices = choiceList(fsaaList, "FSAA: ", fsaaEntries, 4);
// Entry 2 is 128 doubled twice, 512, the side the settings record starts with.
constinit const ChoiceList soundBufferChoices = choiceList(soundBufferList, "SFX Buffer: ", soundBufferEntries, 2);
constinit const ChoiceList sceneChoices = choiceList(sceneList, "Scene: ", sceneEntries, 0);

void chooseFromList(int control, int selection)
{
    if(selection == noSelection) return;
    switch(control)
    {
    case resolutionList: {
        static const int32_t sizes[][2] = {{1920, 1080}, {960, 540}, {1024, 768}};
        if(inList(resolutionChoices, selection))
        {
            settings.width = sizes[selection][0];
            settings.height = sizes[selection][1];
        }
        break;
    }
    case fsaaList:
        // Entry 4, "25*FSAA", gives 5 * 5 = 25, which keeps the value a perfect square.
        if(inList(fsaaChoices, selection)) settings.fsaa = (selection + 1) * (selection + 1);
        break;
    case soundBufferList:
        if(inList(soundBufferChoices, selection))
        {
            const float side = soundTargetSideOf(selection);
            settings.soundTargetSide = side;
            // Both settings change together to keep the block equal to the side squared: entry 3
            // gives 1024 * 1024 = 1048576, still exact in a float.
            settings.blockFrames = int32_t(side * side);
        }
        break;
    case sceneList:
        if(inList(sceneChoices, selection))
        {
            settings.sceneIndex = selection;
            // Entry 0 clears the flag, so the whole show plays again.
            settings.sceneSelected = selection != 0;
        }
        break;
    default: break;
    }
}

int soundBufferSelection(int side)
{
    // Comparing floats for equality is sound here, as the sides are powers of two: 256 gives 1,
    // while 300 matches no entry.
    for(int selection = 0; selection < soundBufferChoices.count; ++selection)
        if(soundTargetSideOf(selection) == float(side)) return selection;
    return noSelection;
}

bool toggleMute()
{
    // Swaps 0 and 1, and relies on mute holding nothing else.
    settings.mute = 1 - settings.mute;
    return settings.mute == 1;
}
