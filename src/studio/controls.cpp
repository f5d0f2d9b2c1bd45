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
    char path[64], time[96];
    std::snprintf(path, sizeof path, "frame-%.3f.png", audioTime);
    const std::string problem = writeFramePng(path, settings.width, settings.height);
    std::snprintf(time, sizeof time, " (song time %.9f s, scene %d)", audioTime,
                  settings.sceneSelected ? settings.sceneIndex : 0);
    told(problem.empty() ? "wrote " + std::string(path) + time : problem);
    if(problem.empty()) studio.lastFile = path;
}

void writeMusic()
{
    const std::string path = "music.wav";
    const std::string problem =
        writeSoundtrackWav(path, playingSoundtrack(), uint32_t(totalFrames), uint32_t(sampleRate));
    told(problem.empty() ? "wrote " + path : problem);
    if(problem.empty()) studio.lastFile = path;
}
