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
#include <vector>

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
    // Adding 1e-6 before the floor makes up for binary rounding: 1.005 * 1000 comes out as
    // 1004.9999999999999, which would otherwise be floored to 1.004. A true fraction of a
    // millisecond is still dropped, so 2.0007 gives 2.
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::floor(seconds * 1000 + 1e-6) / 1000);
    return text;
}

// The usage text, with the demo's length, the scene list and the stills taken from the core.
std::string usage()
{
    const std::string end = std::to_string(int(demoLength));
    std::string sceneNames = "0 all scenes (default)", stillNames;
    // Scenes count from 1 here because 0 stands for all of them, while sceneStills is indexed from
    // 0; hence scene - 1 below.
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
           "                            [--sound aac|flac | --segment] --out FILE\n"
           "       vantrel-render join [--from T0] [--to T1] [--sound aac|flac] --out FILE SEGMENT...\n"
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
           "  --sound S    aac: H.264 and AAC-LC at 384 kbit/s in MP4 with +faststart (default), as a video site\n"
           "               takes it; flac: H.264 and FLAC in Matroska, the soundtrack bit for bit. Both BT.709,\n"
           "               tagged; the AAC's priming and end padding are cut by the MP4's edit list.\n"
           "  --segment    a piece of a capture that join puts together: the frames k/F of the demo that lie in the\n"
           "               span, lossless (FFV1 in Matroska), without sound. Segments render anywhere, at once;\n"
           "               join checks that they hold every frame of its span once, encodes them once and adds\n"
           "               the soundtrack once: the file a single run of that span makes (from a frame), byte for\n"
           "               byte.\n"
           "               scripts/capture-farm.sh runs them over several cores or machines.\n"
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
           "For a video site: video --out FILE.mp4 (1920x1080 at 60 fps, 25 taps, AAC 384 kbit/s), or --size "
           "3840x2160.\n"
           "Without a GPU (Mesa's llvmpipe on 15 cores) a minute of the demo takes about 40 minutes to capture at\n"
           "1920x1080 and about 2 h 20 min at 3840x2160: segments on several machines share that.\n"
           "Exit codes: 0 done; 2 a bad argument or input, found before any work; 1 a failure while working.\n";
}

// Ends the process from wherever it is called. std::exit does not unwind the stack, so destructors
// of locals in the calling functions do not run: cleanup needed on this path cannot rest on them.
[[noreturn]] void exitWith(int code, const std::string& message)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message.c_str());
    std::exit(code);
}

// For mistakes in the command line, with exit code 2. Callers test their input with it before
// rendering starts, and because it does not return, the code after a check may take the value as
// good.
[[noreturn]] void badArguments(const std::string& message)
{
    exitWith(2, message + " (see vantrel-render --help)");
}

// Called before startRendering or the music build, so that an unusable output name costs no render
// time. The message goes out without the hint to --help, since the form of the command line was
// right.
void checkOutputPath(const std::string& path)
{
    const std::string problem = outputPathProblem(path);
    if(!problem.empty()) exitWith(2, problem);
}

// The parsed command line, values still as text: the command functions convert and range-check
// them. Keys keep their leading dashes ("--out").
struct Options {
    std::string command;
    std::map<std::string, std::string> values; // option name -> value ("" for flags)
    std::vector<std::string> inputs;           // join's segment files
    // Ask this before values.at(), which throws for an absent key. Only --out can be read without
    // asking, because parseOptions refuses a command line that lacks it.
    bool has(const char* name) const { return values.count(name) != 0; }
};

// Splits the command line by the table below, which alone decides what options a command takes and
// whether a value follows. It checks form only (known, not repeated, value present); the meaning
// of the values is left to the command functions. A new option needs its entry here as well as the
// code that reads it.
Options parseOptions(int argc, char** argv)
{
    // clang-format off
    const std::map<std::string, std::map<std::string, bool>> accepted = {
        // command -> option -> takes a value
        {"loading", {{"--progress", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"frame", {{"--time", true}, {"--scene", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"music", {{"--side", true}, {"--mute", false}, {"--from", true}, {"--to", true}, {"--out", true}}},
        {"video", {{"--from", true}, {"--to", true}, {"--fps", true}, {"--size", true}, {"--fsaa", true},
                   {"--scene", true}, {"--mute", false}, {"--sound", true}, {"--segment", false}, {"--out", true}}},
        {"join", {{"--from", true}, {"--to", true}, {"--sound", true}, {"--out", true}}},
        {"stills", {{"--size", true}, {"--fsaa", true}, {"--out", true}}},
    };
    // clang-format on
    if(argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    {
        // Help is recognised only as the first argument. It goes to stdout with code 0, whereas
        // errors go to stderr.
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
        // rfind with position 0 matches only at the start, so this tests whether the word begins
        // with "--". For join, words that do not are segment files and may stand between options;
        // for the other commands a stray word falls through and is refused as an unknown option.
        if(options.command == "join" && name.rfind("--", 0) != 0)
        {
            options.inputs.push_back(name);
            continue;
        }
        if(!known.count(name)) badArguments("unknown option " + name + " for " + options.command);
        if(options.has(name.c_str())) badArguments("option " + name + " given twice");
        // The name of another option of the same command does not count as a value: "video --out
        // --mute" is reported as --out lacking one, instead of writing to a file named --mute.
        // Other words pass, so "--from -5" gets as far as parseSpan, which refuses it.
        if(known.at(name) && (i + 1 >= argc || known.count(argv[i + 1])))
            badArguments("option " + name + " needs a value");
        options.values[name] = known.at(name) ? argv[++i] : "";
    }
    if(!options.has("--out")) badArguments("--out is required");
    return options;
}

// Writes straight into the global settings, from which startRendering takes the picture size, so
// it must run first. An option not given leaves its setting as it was, and after a bad size the
// taps are not looked at: one problem is reported at a time.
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
    // The size must be final by now, because the buffer and the context are both made from it. The
    // soundtrack choice is stored before buildEverything, which takes no argument and so can learn
    // of it only through the global.
    allocatePicture(settings.width, settings.height);
    startHeadlessContext(settings.width, settings.height);
    buildSoundtrack = soundtrack;
    buildEverything();
}

// The picture drawn last, as an output of `outputs`.
void addPicture(const std::string& path, OutputSet& outputs)
{
    // writePng is given no pixels, so the drawn picture has to be fetched first, and before the
    // next one is drawn.
    readPicture();
    const std::string problem = writePng(path, outputs);
    if(!problem.empty()) exitWith(1, problem);
}

// The step at which finished files take their names. It is kept apart from addPicture so that
// renderStills can add many pictures and commit once; a failure is one of working, hence code 1.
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

// The arguments and the output path are checked before startRendering, so mistakes there end with
// code 2 at once. The bar's position reaches showLoadingScreen through settings.loadingProgress,
// which is therefore set just before the call.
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

// Without --scene this selects 0, all scenes. It must come before liesPastTheDemo and demoTimes,
// whose answers depend on the selection held in settings.
void applyScene(const Options& options)
{
    int scene = 0;
    if(options.has("--scene") &&
       (!parseWholeNumber(options.values.at("--scene"), scene) || scene < 0 || scene > sceneCount))
        badArguments("--scene must be 0 (all scenes) or 1 to " + std::to_string(sceneCount));
    chooseFromList(sceneList, scene);
}

// Judges a time by the current scene selection, through the timeline itself instead of a
// comparison with demoEnd, because whether the end still counts depends on that selection.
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

// The scene is applied before the time is judged, since the same time can be valid with one
// selection and past the end with another. Negative times are turned away first, so the timeline
// is asked only about times from 0.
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
    // drawFrame has no parameter for the moment to draw; it is handed over in this global.
    audioTime = time;
    drawFrame();
    savePicture(options.values.at("--out"));
    return 0;
}

// The callback given to renderMusic receives two ints and no context, so it finds the progress bar
// here. It points to a local of renderMusicWithProgress and is valid only while that function
// runs.
Progress* musicProgress;

// The second argument goes unused: the bar got its total when renderMusicWithProgress made it.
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
    // Rounded outwards, so that frames only partly inside the span are kept, and cut at
    // totalFrames. If the rate were 1000, a span of 0.0015 to 0.0042 s would give first = 1 and
    // end = 5, frames 1 to 4.
    const FrameSpan span = {int32_t(std::floor(from * sampleRate)),
                            int32_t(std::min<double>(std::ceil(to * sampleRate), totalFrames))};
    // The end is rounded up to a whole block and the start down, so blocks touched only in part
    // count too. With blocks of 100 frames, 150 to before 350 gives 449 / 100 - 150 / 100 = 4 - 1
    // = 3: blocks 1, 2 and 3.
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
    // The caller fills `from` and `to` with its defaults beforehand; only options that are given
    // overwrite them.
    if(options.has("--from") && (!parsePlainNumber(options.values.at("--from"), from) || from < 0))
        badArguments("--from must be a number of seconds from 0");
    if(options.has("--to") && !parsePlainNumber(options.values.at("--to"), to))
        badArguments("--to must be a number of seconds");
    // Tested on the final pair, so a single option is checked against the other's default: with a
    // limit of 100 and no --to, "--from 100" is refused as an empty span. An end equal to the
    // limit is allowed.
    if(to > limit || to <= from)
        badArguments("the span must lie within 0 to " + secondsText(limit) + " seconds, --from before --to");
}

int renderMusicFile(const Options& options)
{
    int side = 512;
    if(options.has("--side"))
    {
        // Text that is no whole number and a number that is no listed side both end as noSelection
        // and share one message. The choice is made before the buffer's length is worked out below
        // from the block settings.
        const int selection =
            parseWholeNumber(options.values.at("--side"), side) ? soundBufferSelection(side) : noSelection;
        if(selection == noSelection) badArguments("--side must be 128, 256, 512 or 1024");
        chooseFromList(soundBufferList, selection);
    }
    // toggleMute flips the setting instead of setting it, so it is called once at most; a second
    // call would undo the first.
    if(options.has("--mute")) toggleMute();
    // the whole rendered buffer by default, which reaches past the song's end by up to one block
    const double bufferSeconds = double(musicBlockCount()) * settings.blockFrames / sampleRate;
    double from = 0, to = bufferSeconds;
    parseSpan(options, from, to, bufferSeconds);
    const std::string out = options.values.at("--out");
    checkOutputPath(out);
    // The loading screen of this command is seen by no one: drawn at each step of the render at the default picture
    // size and taps, it cost a sixth of the render's CPU time on a software renderer.
    settings.width = settings.height = 1;
    settings.fsaa = 1;
    // This command goes round startRendering: it reads back no picture, so it allocates none, and
    // it builds with buildForMusic in place of buildEverything.
    startHeadlessContext(settings.width, settings.height);
    buildForMusic();
    const FrameSpan span = renderMusicWithProgress(from, to);
    // The buffer holds two samples per stereo frame, so frame 1000 starts at sample 2000. The cast
    // comes before the multiplication so that the product is formed in size_t, not in 32 bits.
    const std::string problem =
        writeWav(out, sampleBuffer + size_t(span.first) * 2, uint32_t(span.end - span.first), uint32_t(sampleRate));
    if(!problem.empty()) exitWith(1, problem);
    return 0;
}

// Without --sound the request keeps the default of VideoRequest, AAC. The last line needs to tell
// only two names apart because others have been refused above it.
void parseSound(const Options& options, VideoRequest& request)
{
    if(!options.has("--sound")) return;
    const std::string& sound = options.values.at("--sound");
    if(sound != "aac" && sound != "flac") badArguments("--sound must be aac or flac");
    request.sound = sound == "flac" ? SoundCodec::flac : SoundCodec::aac;
}

// The frames of `request` must exist, and the last one lie within the demo.
void checkFrames(const VideoRequest& request)
{
    // Call this once fps, span and `segment` are final, because the count depends on them. At 60
    // fps a span of 10.001 to 10.010 s holds one frame as a plain video, at 10.001, but none as a
    // segment, whose grid has frames at 10 and about 10.017 s. Times rise with the frame number,
    // so testing the last frame is enough.
    const int frames = videoFrameCount(request);
    if(frames < 1) badArguments("the span is too short for one frame");
    if(liesPastTheDemo(videoFrameTime(request, frames - 1)))
        badArguments("the last frame lies past the end of the demo: frames must be " + demoTimes());
}

// A missing program is a fault of the machine and not of the arguments, so the code is 1 even
// though no work has begun.
void checkCaptureTools()
{
    const std::string missing = missingCaptureTool();
    if(!missing.empty())
        exitWith(1, missing + " is not on PATH; install ffmpeg (apt-get install ffmpeg) to capture video");
}

// Fills the request, checks it, and then brings about what captureVideo asks for: programs built,
// picture allocated and, unless this is a segment, the music of the span rendered. captureVideo's
// result becomes the exit code.
int renderVideo(const Options& options)
{
    VideoRequest request = {0.0, settings.demoEnd, 60.0, options.values.at("--out")};
    parseSpan(options, request.from, request.to, settings.demoEnd);
    if(options.has("--fps") &&
       (!parsePlainNumber(options.values.at("--fps"), request.fps) || request.fps < 1 || request.fps > 240))
        badArguments("--fps must be a number from 1 to 240");
    parseSound(options, request);
    request.segment = options.has("--segment");
    if(request.segment && options.has("--sound")) badArguments("a segment has no sound: join adds it");
    // The scene and `segment` must both be set before checkFrames, which counts frames by the one
    // and judges the last of them by the other.
    applyScene(options);
    checkFrames(request);
    if(options.has("--mute")) toggleMute();
    applySizeAndFsaa(options);
    // Looks at the settings and not at --size, so it holds for the default size too. Segments have
    // to meet it as well.
    if(settings.width % 2 || settings.height % 2) badArguments("a video needs an even width and height");
    checkOutputPath(request.out);
    checkCaptureTools();
    startRendering(request.segment ? Soundtrack::notNeeded : Soundtrack::needed);
    // a video needs only its own span of the soundtrack
    if(!request.segment) renderMusicWithProgress(request.from, request.to);
    return captureVideo(request);
}

// Frames first to end - 1 of the grid as the text of a message.
std::string framesText(int first, int end, double fps)
{
    // `end` is exclusive but the message names the last frame: 60 and 120 at 60 fps give "frames
    // 60 to 119 (1 s to before 2 s)".
    return "frames " + std::to_string(first) + " to " + std::to_string(end - 1) + " (" + secondsText(first / fps) +
           " s to before " + secondsText(end / fps) + " s)";
}

// Takes the drawing the segments record (all must share it): picture size, taps, scene, mute; returns the fps.
double applyDrawing(const std::vector<Segment>& segments)
{
    // The drawings are compared as text with the first segment's, so one difference in any field
    // is enough to refuse the set. The list must not be empty; joinCapture sees to that.
    for(const Segment& segment : segments)
        if(segment.drawing != segments[0].drawing)
            badArguments(segment.path + " was drawn otherwise than " + segments[0].path + " (" + segment.drawing +
                         " against " + segments[0].drawing + ": fps, size, taps, scene, mute)");
    double fps;
    char size[32];
    int fsaa, scene, mute;
    // The width of 31 leaves room in `size` for the terminating zero, and a result other than 5
    // means that a field was missing or malformed. The size then goes through the same parser as
    // --size.
    if(std::sscanf(segments[0].drawing.c_str(), "%lf %31s %d %d %d", &fps, size, &fsaa, &scene, &mute) != 5 ||
       !parsePictureSize(size, settings.width, settings.height).empty() || scene < 0 || scene > sceneCount)
        badArguments(segments[0].path + " records a drawing this renderer does not know: " + segments[0].drawing);
    settings.fsaa = fsaa;
    chooseFromList(sceneList, scene);
    // Flipped only when the segments differ from the current setting, since toggleMute cannot be
    // told which state to reach.
    if(mute != settings.mute) toggleMute();
    return fps;
}

// Reads the segments, takes over their drawing, proves that together they hold the span's frames
// once each, and only then renders the soundtrack and encodes. A gap, an overlap or an unreadable
// file therefore ends the command with code 2 before the long work.
int joinCapture(const Options& options)
{
    if(options.inputs.empty()) badArguments("join needs the segment files");
    std::vector<Segment> segments(options.inputs.size());
    checkCaptureTools();
    for(size_t i = 0; i < segments.size(); ++i)
    {
        const std::string problem = readSegment(options.inputs[i], segments[i]);
        if(!problem.empty()) exitWith(2, problem);
    }
    VideoRequest request = {0.0, 0.0, applyDrawing(segments), options.values.at("--out")};
    // `to` starts as 0 above because the demo's end may be read only after applyDrawing has chosen
    // the scene; inside the braces it would be evaluated before that call.
    request.to = settings.demoEnd;
    parseSpan(options, request.from, request.to, settings.demoEnd);
    parseSound(options, request);
    request.segment = true; // the frames of the grid, as the segments hold them
    checkFrames(request);
    // every frame of the span exactly once, in order
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.first < b.first; });
    // Grid frames, with `end` exclusive: a span of 1 to 2 s at 60 fps gives first = 60 and end =
    // 120.
    const int first = firstGridFrame(request), end = first + videoFrameCount(request);
    // The first frame not yet accounted for. Since the segments are sorted by their first frame,
    // each has to begin exactly here, and then moves it on to its own end.
    int next = first;
    const Segment* previous = nullptr;
    for(const Segment& segment : segments)
    {
        // Starting too early means frames held twice, or, for the first segment, frames before the
        // span. With next = 90, a segment of frames 80 to 119 is refused for frames 80 to 89. A
        // file named twice on the command line is caught here too.
        if(segment.first < next)
            badArguments(framesText(segment.first, std::min(next, segment.first + segment.count), request.fps) +
                         (previous ? " are in both " + previous->path + " and " : " lie before the span, in ") +
                         segment.path);
        if(segment.first > next)
            badArguments(framesText(next, std::min(segment.first, end), request.fps) + " are in no segment");
        if(segment.first + segment.count > end)
            badArguments(framesText(std::max(end, segment.first), segment.first + segment.count, request.fps) +
                         " of " + segment.path + " lie past the span's end");
        next = segment.first + segment.count;
        previous = &segment;
    }
    // The loop sees gaps only in front of a segment; this finds the one after the last. With next
    // = 110 and end = 120, frames 110 to 119 are missing.
    if(next < end) badArguments(framesText(next, end, request.fps) + " are in no segment");
    checkOutputPath(request.out);
    // encoded as a capture of the same frames: one that starts at the first of them
    request.segment = false;
    // With `segment` off, frames lie at from + i / fps, so `from` has to move onto the grid for
    // them to match the segments. At 60 fps, "--from 0.01" has grid frame 1 as its first, and
    // `from` becomes 1/60 s; the soundtrack's span then starts there as well.
    request.from = first / request.fps;
    startRendering(Soundtrack::needed);
    renderMusicWithProgress(request.from, request.to);
    return joinSegments(request, segments);
}

int renderStills(const Options& options)
{
    applySizeAndFsaa(options);
    const std::string dir = options.values.at("--out");
    struct stat info;
    // Nothing is made if the name already exists, whatever it is. The mode 0777 is narrowed by the
    // process's umask.
    if(stat(dir.c_str(), &info) != 0 && mkdir(dir.c_str(), 0777) != 0)
        exitWith(2, "cannot make the directory " + dir + ": " + std::strerror(errno));
    // Asked again because `info` was not filled in if the directory has just been made. This also
    // refuses an existing name that is no directory; stat follows symbolic links, so a link to a
    // directory will do.
    if(stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) exitWith(2, "--out " + dir + " is not a directory");
    // All the names are tested before rendering, so one that cannot be written stops the command
    // before the first picture is drawn.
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
        // Added before the next drawFrame replaces the picture. If this fails the process ends
        // without reaching the commit, so none of the set has taken its name.
        addPicture(dir + "/" + still.file, pictures);
        progress.update(++done);
    }
    progress.finish();
    commit(pictures);
    return 0;
}

} // namespace

// The exit code is the command function's result, but many failures leave through exitWith deeper
// down and do not return here.
int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if(options.command == "loading") return renderLoading(options);
    if(options.command == "frame") return renderFrame(options);
    if(options.command == "video") return renderVideo(options);
    if(options.command == "join") return joinCapture(options);
    if(options.command == "stills") return renderStills(options);
    // parseOptions has refused unknown commands, so what is left is "music". A command added to
    // its table needs a line above, or it would end up here.
    return renderMusicFile(options);
}
