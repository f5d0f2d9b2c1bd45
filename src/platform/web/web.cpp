// Web entry: the platform table over WebGL 2, Web Audio and the page's input, and the functions the page calls
// to fill its settings form from the core's lists and to hand over the viewer's choices. The page starts a
// fresh instance of the module for every show, as each player run is a fresh process.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/demo.h"
#include "core/frame.h"
#include "core/music.h"
#include "core/platform.h"
#include "core/settings.h"
#include "platform/web/web.h"

namespace {

// The page puts this show's canvas under this id.
constexpr char canvasSelector[] = "#vantrel-canvas";
bool audioStarted;

void handleInput()
{
    for(int input = vantrelNextInput(); input != noInput; input = vantrelNextInput())
    {
        if(input == quitInput) quitNow();
        // Key repeats toggle as well.
        if(input == pauseInput) togglePause();
        if(input == contextLostInput)
            failf("The browser took the WebGL context away: its GPU was reset, or a draw took too long (a smaller "
                  "SFX Buffer makes the music's draws shorter).");
    }
}

uint32_t framePosition; // the clock as the latest frame read it

uint32_t audioPosition()
{
    return framePosition = vantrelAudioPosition();
}

bool pumpMessages()
{
    // Once the music plays, each frame waits for the browser's next one; the loading screens go on at once, once
    // the GPU has drawn them.
    vantrelPresent(audioTime);
    waitForBrowser(audioStarted);
    if(!audioStarted) waitForGpu();
    // Paused, the picture stays as it is once it shows where the sound stopped.
    while(settings.paused && vantrelAudioPosition() == framePosition) waitForBrowser(true);
    return true;
}

void* allocateZeroed(size_t bytes)
{
    return std::calloc(bytes, 1);
}

void startAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels)
{
    stopDrawingInParts();
    vantrelStartAudio(frames, frameCount, sampleRate, channels);
    audioStarted = true;
}

// The runtime ends with the show; the page gets the exit code and goes back to its settings form.
void fail(const char* message)
{
    std::fprintf(stderr, "vantrel: %s\n", message);
    vantrelReportFailure(message);
    emscripten_force_exit(1);
}

void quit()
{
    emscripten_force_exit(0);
}

const Platform webPlatform = {
    .getProcAddress = webGlProcAddress,
    .pumpMessages = pumpMessages,
    .allocateZeroed = allocateZeroed,
    .startAudio = startAudio,
    .pauseAudio = vantrelPauseAudio,
    .restartAudio = vantrelRestartAudio,
    .audioPosition = audioPosition,
    .fail = fail,
    .quit = quit,
};

// The canvas at the chosen size in pixels (the page scales it to fit), with a WebGL 2 context as the players'
// window has: no alpha, no multisampling, depth and stencil.
void openCanvas()
{
    emscripten_set_canvas_element_size(canvasSelector, settings.width, settings.height);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = true;
    attributes.antialias = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if(context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        failf("This browser gives the page no WebGL 2, which the demo needs.");
    prepareWebGl(context);
}

void appendJsonString(std::string& json, const char* text)
{
    json += '"';
    for(const char* ch = text; *ch; ++ch)
    {
        if(*ch == '"' || *ch == '\\') json += '\\';
        json += *ch;
    }
    json += '"';
}

} // namespace

void waitForBrowser(bool nextFrame)
{
    vantrelYield(nextFrame);
    handleInput();
}

// The page's side of the settings form.
extern "C" {

// The form's texts and lists, entries and opening selections, as JSON.
EMSCRIPTEN_KEEPALIVE const char* vantrelSettingsForm()
{
    static std::string json;
    json = "{\"title\":";
    appendJsonString(json, programTitle);
    json += ",\"mute\":";
    appendJsonString(json, muteBoxText);
    json += ",\"party\":";
    appendJsonString(json, partyButtonText);
    json += ",\"lists\":[";
    for(const ChoiceList* list : {&resolutionChoices, &fsaaChoices, &soundBufferChoices, &sceneChoices})
    {
        if(list != &resolutionChoices) json += ',';
        json += "{\"control\":" + std::to_string(list->control) + ",\"label\":";
        appendJsonString(json, list->label);
        json += ",\"opening\":" + std::to_string(list->openingSelection) + ",\"entries\":[";
        for(int i = 0; i < list->count; ++i)
        {
            if(i) json += ',';
            appendJsonString(json, list->entries[i]);
        }
        json += "]}";
    }
    json += "]}";
    return json.c_str();
}

EMSCRIPTEN_KEEPALIVE void vantrelChoose(int control, int selection)
{
    chooseFromList(control, selection);
}

EMSCRIPTEN_KEEPALIVE void vantrelToggleMute()
{
    toggleMute();
}

// For a quick look on a slow machine and for the tests: a picture size of any pixels, and only the first
// seconds of the soundtrack rendered, where the show ends.
EMSCRIPTEN_KEEPALIVE void vantrelSetPictureSize(int width, int height)
{
    settings.width = width;
    settings.height = height;
}

EMSCRIPTEN_KEEPALIVE void vantrelSetMusicSeconds(double seconds)
{
    settings.songLength = seconds;
    settings.demoEnd = seconds;
}

} // extern "C"

int main()
{
    platform = &webPlatform;
    openCanvas();
    playDemo();
    return 0;
}
