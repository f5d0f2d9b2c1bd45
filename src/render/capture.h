// Capture of the demo to a video file: frames drawn exactly as the player draws them, piped as raw video to
// ffmpeg and muxed with the matching span of the rendered soundtrack. A long capture splits into segments (a
// span each, rendered anywhere) that `join` puts together into the very file a single run makes.
#pragma once

#include <string>
#include <vector>

enum class SoundCodec {
    aac, // AAC-LC at 384 kbit/s in MP4 (+faststart), its priming and end padding trimmed by the edit list
    flac // FLAC in Matroska: the soundtrack bit for bit
};

struct VideoRequest {
    double from, to; // demo seconds; frames at from + i / fps while below `to`
    double fps;
    std::string out; // written under a temporary name and renamed when complete
    SoundCodec sound = SoundCodec::aac;
    // A segment holds the frames k / fps of the demo's frame grid that lie from `from` to before `to`, in a
    // lossless encoding (FFV1 in Matroska) and without sound, tagged with where they lie and how they were drawn.
    bool segment = false;
};

int videoFrameCount(const VideoRequest& request);
double videoFrameTime(const VideoRequest& request, int frame);
// The first frame of a segment on the demo's frame grid.
int firstGridFrame(const VideoRequest& request);

// A segment file as read back: its frames first to first + count - 1 of the grid, and how they were drawn
// ("FPS WxH FSAA SCENE MUTE": a join takes segments of one drawing only).
struct Segment {
    std::string path, drawing;
    int first = 0, count = 0;
};

// The drawing of the current settings at `fps`, as a segment records it.
std::string segmentDrawing(double fps);
// Reads a segment's tag and counts its frames; "" or why `path` is not a whole segment.
std::string readSegment(const std::string& path, Segment& segment);

// The program of the two a capture runs (ffmpeg, and ffprobe to check its file) that is not on PATH, or "";
// checked before the long render so that a missing one fails at once.
std::string missingCaptureTool();

// Needs the programs built, the picture allocated and (except for a segment) the music rendered. Returns the
// process exit code: 0, or 1 with a message; whatever stood at request.out is then left as it was.
int captureVideo(const VideoRequest& request);
// Encodes `segments`, in order and together the frames of `request`, once, as captureVideo would have encoded
// them, with the soundtrack's span (rendered already). Returns as captureVideo does.
int joinSegments(const VideoRequest& request, const std::vector<Segment>& segments);
