// Capture of the demo to an MP4 file: frames drawn exactly as the player draws them, piped as raw video to
// ffmpeg and muxed with the matching span of the rendered soundtrack.
#pragma once

#include <string>

struct VideoRequest {
    double from, to;       // demo seconds; frames at from + i / fps while below `to`
    double fps;
    std::string out;       // the MP4 file; written under a temporary name and renamed when complete
};

// Whether ffmpeg can be found on PATH; checked before the long render so that a missing one fails at once.
bool ffmpegOnPath();

// Needs the programs built and the music rendered. Returns the process exit code: 0, or 1 with a message.
int captureVideo(const VideoRequest& request);
