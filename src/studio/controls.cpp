// The studio's actions over the transport and the settings.
#include "studio/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/frame.h"
#include "core/music.h"
#include "core/scenes.h"
#include "core/settings.h"
#include "studio/audio.h"
#include "studio/export_file.h"
#include "studio/files.h"
#include "studio/music_jobs.h"

StudioState studio;

namespace {

const double speeds[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

void told(const std::string& message)
{
    std::printf("vantrel-studio: %s\n", message.c_str());
    std::fflush(stdout);
}

// Says where the file went, in the panel by its full path.
void exportFile(const std::string& stem, const std::string& suffix, const std::string& bytes,
                const std::string& detail = "")
{
    std::string path;
    const std::string problem = bytes.empty() ? "cannot encode the picture as PNG"
                                              : exportNewFile(studio.exportDirectory, stem, suffix, bytes, path);
    told(problem.empty() ? "wrote " + path + detail : problem);
    if(problem.empty()) studio.lastFile = studio.exportDirectoryShown + "/" + path.substr(path.rfind('/') + 1);
}

} // namespace

double songSecondsNow()
{
    return songFrameNow() / sampleRate;
}

void togglePlay()
{
    // At the last frame, play starts again from the beginning.
    if(settings.paused && playbackEnded()) seekToFrame(0);
    togglePause();
}

void seekToSeconds(double seconds)
{
    seekToFrame(seekTarget(seconds, sampleRate, currentTransport().lastFrame));
}

void seekBy(double seconds)
{
    seekToSeconds(songSecondsNow() + seconds);
}

void jumpToScene(int direction)
{
    const double now = songSecondsNow();
    double target = direction < 0 ? 0.0 : now;
    for(const SceneDefinition& scene : scenes)
    {
        if(direction < 0 && scene.startSeconds < now - 1.0) target = scene.startSeconds;
        if(direction > 0 && scene.startSeconds > now)
        {
            target = scene.startSeconds;
            break;
        }
    }
    seekToSeconds(target);
}

void setLoopMark(int mark)
{
    studio.loopMarks[mark] = songSecondsNow();
    if(studio.loopOn) studio.loopOn = false, toggleLoop();
}

void toggleLoop()
{
    const double a = std::min(studio.loopMarks[0], studio.loopMarks[1]);
    const double b = std::max(studio.loopMarks[0], studio.loopMarks[1]);
    studio.loopOn = !studio.loopOn && a >= 0 && b > a;
    setLoop(studio.loopOn, std::round(a * sampleRate), std::round(b * sampleRate));
}

void setSpeed(double speed)
{
    setPlaybackSpeed(speed);
}

void stepSpeed(int direction)
{
    const double now = currentTransport().speed;
    int nearest = 0;
    for(int i = 0; i < int(std::size(speeds)); ++i)
        if(std::fabs(speeds[i] - now) < std::fabs(speeds[nearest] - now)) nearest = i;
    setSpeed(speeds[std::clamp(nearest + direction, 0, int(std::size(speeds)) - 1)]);
}

void chooseScene(int scene)
{
    chooseFromList(sceneList, scene);
}

void requestPicture()
{
    studio.pictureRequested = true;
}

void writeAskedPicture()
{
    if(!studio.pictureRequested) return;
    studio.pictureRequested = false;
    char stem[64], time[96];
    std::snprintf(stem, sizeof stem, "frame-%.3f", audioTime);
    std::snprintf(time, sizeof time, " (song time %.9f s, scene %d)", audioTime,
                  settings.sceneSelected ? settings.sceneIndex : 0);
    exportFile(stem, ".png", framePng(settings.width, settings.height), time);
}

void writeMusic()
{
    exportFile("music", ".wav", soundtrackWav(playingSoundtrack(), uint32_t(totalFrames), uint32_t(sampleRate)));
}
