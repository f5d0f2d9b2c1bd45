// vantrel-render: the demo's own host code run offscreen, for stills, captures and the soundtrack.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "common/media_files.h"
#include "common/options.h"
#include "common/output_file.h"
#include "core/build.h"
#include "core/scenes.h"
#include "core/screen.h"
#include "core/frame.h"
#include "core/music.h"
#include "core/settings.h"
#include "platform/headless/headless.h"
#include "render/capture.h"
#include "render/progress.h"

namespace {

// Seconds as a user would type them back, rounded down to milliseconds so that the value printed is accepted.
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::floor(seconds * 1000 + 1e-6) / 1000);
    return text;
}

// The usage text, with the demo's length, the scene list and the stills taken from the core.
std::string usage()
{
    const std::string end = std::to_string(int(demoLength));
    std::string sceneNames = "0 all scenes (default)", stillNames;
    for(int scene = 1; scene <= sceneCount; ++scene)
    {
        sceneNames += ", " + std::to_string(scene) + " " + sceneDefinition(scene).name;
        const SceneStill& still = sceneStills[scene - 1];
        stillNames += std::string(scene > 1 ? ", " : "") + still.file + " at " + secondsText(still.seconds) + " s";
    }
    return "usage: vantrel-render loading --progress P [--size WxH] [--fsaa N] --out FILE.png\n"
           "       vantrel-render frame --time T [--scene N] [--size WxH] [--fsaa N] --out FILE.png\n"
           "       vantrel-render music [--side S] [--mute] [--from T0] [--to T1] --out FILE.wav\n"
           "       vantrel-render video [--from T0] [--to T1] [--fps F] [--size WxH] [--fsaa N] [--scene N] "
           "[--mute]\n"
           "                            --out FILE.mp4\n"
           "       vantrel-render stills [--size WxH] [--fsaa N] --out DIR\n"
           "  --size WxH   picture size in pixels, 1..8192 each (default 1920x1080)\n"
           "  --fsaa N     post-pass taps, a perfect square 1..100 (default 25)\n"
           "  --progress P loading bar, 0..1\n"
           "  --time T     audio time in seconds, from 0 to before " +
           end + " (up to " + end + " with --scene 1 to " + std::to_string(sceneCount) +
           ")\n"
           "  --scene N    " +
           sceneNames +
           "\n"
           "  --side S     sound render target side: 128, 256, 512 (default) or 1024\n"
           "  --mute       render the soundtrack as silence\n"
           "  --from, --to the span of a video in seconds (default 0 to " +
           end +
           "), or of a soundtrack (default all of it)\n"
           "  --fps F      video frames per second, 1 to 240 (default 60)\n"
           "  Numbers and times are plain decimals (12.5).\n"
           "  --out        a regular file, or a name not yet taken; for stills a directory (made when missing). A "
           "device,\n"
           "               a directory, a pipe or - is refused. A file is written under a temporary name beside it "
           "and\n"
           "               takes its name only when complete: after a failure or an interrupt the old file is "
           "untouched.\n"
           "               A file replaced keeps its permissions; a symbolic link stays, and the file it names is "
           "written.\n"
           "stills writes loading.png (the bar half full) and one picture per scene at a moment typical of it:\n" +
           stillNames + ",\nas a set: they take their names together, once all " + std::to_string(1 + sceneCount) +
           " are complete.\n"
           "Exit codes: 0 done; 2 a bad argument or input, found before any work; 1 a failure while working.\n";
}

[[noreturn]] void exitWith(int code, const std::string& message)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message.c_str());
    std::exit(code);
}

[[noreturn]] void badArguments(const std::string& message)
{
    exitWith(2, message + " (see vantrel-render --help)");
}

void checkOutputPath(const std::string& path)
{
    const std::string problem = outputPathProblem(path);
    if(!problem.empty()) exitWith(2, problem);
}

struct Options {
    std::string command;
    std::map<std::string, std::string> values; // option name -> value ("" for flags)
    bool has(const char* name) const { return values.count(name) != 0; }
};

Options parseOptions(int argc, char** argv)
{
    // clang-format off
    const std::map<std::string, std::map<std::string, bool>> accepted = {
        // command -> option -> takes a value
        {"loading", {{"--progress", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"frame", {{"--time", true}, {"--scene", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"music", {{"--side", true}, {"--mute", false}, {"--from", true}, {"--to", true}, {"--out", true}}},
        {"video", {{"--from", true}, {"--to", true}, {"--fps", true}, {"--size", true}, {"--fsaa", true},
                   {"--scene", true}, {"--mute", false}, {"--out", true}}},
        {"stills", {{"--size", true}, {"--fsaa", true}, {"--out", true}}},
    };
    // clang-format on
    if(argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    {
        std::fputs(usage().c_str(), stdout);
        std::exit(0);
    }
    if(argc < 2) badArguments("no command given");
    if(!accepted.count(argv[1])) badArguments("unknown command " + std::string(argv[1]));
    Options options;
    options.command = argv[1];
    const auto& known = accepted.at(options.command);
    for(int i = 2; i < argc; ++i)
    {
        const std::string name = argv[i];
        if(!known.count(name)) badArguments("unknown option " + name + " for " + options.command);
        if(options.has(name.c_str())) badArguments("option " + name + " given twice");
        if(known.at(name) && (i + 1 >= argc || known.count(argv[i + 1])))
            badArguments("option " + name + " needs a value");
        options.values[name] = known.at(name) ? argv[++i] : "";
    }
    if(!options.has("--out")) badArguments("--out is required");
    return options;
}

void applySizeAndFsaa(const Options& options)
{
    std::string problem;
    if(options.has("--size"))
        problem = parsePictureSize(options.values.at("--size"), settings.width, settings.height);
    if(problem.empty() && options.has("--fsaa")) problem = parseFsaa(options.values.at("--fsaa"), settings.fsaa);
    if(!problem.empty()) badArguments(problem);
}

// The picture buffer and the GL context at the chosen size, then every program, and the sample buffer when the
// command renders sound.
void startRendering(Soundtrack soundtrack)
{
    allocatePicture(settings.width, settings.height);
    startHeadlessContext(settings.width, settings.height);
    buildSoundtrack = soundtrack;
    buildEverything();
}

// The picture drawn last, as an output of `outputs`.
void addPicture(const std::string& path, OutputSet& outputs)
{
    readPicture();
    const std::string problem = writePng(path, outputs);
    if(!problem.empty()) exitWith(1, problem);
}

void commit(OutputSet& outputs)
{
    if(!outputs.commit()) exitWith(1, outputs.error());
}

void savePicture(const std::string& path)
{
    OutputSet picture;
    addPicture(path, picture);
    commit(picture);
}

int renderLoading(const Options& options)
{
    double progress;
    if(!options.has("--progress") || !parsePlainNumber(options.values.at("--progress"), progress) || progress < 0 ||
       progress > 1)
        badArguments("--progress must be a number from 0 to 1");
    applySizeAndFsaa(options);
    checkOutputPath(options.values.at("--out"));
    startRendering(Soundtrack::notNeeded);
    settings.loadingProgress = float(progress);
    showLoadingScreen();
    savePicture(options.values.at("--out"));
    return 0;
}

void applyScene(const Options& options)
{
    int scene = 0;
    if(options.has("--scene") &&
       (!parseWholeNumber(options.values.at("--scene"), scene) || scene < 0 || scene > sceneCount))
        badArguments("--scene must be 0 (all scenes) or 1 to " + std::to_string(sceneCount));
    chooseFromList(sceneList, scene);
}

bool liesPastTheDemo(double time)
{
    return timelineAt(time, settings.sceneSelected, settings.sceneIndex, settings.demoEnd).scene == demoOver;
}

// What the timeline accepts, which with a single scene includes the end itself.
std::string demoTimes()
{
    return std::string("from 0 to ") + (settings.sceneSelected ? "" : "before ") + secondsText(settings.demoEnd) +
           " seconds";
}

int renderFrame(const Options& options)
{
    double time;
    if(!options.has("--time") || !parsePlainNumber(options.values.at("--time"), time) || time < 0)
        badArguments("--time must be a number of seconds from 0");
    applyScene(options);
    if(liesPastTheDemo(time))
        badArguments("--time must be " + demoTimes() + " (the end of the demo), not " + options.values.at("--time"));
    applySizeAndFsaa(options);
    checkOutputPath(options.values.at("--out"));
    startRendering(Soundtrack::notNeeded);
    audioTime = time;
    drawFrame();
    savePicture(options.values.at("--out"));
    return 0;
}

Progress* musicProgress;

void reportBlock(int done, int)
{
    musicProgress->update(done);
}

struct FrameSpan {
    int32_t first, end; // stereo frames first to end - 1 of sampleBuffer
};

// Renders the blocks that hold the span from `from` to `to` seconds and returns the span's frames.
FrameSpan renderMusicWithProgress(double from, double to)
{
    const FrameSpan span = {int32_t(std::floor(from * sampleRate)),
                            int32_t(std::min<double>(std::ceil(to * sampleRate), totalFrames))};
    const int32_t blocks =
        (span.end + settings.blockFrames - 1) / settings.blockFrames - span.first / settings.blockFrames;
    Progress progress("music", blocks);
    musicProgress = &progress;
    renderMusic(reportBlock, span.first, span.end);
    progress.finish();
    return span;
}

// A span of seconds from --from and --to; both optional, within 0..limit, from before to.
void parseSpan(const Options& options, double& from, double& to, double limit)
{
    if(options.has("--from") && (!parsePlainNumber(options.values.at("--from"), from) || from < 0))
        badArguments("--from must be a number of seconds from 0");
    if(options.has("--to") && !parsePlainNumber(options.values.at("--to"), to))
        badArguments("--to must be a number of seconds");
    if(to > limit || to <= from)
        badArguments("the span must lie within 0 to " + secondsText(limit) + " seconds, --from before --to");
}

int renderMusicFile(const Options& options)
{
    int side = 512;
    if(options.has("--side"))
    {
        const int selection =
            parseWholeNumber(options.values.at("--side"), side) ? soundBufferSelection(side) : noSelection;
        if(selection == noSelection) badArguments("--side must be 128, 256, 512 or 1024");
        chooseFromList(soundBufferList, selection);
    }
    if(options.has("--mute")) toggleMute();
    // the whole rendered buffer by default, which reaches past the song's end by up to one block
    const double bufferSeconds = double(musicBlockCount()) * settings.blockFrames / sampleRate;
    double from = 0, to = bufferSeconds;
    parseSpan(options, from, to, bufferSeconds);
    const std::string out = options.values.at("--out");
    checkOutputPath(out);
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    const FrameSpan span = renderMusicWithProgress(from, to);
    const std::string problem =
        writeWav(out, sampleBuffer + size_t(span.first) * 2, uint32_t(span.end - span.first), uint32_t(sampleRate));
    if(!problem.empty()) exitWith(1, problem);
    return 0;
}

int renderVideo(const Options& options)
{
    VideoRequest request = {0.0, settings.demoEnd, 60.0, options.values.at("--out")};
    parseSpan(options, request.from, request.to, settings.demoEnd);
    if(options.has("--fps") &&
       (!parsePlainNumber(options.values.at("--fps"), request.fps) || request.fps < 1 || request.fps > 240))
        badArguments("--fps must be a number from 1 to 240");
    applyScene(options);
    const int frames = videoFrameCount(request);
    if(frames < 1) badArguments("the span is too short for one frame");
    if(liesPastTheDemo(videoFrameTime(request, frames - 1)))
        badArguments("the last frame lies past the end of the demo: frames must be " + demoTimes());
    if(options.has("--mute")) toggleMute();
    applySizeAndFsaa(options);
    if(settings.width % 2 || settings.height % 2) badArguments("a video needs an even width and height");
    checkOutputPath(request.out);
    const std::string missing = missingCaptureTool();
    if(!missing.empty())
        exitWith(1, missing + " is not on PATH; install ffmpeg (apt-get install ffmpeg) to capture video");
    startRendering(Soundtrack::needed);
    renderMusicWithProgress(request.from, request.to); // a video needs only its own span of the soundtrack
    return captureVideo(request);
}

int renderStills(const Options& options)
{
    applySizeAndFsaa(options);
    const std::string dir = options.values.at("--out");
    struct stat info;
    if(stat(dir.c_str(), &info) != 0 && mkdir(dir.c_str(), 0777) != 0)
        exitWith(2, "cannot make the directory " + dir + ": " + std::strerror(errno));
    if(stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) exitWith(2, "--out " + dir + " is not a directory");
    checkOutputPath(dir + "/loading.png");
    for(const SceneStill& still : sceneStills) checkOutputPath(dir + "/" + still.file);
    startRendering(Soundtrack::notNeeded);
    // a set: every picture is finished under its temporary name before any takes its own
    OutputSet pictures;
    Progress progress("stills", 1 + sceneCount);
    settings.loadingProgress = 0.5f;
    showLoadingScreen();
    addPicture(dir + "/loading.png", pictures);
    progress.update(1);
    int done = 1;
    for(const SceneStill& still : sceneStills)
    {
        audioTime = still.seconds;
        drawFrame();
        addPicture(dir + "/" + still.file, pictures);
        progress.update(++done);
    }
    progress.finish();
    commit(pictures);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if(options.command == "loading") return renderLoading(options);
    if(options.command == "frame") return renderFrame(options);
    if(options.command == "video") return renderVideo(options);
    if(options.command == "stills") return renderStills(options);
    return renderMusicFile(options);
}
