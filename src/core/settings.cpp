// The settings record and the actions of the settings window's controls, shared by every backend.
#include "core/settings.h"

PlayerSettings settings;

void chooseFromList(int control, int selection)
{
    if(selection == noSelection) return;
    switch(control)
    {
    case resolutionList: {
        static const int32_t sizes[][2] = {{1920, 1080}, {960, 540}, {1024, 768}};
        if(selection >= 0 && selection < 3)
        {
            settings.width = sizes[selection][0];
            settings.height = sizes[selection][1];
        }
        break;
    }
    case fsaaList:
        if(selection >= 0 && selection < 10) settings.fsaa = (selection + 1) * (selection + 1);
        break;
    case soundBufferList:
        if(selection >= 0 && selection < 4)
        {
            float side = 128.0f;
            for(int i = 0; i < selection; ++i) side *= 2.0f;
            settings.soundTargetSide = side;
            settings.blockSamples = int32_t(side * side);
        }
        break;
    case sceneList:
        if(selection >= 0 && selection < 5)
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
