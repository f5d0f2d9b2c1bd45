// Video capture through ffmpeg, checked with ffprobe before the file takes its name.
#include "render/capture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/output_file.h"
#include "core/frame.h"
#include "core/music.h"
#include "core/settings.h"
#include "platform/headless/headless.h"
#include "render/progress.h"

extern char** environ;

namespace {

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    for(size_t start = 0; start <= dirs.size();)
    {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if(!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts `arguments` with `input` and `output` (when not -1) as its standard input and output, and has an
// interrupt end it, and `alongside` (a child started before) with it. Signals wait while it starts, so that no
// interrupt can come between the start and that. Returns -1 with errno set when it cannot start.
pid_t spawn(const std::vector<std::string>& arguments, int input, int output, pid_t alongside = 0)
{
    std::vector<char*> argv;
    for(const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const sigset_t interrupts = interruptSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &interrupts, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if(input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    if(output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    pid_t child;
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if(spawned == 0) endChildOnInterrupt(child, alongside);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = spawned;
    return spawned == 0 ? child : -1;
}

// Waits for the child spawn started, after which an interrupt ends only `alongside` (the one spawn was given);
// true when it exited with code 0.
bool succeeded(pid_t child, pid_t alongside = 0)
{
    int status = 0;
    while(waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    endChildOnInterrupt(alongside);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while(size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if(written < 0 && errno == EINTR) continue;
        if(written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool writeAudioSpan(OutputFile& file, double from, double to)
{
    const long first = std::lround(from * sampleRate),
               last = std::min<long>(std::lround(to * sampleRate), totalFrames);
    const size_t frames = last > first ? size_t(last - first) : 0;
    return file.write(sampleBuffer + size_t(first) * 2, frames * 4);
}

// What ffprobe says with `arguments` and then the file; false when it fails.
bool probe(std::vector<std::string> arguments, const std::string& path, std::string& report)
{
    int pipeEnds[2];
    if(pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    arguments.insert(arguments.begin(), {"ffprobe", "-v", "error"});
    arguments.push_back("file:" + path);
    const pid_t ffprobe = spawn(arguments, -1, pipeEnds[1]);
    close(pipeEnds[1]);
    char buffer[256];
    for(ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
    {
        if(got > 0)
            report.append(buffer, size_t(got));
        else if(errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    return ffprobe >= 0 && succeeded(ffprobe);
}

// Whether the file ffmpeg finished is whole: ffmpeg 5.1 exits with 0 even when it could not write the index at
// the end. Reading every packet finds a file without its index as well as one cut short.
bool isCompleteVideo(const std::string& path, int frames, bool withSound)
{
    std::string report;
    if(!probe({"-count_packets", "-show_entries", "stream=codec_type,nb_read_packets", "-of", "csv=p=0"}, path,
              report))
        return false;
    const bool sound = report.find("audio,") != std::string::npos && report.find("audio,0\n") == std::string::npos;
    return report.find("video," + std::to_string(frames) + "\n") != std::string::npos && sound == withSound;
}

std::string sizeText()
{
    return std::to_string(settings.width) + "x" + std::to_string(settings.height);
}

std::string fpsText(double fps)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", fps);
    return text;
}

// ffmpeg reading the frames as the renderer reads them from GL, from its standard input.
std::vector<std::string> rawFramesInput(double fps)
{
    // clang-format off
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", sizeText(), "-r", fpsText(fps), "-i", "pipe:0"};
    // clang-format on
}

// The encode of a capture as a video site takes it: H.264 in BT.709 (converted so and tagged), the soundtrack's
// span from the raw samples at `soundPath`. "file:" keeps a name with a colon from being taken for a protocol.
std::vector<std::string> captureEncoder(const VideoRequest& request, const std::string& soundPath,
                                        const std::string& outPath)
{
    std::vector<std::string> arguments = rawFramesInput(request.fps);
    // clang-format off
    arguments.insert(arguments.end(), {
        "-f", "s16le", "-ar", std::to_string(sampleRate), "-ac", "2", "-i", "file:" + soundPath,
        "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
        "-c:v", "libx264", "-preset", "medium", "-crf", "18",
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
    if(request.sound == SoundCodec::aac)
        arguments.insert(arguments.end(), {"-c:a", "aac", "-b:a", "384k", "-movflags", "+faststart", "-f", "mp4"});
    else
        arguments.insert(arguments.end(), {"-c:a", "flac", "-f", "matroska"});
    // clang-format on
    arguments.push_back("file:" + outPath);
    return arguments;
}

// A segment: the frames lossless (FFV1 keeps RGB as it is), in slices that decode on several cores.
std::vector<std::string> segmentEncoder(const VideoRequest& request, const std::string& outPath)
{
    std::vector<std::string> arguments = rawFramesInput(request.fps);
    const std::string tag = std::to_string(firstGridFrame(request)) + " " + std::to_string(videoFrameCount(request)) +
                            " " + segmentDrawing(request.fps);
    arguments.insert(arguments.end(), {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-pix_fmt", "bgr0", "-metadata",
                                       "vantrel_segment=" + tag, "-f", "matroska", "file:" + outPath});
    return arguments;
}

int failCapture(const std::string& message)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message.c_str());
    return 1;
}

} // namespace

int firstGridFrame(const VideoRequest& request)
{
    return int(std::ceil(request.from * request.fps - 1e-9));
}

int videoFrameCount(const VideoRequest& request)
{
    if(request.segment) return int(std::ceil(request.to * request.fps - 1e-9)) - firstGridFrame(request);
    return int(std::ceil((request.to - request.from) * request.fps - 1e-9));
}

// Counted in frames from 0, so that a capture from a frame's time and the segments holding its frames draw at the
// very same times.
double videoFrameTime(const VideoRequest& request, int frame)
{
    return ((request.segment ? firstGridFrame(request) : request.from * request.fps) + frame) / request.fps;
}

std::string segmentDrawing(double fps)
{
    return fpsText(fps) + " " + sizeText() + " " + std::to_string(settings.fsaa) + " " +
           std::to_string(settings.sceneIndex) + " " + std::to_string(settings.mute);
}

std::string readSegment(const std::string& path, Segment& segment)
{
    const std::string notOne = path + " is not a segment of vantrel-render video --segment";
    std::string report;
    if(!probe({"-count_packets", "-show_entries", "stream=codec_name,nb_read_packets:format_tags=vantrel_segment",
               "-of", "default=nw=1"},
              path, report))
        return notOne + " (ffprobe cannot read it)";
    const size_t tag = report.find("TAG:VANTREL_SEGMENT=");
    if(report.find("codec_name=ffv1\n") == std::string::npos || tag == std::string::npos) return notOne;
    const size_t packets = report.find("nb_read_packets=");
    const int found = packets == std::string::npos ? -1 : std::atoi(report.c_str() + packets + 16);
    const std::string value = report.substr(tag + 20, report.find('\n', tag) - tag - 20);
    int consumed = 0;
    if(std::sscanf(value.c_str(), "%d %d %n", &segment.first, &segment.count, &consumed) != 2 || consumed == 0 ||
       segment.first < 0 || segment.count < 1)
        return notOne + " (its tag is damaged)";
    segment.path = path;
    segment.drawing = value.substr(size_t(consumed));
    if(found != segment.count)
        return path + " is cut short: it holds " + std::to_string(std::max(found, 0)) + " of its " +
               std::to_string(segment.count) + " frames";
    return "";
}

std::string missingCaptureTool()
{
    for(const char* program : {"ffmpeg", "ffprobe"})
        if(!onPath(program)) return program;
    return "";
}

namespace {

// An encoder ffmpeg started on frames from a pipe, writing request.out's temporary file, with the soundtrack's
// span beside it (never committed: it goes when the capture ends however it ends).
class Encoder {
public:
    explicit Encoder(const VideoRequest& request) : request_(request), video_(request.out), sound_(request.out) {}

    // "" once ffmpeg runs, or why it does not.
    std::string start()
    {
        if(!video_.ok()) return video_.error();
        if(!request_.segment && (!sound_.ok() || !writeAudioSpan(sound_, request_.from, request_.to)))
            return sound_.error();
        int pipeEnds[2];
        if(pipe2(pipeEnds, O_CLOEXEC) != 0)
            return std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        const std::vector<std::string> arguments =
            request_.segment ? segmentEncoder(request_, video_.temporaryPath())
                             : captureEncoder(request_, sound_.temporaryPath(), video_.temporaryPath());
        ffmpeg_ = spawn(arguments, pipeEnds[0], -1);
        close(pipeEnds[0]);
        frames_ = pipeEnds[1];
        if(ffmpeg_ < 0)
            return std::string("cannot run ffmpeg (") + std::strerror(errno) +
                   "): install it (apt-get install ffmpeg) or put it on PATH";
        std::signal(SIGPIPE, SIG_IGN); // a dying ffmpeg shows up as a failed write
        return "";
    }
    int frames() const { return frames_; } // the pipe's end to write raw frames to
    pid_t ffmpeg() const { return ffmpeg_; }

    // Ends the frames, waits for ffmpeg and, when the file is whole, gives it its name; the exit code.
    int finish(bool framesComplete)
    {
        close(frames_);
        if(!succeeded(ffmpeg_) || !framesComplete ||
           !isCompleteVideo(video_.temporaryPath(), videoFrameCount(request_), !request_.segment))
            return failCapture("ffmpeg did not finish the video (see its messages above; a full disk is a common "
                               "cause); " +
                               request_.out + " was not written");
        if(!video_.commit()) return failCapture(video_.error());
        return 0;
    }

private:
    const VideoRequest& request_;
    OutputFile video_, sound_;
    pid_t ffmpeg_ = -1;
    int frames_ = -1;
};

} // namespace

int captureVideo(const VideoRequest& request)
{
    Encoder encoder(request);
    const std::string problem = encoder.start();
    if(!problem.empty()) return failCapture(problem);
    const int frames = videoFrameCount(request);
    Progress progress(request.segment ? "segment" : "video", frames);
    bool piped = true;
    for(int i = 0; i < frames && piped; ++i)
    {
        audioTime = videoFrameTime(request, i);
        drawFrame();
        piped = writeAll(encoder.frames(), readPicture(), size_t(settings.width) * settings.height * 3);
        progress.update(i + 1);
    }
    progress.finish();
    return encoder.finish(piped);
}

int joinSegments(const VideoRequest& request, const std::vector<Segment>& segments)
{
    Encoder encoder(request);
    const std::string problem = encoder.start();
    if(!problem.empty()) return failCapture(problem);
    // Each segment decoded in turn into the encoder's pipe, as the frames a single run would write there; an
    // interrupt ends the decoder and the encoder.
    Progress progress("join", videoFrameCount(request));
    bool decoded = true;
    int done = 0;
    for(const Segment& segment : segments)
    {
        const pid_t ffmpeg = spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i",
                                    "file:" + segment.path, "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                                   -1, encoder.frames(), encoder.ffmpeg());
        decoded = ffmpeg >= 0 && succeeded(ffmpeg, encoder.ffmpeg());
        if(!decoded)
        {
            std::fprintf(stderr, "vantrel-render: ffmpeg could not decode %s\n", segment.path.c_str());
            break;
        }
        progress.update(done += segment.count);
    }
    progress.finish();
    return encoder.finish(decoded);
}
