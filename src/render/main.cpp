// vantrel-render: the demo's own host code run offscreen, for stills, captures and the soundtrack.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/build.h"
#include "core/frame.h"
#include "core/music.h"
#include "core/settings.h"
#include "platform/headless/headless.h"
#include "render/capture.h"
#include "render/progress.h"

namespace {

const char usage[] =
    "usage: vantrel-render loading --progress P [--size WxH] [--fsaa N] --out FILE.png\n"
    "       vantrel-render frame --time T [--scene N] [--size WxH] [--fsaa N] --out FILE.png\n"
    "       vantrel-render music [--side S] [--mute] [--from T0] [--to T1] --out FILE.wav\n"
    "       vantrel-render video [--from T0] [--to T1] [--fps F] [--size WxH] [--fsaa N] [--scene N] [--mute]\n"
    "                            --out FILE.mp4\n"
    "       vantrel-render stills [--size WxH] [--fsaa N] --out DIR\n"
    "  --size WxH   picture size in pixels, 1..8192 each (default 1920x1080)\n"
    "  --fsaa N     post-pass taps, a perfect square 1..100 (default 25)\n"
    "  --progress P loading bar, 0..1\n"
    "  --time T     audio time in seconds, 0..157\n"
    "  --scene N    0 all scenes (default), 1 Graffiti, 2 Transparent Blocks, 3 Voronoi Canyon, 4 Blood Cells\n"
    "  --side S     sound render target side: 128, 256, 512 (default) or 1024\n"
    "  --mute       render the soundtrack as silence\n"
    "  --from, --to the span of a video in seconds (default 0 to 157), or of a soundtrack (default all of it)\n"
    "  --fps F      video frames per second (default 60)\n"
    "stills writes loading.png (the bar half full) and one picture per scene at a moment typical of it:\n"
    "graffiti.png at 30 s (the solid letters), blocks.png at 60 s, canyon.png at 90 s, cells.png at 110 s.\n";

[[noreturn]] void badArguments(const std::string& message)
{
    std::fprintf(stderr, "vantrel-render: %s (see vantrel-render --help)\n", message.c_str());
    std::exit(2);
}

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool parseWhole(const std::string& text, int& value)
{
    double number;
    if(!parseNumber(text, number) || number != std::floor(number) || std::fabs(number) > 1e9) return false;
    value = int(number);
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// The output must be creatable: an existing, writable directory and not a directory itself.
void checkOutputPath(const std::string& path)
{
    struct stat info;
    if(stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) badArguments("output " + path + " is a directory");
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if(stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(dir.c_str(), W_OK) != 0)
        badArguments("cannot write " + path + ": " + dir + " is not a writable directory");
}

struct Options {
    std::string command;
    std::map<std::string, std::string> values;   // option name -> value ("" for flags)
    bool has(const char* name) const { return values.count(name) != 0; }
};

Options parseOptions(int argc, char** argv)
{
    const std::map<std::string, std::map<std::string, bool>> accepted = {
        // command -> option -> takes a value
        {"loading", {{"--progress", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"frame", {{"--time", true}, {"--scene", true}, {"--size", true}, {"--fsaa", true}, {"--out", true}}},
        {"music", {{"--side", true}, {"--mute", false}, {"--from", true}, {"--to", true}, {"--out", true}}},
        {"video", {{"--from", true}, {"--to", true}, {"--fps", true}, {"--size", true}, {"--fsaa", true},
                   {"--scene", true}, {"--mute", false}, {"--out", true}}},
        {"stills", {{"--size", true}, {"--fsaa", true}, {"--out", true}}},
    };
    if(argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    {
        std::fputs(usage, stdout);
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
        if(known.at(name) && i + 1 >= argc) badArguments("option " + name + " needs a value");
        options.values[name] = known.at(name) ? argv[++i] : "";
    }
    if(!options.has("--out")) badArguments("--out is required");
    return options;
}

void applySizeAndFsaa(const Options& options)
{
    if(options.has("--size"))
    {
        const std::string size = options.values.at("--size");
        const size_t x = size.find('x');
        int width, height;
        if(x == std::string::npos || !parseWhole(size.substr(0, x), width) || !parseWhole(size.substr(x + 1), height) ||
           width < 1 || width > 8192 || height < 1 || height > 8192)
            badArguments("--size must be WxH with both from 1 to 8192, not " + size);
        settings.width = width;
        settings.height = height;
    }
    if(options.has("--fsaa"))
    {
        int taps;
        const int root = parseWhole(options.values.at("--fsaa"), taps) ? int(std::lround(std::sqrt(taps))) : 0;
        if(root < 1 || root > 10 || root * root != taps)
            badArguments("--fsaa must be a perfect square from 1 to 100, not " + options.values.at("--fsaa"));
        settings.fsaa = taps;
    }
}

void savePicture(const std::string& path)
{
    if(!writePng(path, settings.width, settings.height, readPicture(settings.width, settings.height)))
    {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        std::exit(2);
    }
}

int renderLoading(const Options& options)
{
    double progress;
    if(!options.has("--progress") || !parseNumber(options.values.at("--progress"), progress) || progress < 0 ||
       progress > 1)
        badArguments("--progress must be a number from 0 to 1");
    applySizeAndFsaa(options);
    checkOutputPath(options.values.at("--out"));
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    settings.loadingProgress = float(progress);
    showLoadingScreen();
    savePicture(options.values.at("--out"));
    return 0;
}

void applyScene(const Options& options)
{
    int scene = 0;
    if(options.has("--scene") && (!parseWhole(options.values.at("--scene"), scene) || scene < 0 || scene > 4))
        badArguments("--scene must be 0 (all scenes) or 1 to 4");
    chooseFromList(sceneList, scene);
}

bool lastsPastTheDemo(double time)
{
    return timelineAt(time, settings.sceneSelected, settings.sceneIndex, settings.demoEnd).scene == demoOver;
}

int renderFrame(const Options& options)
{
    double time;
    if(!options.has("--time") || !parseNumber(options.values.at("--time"), time) || time < 0)
        badArguments("--time must be a number of seconds from 0");
    applyScene(options);
    if(lastsPastTheDemo(time))
        badArguments("--time " + options.values.at("--time") + " lies past the end of the demo");
    applySizeAndFsaa(options);
    checkOutputPath(options.values.at("--out"));
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    audioTime = time;
    drawFrame();
    savePicture(options.values.at("--out"));
    return 0;
}

bool writeWav(const std::string& path, const uint16_t* words, uint32_t frames)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if(!file) return false;
    const uint32_t dataBytes = frames * 4, sampleRate = uint32_t(settings.sampleRate), byteRate = sampleRate * 4;
    auto put32 = [&](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto put16 = [&](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    std::fwrite("RIFF", 1, 4, file);
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1);          // PCM
    put16(2);          // channels
    put32(sampleRate);
    put32(byteRate);
    put16(4);          // bytes per frame
    put16(16);         // bits per sample
    std::fwrite("data", 1, 4, file);
    put32(dataBytes);
    std::fwrite(words, 4, frames, file);   // the buffer already holds little-endian words
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

Progress* musicProgress;

void reportBlock(int done, int)
{
    musicProgress->update(done);
}

struct FrameSpan {
    int32_t first, end;   // stereo frames first to end - 1 of sampleBuffer
};

// Renders the blocks that hold the span from `from` to `to` seconds and returns the span's frames.
FrameSpan renderMusicWithProgress(double from, double to)
{
    const FrameSpan span = {int32_t(std::floor(from * settings.sampleRate)),
                            int32_t(std::min<double>(std::ceil(to * settings.sampleRate), totalFrames))};
    const int32_t blocks =
        (span.end + settings.blockSamples - 1) / settings.blockSamples - span.first / settings.blockSamples;
    Progress progress("music", blocks);
    musicProgress = &progress;
    renderMusic(reportBlock, span.first, span.end);
    progress.finish();
    return span;
}

// A span of seconds from --from and --to; both optional, within 0..limit, from before to.
void parseSpan(const Options& options, double& from, double& to, double limit)
{
    if(options.has("--from") && (!parseNumber(options.values.at("--from"), from) || from < 0))
        badArguments("--from must be a number of seconds from 0");
    if(options.has("--to") && !parseNumber(options.values.at("--to"), to))
        badArguments("--to must be a number of seconds");
    if(to > limit || to <= from)
        badArguments("the span must lie within 0 to " + std::to_string(int(limit)) + " seconds, --from before --to");
}

int renderMusicFile(const Options& options)
{
    int side = 512;
    if(options.has("--side"))
    {
        if(!parseWhole(options.values.at("--side"), side) ||
           (side != 128 && side != 256 && side != 512 && side != 1024))
            badArguments("--side must be 128, 256, 512 or 1024");
        chooseFromList(soundBufferList, side == 128 ? 0 : side == 256 ? 1 : side == 512 ? 2 : 3);
    }
    if(options.has("--mute")) toggleMute();
    // the whole rendered buffer by default, which reaches past the song's end by up to one block
    const double bufferSeconds = double(musicBlockCount()) * settings.blockSamples / settings.sampleRate;
    double from = 0, to = bufferSeconds;
    parseSpan(options, from, to, bufferSeconds);
    const std::string out = options.values.at("--out");
    checkOutputPath(out);
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    const FrameSpan span = renderMusicWithProgress(from, to);
    if(!writeWav(out, sampleBuffer + size_t(span.first) * 2, uint32_t(span.end - span.first)))
    {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}

int renderVideo(const Options& options)
{
    VideoRequest request = {0.0, settings.demoEnd, 60.0, options.values.at("--out")};
    parseSpan(options, request.from, request.to, settings.demoEnd);
    if(options.has("--fps") && (!parseNumber(options.values.at("--fps"), request.fps) || request.fps <= 0 ||
                                request.fps > 240))
        badArguments("--fps must be a number above 0 and at most 240");
    applyScene(options);
    if(options.has("--mute")) toggleMute();
    applySizeAndFsaa(options);
    if(settings.width % 2 || settings.height % 2) badArguments("a video needs an even width and height");
    checkOutputPath(request.out);
    if(!ffmpegOnPath())
    {
        std::fprintf(stderr, "vantrel-render: ffmpeg is not on PATH; install it (apt-get install ffmpeg) to capture "
                             "video\n");
        return 1;
    }
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    renderMusicWithProgress(request.from, request.to);   // a video needs only its own span of the soundtrack
    return captureVideo(request);
}

int renderStills(const Options& options)
{
    applySizeAndFsaa(options);
    const std::string dir = options.values.at("--out");
    struct stat info;
    if(stat(dir.c_str(), &info) != 0) mkdir(dir.c_str(), 0777);
    if(stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(dir.c_str(), W_OK) != 0)
        badArguments("--out must be a writable directory: " + dir);
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    const struct { const char* name; double time; } stills[] = {
        {"graffiti.png", 30.0}, {"blocks.png", 60.0}, {"canyon.png", 90.0}, {"cells.png", 110.0}};
    Progress progress("stills", 5);
    settings.loadingProgress = 0.5f;
    showLoadingScreen();
    savePicture(dir + "/loading.png");
    progress.update(1);
    int done = 1;
    for(const auto& still : stills)
    {
        audioTime = still.time;
        drawFrame();
        savePicture(dir + "/" + still.name);
        progress.update(++done);
    }
    progress.finish();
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
