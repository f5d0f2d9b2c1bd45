// What the keys and the panel's buttons do: the transport, the scene choice, the files written on request.
// Times in seconds of the song (the audio position); the picture follows the audio position.
#pragma once

#include <string>
#include <vector>

#include "core/scenes.h"
#include "studio/stems.h"

void togglePlay();
void seekBy(double seconds);
void seekToSeconds(double seconds);
// To the first frame of the previous (-1) or next (+1) scene; the previous start is the current scene's own when
// more than a second of it has played.
void jumpToScene(int direction);
// The first song frame that the timeline shows in the scene of `row`: its start rounded up to a whole frame, and
// on while the float of the time still falls before it.
double firstFrameOf(int row);
// Loop marks: the first and second mark at the current time; the loop plays between them once both are set.
void setLoopMark(int mark);
void toggleLoop();
void setSpeed(double speed);
// One of the speeds 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2 down (-1) or up (+1).
void stepSpeed(int direction);
// 0 for all scenes, 1 to sceneCount for one alone (the players' scene list).
void chooseScene(int scene);
// The digit keys choose scenes: 0 all of them, 1 to lastSceneKey one alone.
constexpr int lastSceneKey = sceneCount < 9 ? sceneCount : 9;

// Mute, solo and gain per song track, heard at once from the stems (see stems.h) and said on the terminal; the
// soundtrack written by M stays the song as written. A track off the song's list does nothing.
void toggleTrackMute(int track);
void toggleTrackSolo(int track);
void setTrackGain(int track, float gain);
void resetTrackMixes();
// After a song change, as many tracks as the song has: a track it no longer has is heard no more as soloed.
void fitTrackMixesToSong();
// F1 to F12 mute tracks 0 to 11, with Shift they solo them.
constexpr int trackKeyCount = 12;

// The current frame as frame-SECONDS.png and the soundtrack as music.wav, in the export directory, numbered
// (music-2.wav, ...) rather than replacing a file. The picture is asked for and written between two frames, from
// the frame just drawn.
void requestPicture();
void writeAskedPicture();
void writeMusic();

// What the picture at `seconds` of song time shows: "NAME at SCENE_SECONDS s", with "alone" for a scene by itself and
// a note when that scene time is past the scene's end in the show.
std::string momentText(double seconds);
// The note alone ("" when the scene time occurs in the show).
std::string sceneTimeNote(double seconds);

struct StudioState {
    bool panelShown = true;
    bool actualPixels = false; // the picture at 1:1 pixels rather than fitted beside the panel
    long long framesShown = 0;
    bool pictureRequested = false;
    double loopMarks[2] = {-1, -1}; // seconds; -1 not set
    bool loopOn = false;
    bool reloadRequested = false;
    std::string exportDirectory = ".";      // as given (--export-dir)
    std::string exportDirectoryShown = "."; // its full path, for the panel
    std::string lastFile;                   // the full path of the last file written, for the panel
    std::vector<TrackMix> trackMixes;       // by song track, as many as the song has
};
extern StudioState studio;

double songSecondsNow();
