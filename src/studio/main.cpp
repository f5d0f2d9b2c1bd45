// vantrel-studio: the demo on the same core as the players, rebuilt from its sources whenever one is saved,
// with a transport and a panel. Its Platform table: SDL2 window and audio through the transport; every frame
// is drawn by the core's frame loop at the audio position.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/options.h"
#include "common/clock.h"
#include "core/build.h"
#include "core/frame.h"
#include "core/gl.h"
#include "core/music.h"
#include "core/platform.h"
#include "core/settings.h"
#include "studio/audio.h"
#include "studio/build_thread.h"
#include "studio/controls.h"
#include "studio/export_file.h"
#include "studio/gpu_timers.h"
#include "studio/music_jobs.h"
#include "studio/panel.h"
#include "studio/sources.h"
#include "studio/timeline_edit.h"
#include "studio/track_editor.h"
#include "studio/window.h"

namespace {

// The usage text, with the demo's length and the scene keys from the production.
std::string usage()
{
    char length[32];
    std::snprintf(length, sizeof length, "%g", demoLength);
    return std::string("usage: vantrel-studio [--source DIR] [--export-dir DIR] [--size WxH] [--fsaa N] [--time T] "
                       "[--paused]\n"
                       "  --source DIR      the source tree whose shaders/ it builds from and watches (default: the "
                       "tree it was built "
                       "from)\n"
                       "  --export-dir DIR  where P and M write their files, a writable directory (default: the "
                       "working directory)\n"
                       "  --size WxH        picture size in pixels, 1..8192 each (default 960x540)\n"
                       "  --fsaa N          post-pass taps, a perfect square 1..100 (default 25)\n"
                       "  --time T          where playback starts, seconds from 0 to below ") +
           length +
           " (default 0)\n"
           "  --paused          start paused\n"
           "Keys: Space play/pause, Left/Right -1/+1 s (with Shift -10/+10 s), PageUp/PageDown previous/next scene,\n"
           "Home the start, G type a time, A/B loop marks, L loop, -/= slower/faster, Backspace 1x, 0 all scenes,\n"
           "1-" +
           std::to_string(lastSceneKey) +
           " one scene alone, Tab hide the panel, Z the picture at 1:1 pixels or fitted, P picture "
           "(frame-SECONDS.png),\n"
           "M soundtrack (music.wav), R reload everything, T the track editor (shaders/tracks.txt; Esc gives the\n"
           "keys back), Ctrl+Z/Ctrl+Y undo/redo an edit of the timeline (drag a scene's start, a card's fade or a\n"
           "kaleidoscope window's edge on the panel's strip), F1-F12 mute song tracks 0-11 (Shift+F1-F12 solo them;\n"
           "M writes the song as written whatever is muted).\n"
           "An export never replaces a file: it takes the next free name (music-2.wav, music-3.wav, ...).\n"
           "Numbers and times are plain decimals (12.5).\n";
}

bool running; // past the start-up: the frame loop runs
double lastFrameAt, frameSeconds;

[[noreturn]] void badArguments(const std::string& message)
{
    std::fprintf(stderr, "vantrel-studio: %s\n%s", message.c_str(), usage().c_str());
    std::exit(2);
}

struct Options {
    std::string source = VANTREL_STUDIO_SOURCE_DIR;
    double time = 0;
    bool paused = false;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    settings.width = 960;
    settings.height = 540;
    for(int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if(name == "--help" || name == "-h")
        {
            std::fputs(usage().c_str(), stdout);
            std::exit(0);
        }
        if(name == "--paused")
        {
            options.paused = true;
            continue;
        }
        if(name != "--source" && name != "--export-dir" && name != "--size" && name != "--fsaa" && name != "--time")
            badArguments("unknown option " + name);
        if(i + 1 >= argc) badArguments("option " + name + " needs a value");
        const std::string value = argv[++i];
        std::string problem;
        if(name == "--source")
            options.source = value;
        else if(name == "--export-dir")
            studio.exportDirectory = value;
        else if(name == "--size")
            problem = parsePictureSize(value, settings.width, settings.height);
        else if(name == "--fsaa")
            problem = parseFsaa(value, settings.fsaa);
        else
            problem = parseStartTime(value, demoLength, options.time);
        if(!problem.empty()) badArguments(problem);
    }
    struct stat info;
    if(stat(options.source.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        badArguments("--source " + options.source + " is not a directory");
    const std::string exportProblem = exportDirectoryProblem(studio.exportDirectory);
    if(!exportProblem.empty()) badArguments("--export-dir " + exportProblem);
    if(char* full = realpath(studio.exportDirectory.c_str(), nullptr))
    {
        studio.exportDirectoryShown = full;
        std::free(full);
    }
    return options;
}

// The keys of the studio (the panel has each of them as a button too).
void handleKey(const SDL_KeyboardEvent& key)
{
    const bool shift = key.keysym.mod & KMOD_SHIFT;
    switch(key.keysym.sym)
    {
    case SDLK_SPACE: return togglePlay();
    case SDLK_LEFT: return seekBy(shift ? -10 : -1);
    case SDLK_RIGHT: return seekBy(shift ? 10 : 1);
    case SDLK_PAGEUP: return jumpToScene(-1);
    case SDLK_PAGEDOWN: return jumpToScene(1);
    case SDLK_HOME: return seekToSeconds(0);
    case SDLK_g: return focusTypedTime();
    case SDLK_a: return setLoopMark(0);
    case SDLK_b: return setLoopMark(1);
    case SDLK_l: return toggleLoop();
    case SDLK_MINUS: return stepSpeed(-1);
    case SDLK_EQUALS:
    case SDLK_PLUS: return stepSpeed(1);
    case SDLK_BACKSPACE: return setSpeed(1.0);
    case SDLK_TAB: studio.panelShown = !studio.panelShown; return;
    case SDLK_z:
        if(key.keysym.mod & KMOD_CTRL) return shift ? redoEdit() : undoEdit();
        studio.actualPixels = !studio.actualPixels;
        return;
    case SDLK_y:
        if(key.keysym.mod & KMOD_CTRL) return redoEdit();
        return;
    case SDLK_p: return requestPicture();
    case SDLK_m: return writeMusic();
    case SDLK_r: studio.reloadRequested = true; return;
    case SDLK_t: return focusTrackEditor();
    default:
        if(key.keysym.sym >= SDLK_0 && key.keysym.sym <= SDLK_0 + lastSceneKey) chooseScene(key.keysym.sym - SDLK_0);
        if(key.keysym.sym >= SDLK_F1 && key.keysym.sym < SDLK_F1 + trackKeyCount)
            return shift ? toggleTrackSolo(key.keysym.sym - SDLK_F1) : toggleTrackMute(key.keysym.sym - SDLK_F1);
    }
}

bool isKey(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
}

// A key that does something in a field besides typing: Return, Backspace, an arrow, a shortcut. The panel sees
// the keys of a frame as held or not, and types the frame's letters before it handles its keys, so what comes
// after such a key waits for the next frame.
bool isFieldCommand(const SDL_KeyboardEvent& key)
{
    if(key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) return true;
    switch(key.keysym.sym)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_BACKSPACE:
    case SDLK_DELETE:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_ESCAPE:
    case SDLK_TAB: return true;
    default: return false;
    }
}

// Every waiting event is handled within the frame: the studio's keys at once, typed letters all together; only a
// field's command key ends the frame's share, and keys wait while the panel is about to put the keyboard into a
// field.
void handleEvents()
{
    SDL_Event event;
    SDL_PumpEvents();
    while(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        if(panelAwaitsKeys() && (isKey(event) || event.type == SDL_TEXTINPUT)) break;
        SDL_PollEvent(&event);
        if(event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            quitNow();
        if(!running) continue;
        if(panelTakes(event))
        {
            if(event.type == SDL_KEYDOWN && isFieldCommand(event.key)) break;
            continue;
        }
        if(event.type != SDL_KEYDOWN) continue;
        handleKey(event.key);
        // The studio's keys are no text: the letter SDL sends after one is not for a field.
        if(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           event.type == SDL_TEXTINPUT)
            SDL_PollEvent(&event);
    }
}

// Between two frames: the picture file, the picture fitted into the window with the panel beside it, the swap,
// the input, the sources and the soundtrack's next blocks; then the next frame draws into the picture's
// framebuffer at the render size.
bool pumpStudio()
{
    if(running)
    {
        bindPictureFramebuffer();
        writeAskedPicture();
        presentPicture(studio.panelShown, studio.actualPixels);
        drawPanel(frameSeconds);
    }
    SDL_GL_SwapWindow(studioWindow());
    if(running)
    {
        ++studio.framesShown;
        newPictureShown();
        const double now = monotonicSeconds();
        frameSeconds = now - lastFrameAt;
        lastFrameAt = now;
    }
    handleEvents();
    if(running)
    {
        if(studio.reloadRequested)
        {
            studio.reloadRequested = false;
            reloadEverything();
        }
        finishRebuilds();
        fitTrackMixesToSong();
        pollSourceTree();
        // A still picture needs no new frames: the soundtrack gets more of the time, unless a saved file is
        // about to be read.
        if(!sourceChangePending()) renderSoundtrackStep(settings.paused ? 0.25 : 0.05);
        // At the last frame the studio stops and stays there.
        if(!settings.paused && playbackEnded()) togglePause();
    }
    if(running)
    {
        bindPictureFramebuffer();
        stampFrameStart();
        return true;
    }
    // The loading screen draws into the window.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, settings.width, settings.height);
    return true;
}

void stampPass(FramePass pass)
{
    stampPassEnd(pass);
}

void* allocateZeroed(size_t bytes)
{
    return std::calloc(bytes, 1);
}

void fail(const char* message)
{
    std::fprintf(stderr, "vantrel-studio: %s\n", message);
    std::fflush(nullptr);
    _exit(1);
}

void quit()
{
    std::fflush(nullptr);
    _exit(0);
}

const Platform studioPlatform = {
    .getProcAddress = studioProcAddress,
    .pumpMessages = pumpStudio,
    .allocateZeroed = allocateZeroed,
    .startAudio = startStudioAudio,
    .pauseAudio = pauseStudioAudio,
    .restartAudio = restartStudioAudio,
    .audioPosition = studioAudioPosition,
    .fail = fail,
    .quit = quit,
};

} // namespace

int main(int argc, char** argv)
{
    platform = &studioPlatform;
    const Options options = parseOptions(argc, argv);
    // Blocks of 256 x 256 frames (1.5 s of sound): small enough to render one between two frames, and a change
    // of the song re-renders only the blocks it reaches. Every side gives the same samples.
    chooseFromList(soundBufferList, soundBufferSelection(256));

    createStudioWindow(settings.width, settings.height);
    fetchGlEntryPoints();
    buildEverything();
    createPictureFramebuffer(settings.width, settings.height);
    startBuildThread();
    startGpuTimers();
    startPanel();
    framePassDone = stampPass;

    // The soundtrack renders while the studio runs, from where it starts playing.
    startPlayback();
    seekToSeconds(options.time);
    if(options.paused) togglePause();
    CompiledSong builtSong;
    builtSong.block.assign(embedded::songData, embedded::songData + sizeof embedded::songData);
    startSoundtrack(builtSong, embedded::soundShader.text);
    openSourceTree(options.source);
    openTrackEditor(options.source);
    std::printf("vantrel-studio: watching %s/shaders\n", options.source.c_str());
    std::fflush(stdout);
    running = true;
    lastFrameAt = monotonicSeconds();
    runFrameLoop();
    return 0;
}
