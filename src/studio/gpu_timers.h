// GPU time of each pass of the frame, from OpenGL timestamp queries where the driver has them
// (ARB_timer_query, core in OpenGL 3.3): a stamp when the frame starts and one after each pass.
#pragma once

#include <vector>

struct PassTimes {
    bool available = false; // the driver has timer queries
    bool measured = false;  // a frame's times have come back
    double sceneMs = 0, postMs = 0, overlayMs = 0;
};

// Fetches the query entry points; without them every later call does nothing.
void startGpuTimers();
// The stamp before the frame's first pass, and the one after pass 0, 1 or 2 (FramePass).
void stampFrameStart();
void stampPassEnd(int pass);
// The times of the latest frame whose queries have come back.
PassTimes latestPassTimes();
// The times of each pass (FramePass) over the last seconds, oldest first, milliseconds.
struct PassHistory {
    std::vector<float> milliseconds[3];
    double seconds = 0; // what they span
};
PassHistory passHistory();
