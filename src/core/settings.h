// The viewer's choices from the settings window and the playback and loading state: one record for the run.
#pragma once

#include <cstdint>

#include "core/audio_format.h"
#include "core/scenes.h" // demoLength

struct PlayerSettings {
    int32_t width = 1920; // demo image, pixels
    int32_t height = 1080;
    int32_t fsaa = 25; // post-pass taps, a perfect square
    int32_t mute = 0;
    float soundTargetSide = 512.0f; // side of the square sound render target, pixels
    int32_t blockFrames = 262144;   // stereo frames per music block: the side squared
    int32_t sceneSelected = 0;      // 1 when a single scene plays for the whole song
    int32_t sceneIndex = 0;         // the scene list's selection: 0 all scenes, else a Scene alone
    int32_t paused = 0;
    double demoEnd = demoLength;    // seconds of audio after which the demo ends (the web page's short shows)
    double songLength = demoLength; // seconds of music to render
    float loadingProgress = 0.0f;   // 0..1, the loading bar
};

extern PlayerSettings settings;

// Control ids of the settings window; every backend's window reports its choices through these.
enum SettingsControl : int {
    resolutionList = 5,
    muteBox = 6,
    partyButton = 7,
    fsaaList = 8,
    soundBufferList = 9,
    sceneList = 10,
};

// The texts of every backend's windows.
inline constexpr char programTitle[] = "Vantrel/Korvex"; // the settings window and the message boxes
inline constexpr char demoWindowTitle[] = ":: Pelo^Tavo/Korvex :: GO - MAKE A DEMO ::";
inline constexpr char muteBoxText[] = "Mute";
inline constexpr char partyButtonText[] = "Party!";

// A list of the settings window: its label, its entries in order and the one it opens on. Both players show
// these.
struct ChoiceList {
    int control;
    const char* label;
    const char* const* entries;
    int count;
    int openingSelection;
};
// The FSAA list opens on "25*FSAA", the entry that matches the initial fsaa of 25.
extern const ChoiceList resolutionChoices, fsaaChoices, soundBufferChoices, sceneChoices;

// A list that reports no selection (an edited field) passes this; the previous choice then stands.
constexpr int noSelection = -1;

// Applies a list's reported selection to the settings (resolution, FSAA, sound buffer or scene list).
void chooseFromList(int control, int selection);
// The sound buffer list's entry for a sound target side in pixels (128, 256, 512 or 1024); noSelection for
// any other side.
int soundBufferSelection(int side);
// Flips mute; returns the new state for the check mark.
bool toggleMute();
