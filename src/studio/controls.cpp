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
#include "studio/events.h"
#include "studio/export_file.h"
#include "studio/files.h"
#include "studio/music_jobs.h"

// Turns key and panel actions into calls on the audio transport, the scene settings and the
// exported files. Positions are read from the transport as song frames, converted to seconds for
// the user's side, and sent back as frames. Track mixes take another path: they are edited in the
// shared state, turned into gains as a whole and handed to the audio. A picture is only flagged
// when asked for, and is written by a later call once a frame has been drawn.
StudioState studio;

namespace {

const double speeds[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// Says where the file went, in the panel by its full path.
void exportFile(const std::string& stem, const std::string& suffix, const std::string& bytes,
                const std::string& detail = "")
{
    // Filled in by exportNewFile, whose returned text is empty on success.
    std::string path;
    const std::string problem = bytes.empty() ? "cannot encode the picture as PNG"
                                              : exportNewFile(studio.exportDirectory, stem, suffix, bytes, path);
    tellEvent(problem.empty() ? "wrote " + path + detail : problem);
    // Keeps only the name after the last slash, so "./music-2.wav" adds "music-2.wav" to the full
    // directory. Without a slash, rfind gives npos, which plus 1 wraps to 0 and keeps the whole
    // path.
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

double firstFrameOf(int row)
{
    const double last = currentTransport().lastFrame;
    // Rows count from 0 and scene numbers from 1, hence row + 1 below. The timeline is asked with
    // no scene selected, so the result is the same while one scene plays alone.
    double frame = std::ceil(showTimes.sceneStarts[row] * sampleRate);
    while(frame < last && timelineAt(frame / sampleRate, 0, 0, settings.demoEnd).scene < row + 1) ++frame;
    return std::min(frame, last);
}

void jumpToScene(int direction)
{
    // Rounded because off 1x the position has a fraction: at 999.6 a scene starting at frame 1000
    // would otherwise count as the next one, and the jump would hardly move.
    const double now = std::round(songFrameNow());
    double target = direction < 0 ? 0.0 : now;
    for(int row = 0; row < sceneCount; ++row)
    {
        const double first = firstFrameOf(row);
        // Later rows overwrite earlier ones, so the last start more than a second back wins. With
        // starts at 0, 10 and 20 s, going back from 20.5 s lands on 10 s, and from 21.5 s on 20 s.
        if(direction < 0 && first < now - sampleRate) target = first;
        if(direction > 0 && first > now)
        {
            target = first;
            break;
        }
    }
    seekToFrame(target);
}

std::string sceneTimeNote(double seconds)
{
    const TimelinePoint point = timelineAt(seconds, settings.sceneSelected, settings.sceneIndex, settings.demoEnd);
    if(!settings.sceneSelected || point.scene == demoOver) return "";
    // From this scene's start to the next one's, or to the demo's end for the last scene. With
    // starts at 0, 10 and 25 s, scene 2 lasts 15 s, and a scene time of exactly 15 already gets
    // the note.
    const double length = (point.scene < sceneCount ? showTimes.sceneStarts[point.scene] : demoLength) -
                          showTimes.sceneStarts[point.scene - 1];
    if(point.sceneTime < length) return "";
    char note[160];
    std::snprintf(note, sizeof note, "a scene time the show never reaches: the scene lasts %.3f s there", length);
    return note;
}

std::string momentText(double seconds)
{
    const TimelinePoint point = timelineAt(seconds, settings.sceneSelected, settings.sceneIndex, settings.demoEnd);
    if(point.scene == demoOver) return "past the end of the demo";
    char text[160];
    std::snprintf(text, sizeof text, "%s%s at %.6f s", sceneDefinition(point.scene).name,
                  settings.sceneSelected ? " alone" : "", double(point.sceneTime));
    const std::string note = sceneTimeNote(seconds);
    return note.empty() ? text : std::string(text) + ", " + note;
}

void setLoopMark(int mark)
{
    studio.loopMarks[mark] = songSecondsNow();
    // Cleared first so that the toggle switches the loop on again with the new mark; if both marks
    // now coincide, it stays off.
    if(studio.loopOn) studio.loopOn = false, toggleLoop();
}

void toggleLoop()
{
    const double a = std::min(studio.loopMarks[0], studio.loopMarks[1]);
    const double b = std::max(studio.loopMarks[0], studio.loopMarks[1]);
    // An unset mark is -1 and so becomes the smaller one, which makes a >= 0 a test of both. The
    // marks may be set in either order: 12 and 8 loop from 8 to 12.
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
    // Steps from the listed speed nearest the current one: 1.1 counts as 1.0, so up gives 1.25 and
    // down 0.75. At either end the speed stays.
    setSpeed(speeds[std::clamp(nearest + direction, 0, int(std::size(speeds)) - 1)]);
}

void chooseScene(int scene)
{
    chooseFromList(sceneList, scene);
}

namespace {

// The track's settings in the panel, or none when the song has no such track.
TrackMix* trackMix(int track)
{
    if(track < 0 || track >= soundPrograms.trackCount) return nullptr;
    if(studio.trackMixes.size() < size_t(soundPrograms.trackCount))
        studio.trackMixes.resize(size_t(soundPrograms.trackCount));
    // Points into the vector, so it holds only until the next resize or assign.
    return &studio.trackMixes[size_t(track)];
}

void mixChanged(const std::string& what)
{
    const TrackGains gains = gainsOf(studio.trackMixes);
    setTrackGains(gains);
    tellEvent(what + (gains.asWritten() ? "; the song plays as written" : "; the stems play"));
}

} // namespace

void toggleTrackMute(int track)
{
    if(TrackMix* mix = trackMix(track))
    {
        mix->muted = !mix->muted;
        mixChanged("track " + std::to_string(track) + (mix->muted ? " muted" : " unmuted"));
    }
}

void toggleTrackSolo(int track)
{
    if(TrackMix* mix = trackMix(track))
    {
        mix->soloed = !mix->soloed;
        mixChanged("track " + std::to_string(track) + (mix->soloed ? " soloed" : " no longer soloed"));
    }
}

void setTrackGain(int track, float gain)
{
    if(TrackMix* mix = trackMix(track))
    {
        mix->gain = gain;
        setTrackGains(gainsOf(studio.trackMixes)); // said by the panel's slider, not on the terminal at each step
    }
}

void resetTrackMixes()
{
    studio.trackMixes.assign(studio.trackMixes.size(), TrackMix{});
    mixChanged("every track at its default");
}

void fitTrackMixesToSong()
{
    if(studio.trackMixes.size() <= size_t(soundPrograms.trackCount)) return;
    studio.trackMixes.resize(size_t(soundPrograms.trackCount));
    setTrackGains(gainsOf(studio.trackMixes));
}

void requestPicture()
{
    studio.pictureRequested = true;
}

void writeAskedPicture()
{
    if(!studio.pictureRequested) return;
    // Cleared before writing, so a failed export is told once and not tried again at every frame.
    studio.pictureRequested = false;
    char stem[64], time[320];
    std::snprintf(time, sizeof time, " (song time %.9f s: %s; frame %lld of the run, scene %d)", audioTime,
                  momentText(audioTime).c_str(), studio.framesShown,
                  settings.sceneSelected ? settings.sceneIndex : 0);
    std::snprintf(stem, sizeof stem, "frame-%.3f", audioTime);
    exportFile(stem, ".png", framePng(settings.width, settings.height), time);
}

void writeMusic()
{
    exportFile("music", ".wav", soundtrackWav(playingSoundtrack(), uint32_t(totalFrames), uint32_t(sampleRate)));
}
