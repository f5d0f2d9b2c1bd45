// The settings record and the actions of the settings window's controls, shared by every backend.
#include "core/settings.h"

PlayerSettings settings;

namespace {
const char* const resolutionEntries[] = {"1920*1080", "960*540", "1024*768"};
const char* const fsaaEntries[] = {"None",    "4*FSAA",  "9*FSAA",  "16*FSAA", "25*FSAA",
                                   "36*FSAA", "49*FSAA", "64*FSAA", "81*FSAA", "100*FSAA"};
const char* const soundBufferEntries[] = {"128^2 px", "256^2 px", "512^2 px", "1024^2 px"};
const char* const sceneEntries[] = {"All scenes", "Graffiti", "Transparent Blocks", "Voronoi Canyon", "Blood Cells"};

template <int count>
constexpr ChoiceList choiceList(int control, const char* const (&entries)[count], int openingSelection)
{
    return {control, entries, count, openingSelection};
}

bool inList(const ChoiceList& list, int selection)
{
    return selection >= 0 && selection < list.count;
}
} // namespace

const ChoiceList resolutionChoices = choiceList(resolutionList, resolutionEntries, 0);
const ChoiceList fsaaChoices = choiceList(fsaaList, fsaaEntries, 4);
const ChoiceList soundBufferChoices = choiceList(soundBufferList, soundBufferEntries, 2);
const ChoiceList sceneChoices = choiceList(sceneList, sceneEntries, 0);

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
        if(inList(fsaaChoices, selection)) settings.fsaa = (selection + 1) * (selection + 1);
        break;
    case soundBufferList:
        if(inList(soundBufferChoices, selection))
        {
            float side = 128.0f;
            for(int i = 0; i < selection; ++i) side *= 2.0f;
            settings.soundTargetSide = side;
            settings.blockSamples = int32_t(side * side);
        }
        break;
    case sceneList:
        if(inList(sceneChoices, selection))
        {
            settings.sceneIndex = selection;
            settings.sceneSelected = selection != 0;
        }
        break;
    default: break;
    }
}

bool toggleMute()
{
    settings.mute = 1 - settings.mute;
    return settings.mute == 1;
}
