// Capture of the demo to an MP4 file: frames drawn exactly as the player draws them, piped as raw video to
// ffmpeg and muxed with the matching span of the rendered soundtrack.
#pragma once

#include <string>

struct VideoRequest {
    double from, to; // demo seconds; frames at from + i / fps while below `to`
    double fps;
    std::string out; // the MP4 file; written under a temporary name and renamed when complete
};

int videoFrameCount(const VideoRequest& request);
double videoFrameTime(const VideoRequest& request, int frame);

// The program of the two a capture runs (ffmpeg, and ffprobe to check its file) that is not on PATH, or "";
// checked before the long render so that a missing one fails at once.
std::string missingCaptureTool();

// Needs the programs built, the picture allocated and the music rendered. Returns the process exit code: 0, or
// 1 with a message; whatever stood at request.out is then left as it was.
int captureVideo(const VideoRequest& request);
