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
// interrupt end it. Signals wait while it starts, so that no interrupt can come between the start and that.
// Returns -1 with errno set when it cannot start.
pid_t spawn(const std::vector<std::string>& arguments, int input, int output)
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
    if(spawned == 0) endChildOnInterrupt(child);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = spawned;
    return spawned == 0 ? child : -1;
}

// Waits for the child spawn started; true when it exited with code 0.
bool succeeded(pid_t child)
{
    int status = 0;
    while(waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    endChildOnInterrupt(0);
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

// Whether the MP4 ffmpeg finished is whole: ffmpeg 5.1 exits with 0 even when it could not write the index at
// the end. Reading every packet finds a file without its index as well as one cut short.
bool isCompleteVideo(const std::string& path, int frames)
{
    int pipeEnds[2];
    if(pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    const pid_t ffprobe = spawn({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                 "stream=codec_type,nb_read_packets", "-of", "csv=p=0", "file:" + path},
                                -1, pipeEnds[1]);
    close(pipeEnds[1]);
    std::string report;
    char buffer[256];
    for(ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
    {
        if(got > 0)
            report.append(buffer, size_t(got));
        else if(errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    if(ffprobe < 0 || !succeeded(ffprobe)) return false;
    return report.find("video," + std::to_string(frames) + "\n") != std::string::npos &&
           report.find("audio,") != std::string::npos && report.find("audio,0\n") == std::string::npos;
}

int failCapture(const std::string& message)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message.c_str());
    return 1;
}

} // namespace

int videoFrameCount(const VideoRequest& request)
{
    return int(std::ceil((request.to - request.from) * request.fps - 1e-9));
}

double videoFrameTime(const VideoRequest& request, int frame)
{
    return request.from + frame / request.fps;
}

std::string missingCaptureTool()
{
    for(const char* program : {"ffmpeg", "ffprobe"})
        if(!onPath(program)) return program;
    return "";
}

int captureVideo(const VideoRequest& request)
{
    // ffmpeg writes the video into `video`'s temporary file; `audio` is the soundtrack's span for ffmpeg to read,
    // never committed, so it goes when the capture ends however it ends.
    OutputFile video(request.out), audio(request.out);
    if(!video.ok()) return failCapture(video.error());
    if(!audio.ok() || !writeAudioSpan(audio, request.from, request.to)) return failCapture(audio.error());

    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    char fps[32];
    std::snprintf(fps, sizeof fps, "%g", request.fps);
    int pipeEnds[2];
    if(pipe2(pipeEnds, O_CLOEXEC) != 0)
        return failCapture(std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno));
    // "file:" keeps a name with a colon from being taken for a protocol
    // clang-format off
    const pid_t ffmpeg = spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", fps, "-i", "pipe:0",
                                "-f", "s16le", "-ar", std::to_string(sampleRate), "-ac", "2",
                                "-i", "file:" + audio.temporaryPath(),
                                "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                                "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4",
                                "file:" + video.temporaryPath()},
                               pipeEnds[0], -1);
    // clang-format on
    if(ffmpeg < 0)
        return failCapture(std::string("cannot run ffmpeg (") + std::strerror(errno) +
                           "): install it (apt-get install ffmpeg) or put it on PATH");
    close(pipeEnds[0]);
    std::signal(SIGPIPE, SIG_IGN); // a dying ffmpeg shows up as a failed write

    const int frames = videoFrameCount(request);
    Progress progress("video", frames);
    bool piped = true;
    for(int i = 0; i < frames && piped; ++i)
    {
        audioTime = videoFrameTime(request, i);
        drawFrame();
        piped = writeAll(pipeEnds[1], readPicture(), size_t(settings.width) * settings.height * 3);
        progress.update(i + 1);
    }
    progress.finish();
    close(pipeEnds[1]);
    if(!succeeded(ffmpeg) || !piped || !isCompleteVideo(video.temporaryPath(), frames))
        return failCapture("ffmpeg did not finish the video (see its messages above; a full disk is a common "
                           "cause); " +
                           request.out + " was not written");
    if(!video.commit()) return failCapture(video.error());
    return 0;
}
