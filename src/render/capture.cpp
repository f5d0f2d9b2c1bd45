// Video capture through ffmpeg.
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

#include "core/frame.h"
#include "core/music.h"
#include "core/settings.h"
#include "platform/headless/headless.h"
#include "render/progress.h"

extern char** environ;

namespace {

// The file name with a prefix in the same directory, so that the final rename stays on one file system.
std::string besideOutput(const std::string& out, const std::string& suffix)
{
    const size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    return dir + "." + name + suffix;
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

bool writeAudioSpan(const std::string& path, double from, double to)
{
    const long first = std::lround(from * settings.sampleRate),
               last = std::min<long>(std::lround(to * settings.sampleRate), totalFrames);
    FILE* file = std::fopen(path.c_str(), "wb");
    if(!file) return false;
    const size_t frames = last > first ? size_t(last - first) : 0;
    const bool written = std::fwrite(sampleBuffer + size_t(first) * 2, 4, frames, file) == frames;
    return std::fclose(file) == 0 && written;
}

int failCapture(const std::string& message, const std::string& video, const std::string& audio)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message.c_str());
    std::remove(video.c_str());
    std::remove(audio.c_str());
    return 1;
}

} // namespace

bool ffmpegOnPath()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for(size_t start = 0; start <= dirs.size();)
    {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if(!dir.empty() && access((dir + "/ffmpeg").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

int captureVideo(const VideoRequest& request)
{
    const std::string video = besideOutput(request.out, ".partial.mp4");
    const std::string audio = besideOutput(request.out, ".audio.raw");
    if(!writeAudioSpan(audio, request.from, request.to))
        return failCapture("cannot write the soundtrack for ffmpeg next to " + request.out + " (disk full?)", video,
                           audio);

    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    char fps[32];
    std::snprintf(fps, sizeof fps, "%g", request.fps);
    const std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", fps, "-i", "pipe:0",
        "-f", "s16le", "-ar", std::to_string(settings.sampleRate), "-ac", "2", "-i", audio,
        "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4", video};
    std::vector<char*> argv;
    for(const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    if(pipe(pipeEnds) != 0) return failCapture("cannot make a pipe to ffmpeg", video, audio);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t ffmpeg;
    const int spawned = posix_spawnp(&ffmpeg, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if(spawned != 0)
    {
        close(pipeEnds[1]);
        return failCapture(std::string("cannot run ffmpeg (") + std::strerror(spawned) +
                               "): install it (apt-get install ffmpeg) or put it on PATH",
                           video, audio);
    }
    std::signal(SIGPIPE, SIG_IGN); // a dying ffmpeg shows up as a failed write

    const int frames = int(std::ceil((request.to - request.from) * request.fps - 1e-9));
    Progress progress("video", frames);
    bool piped = true;
    for(int i = 0; i < frames && piped; ++i)
    {
        audioTime = request.from + i / request.fps;
        drawFrame();
        const std::vector<uint8_t> picture = readPicture(settings.width, settings.height);
        piped = writeAll(pipeEnds[1], picture.data(), picture.size());
        progress.update(i + 1);
    }
    progress.finish();
    close(pipeEnds[1]);
    int status = 0;
    while(waitpid(ffmpeg, &status, 0) < 0 && errno == EINTR) {}
    const bool ffmpegSucceeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if(!piped || !ffmpegSucceeded)
    {
        const std::string reason = WIFEXITED(status) && WEXITSTATUS(status) == 127
                                       ? "ffmpeg could not be started"
                                       : "ffmpeg failed (see its messages above; a full disk is a common cause)";
        return failCapture(reason + "; no video was written", video, audio);
    }
    std::remove(audio.c_str());
    if(std::rename(video.c_str(), request.out.c_str()) != 0)
        return failCapture("cannot rename the finished video to " + request.out, video, audio);
    return 0;
}
