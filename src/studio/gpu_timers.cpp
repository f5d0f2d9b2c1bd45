// Timestamp queries in a ring of frames, read back once the driver has them, so the frame never waits.
#include "studio/gpu_timers.h"

#include <SDL.h>

#include <cstdint>
#include <deque>

#include "common/clock.h"

namespace {

typedef void (*GenQueries)(int, unsigned int*);
typedef void (*QueryCounter)(unsigned int, unsigned int);
typedef void (*GetQueryObjectiv)(unsigned int, unsigned int, int*);
typedef void (*GetQueryObjectui64v)(unsigned int, unsigned int, uint64_t*);

constexpr unsigned int timestamp = 0x8E28, queryResult = 0x8866, queryResultAvailable = 0x8867;

GenQueries genQueries;
QueryCounter queryCounter;
GetQueryObjectiv getQueryObjectiv;
GetQueryObjectui64v getQueryObjectui64v;

constexpr int ringFrames = 3, stampsPerFrame = 4; // frame start, then the end of each of the three passes
unsigned int queries[ringFrames][stampsPerFrame];
bool issued[ringFrames];
int current; // the ring's frame being stamped
PassTimes latest;

// The measured frames of the last historySeconds: when each came back (monotonic seconds) and its times.
constexpr double historySeconds = 10;
struct Measured {
    double at;
    PassTimes times;
};
std::deque<Measured> history;

template <typename Function>
Function fetch(const char* name)
{
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

// Reads every frame of the ring whose last stamp has come back.
void collect()
{
    for(int frame = 0; frame < ringFrames; ++frame)
    {
        if(!issued[frame] || frame == current) continue;
        int available = 0;
        getQueryObjectiv(queries[frame][stampsPerFrame - 1], queryResultAvailable, &available);
        if(!available) continue;
        uint64_t stamps[stampsPerFrame];
        for(int i = 0; i < stampsPerFrame; ++i) getQueryObjectui64v(queries[frame][i], queryResult, &stamps[i]);
        const auto milliseconds = [&](int pass) { return double(stamps[pass + 1] - stamps[pass]) * 1e-6; };
        latest = {true, true, milliseconds(0), milliseconds(1), milliseconds(2)};
        issued[frame] = false;
        const double now = monotonicSeconds();
        history.push_back({now, latest});
        while(now - history.front().at > historySeconds) history.pop_front();
    }
}

} // namespace

void startGpuTimers()
{
    if(!SDL_GL_ExtensionSupported("GL_ARB_timer_query")) return;
    genQueries = fetch<GenQueries>("glGenQueries");
    queryCounter = fetch<QueryCounter>("glQueryCounter");
    getQueryObjectiv = fetch<GetQueryObjectiv>("glGetQueryObjectiv");
    getQueryObjectui64v = fetch<GetQueryObjectui64v>("glGetQueryObjectui64v");
    if(!genQueries || !queryCounter || !getQueryObjectiv || !getQueryObjectui64v)
    {
        queryCounter = nullptr;
        return;
    }
    for(auto& frame : queries) genQueries(stampsPerFrame, frame);
    latest.available = true;
}

void stampFrameStart()
{
    if(!queryCounter) return;
    collect();
    current = (current + 1) % ringFrames;
    if(issued[current]) return; // its stamps have not come back: this frame is not measured
    queryCounter(queries[current][0], timestamp);
}

void stampPassEnd(int pass)
{
    if(!queryCounter || issued[current]) return;
    queryCounter(queries[current][pass + 1], timestamp);
    if(pass + 2 == stampsPerFrame) issued[current] = true;
}

PassTimes latestPassTimes()
{
    return latest;
}

PassHistory passHistory()
{
    PassHistory passes;
    for(const Measured& frame : history)
    {
        passes.milliseconds[0].push_back(float(frame.times.sceneMs));
        passes.milliseconds[1].push_back(float(frame.times.postMs));
        passes.milliseconds[2].push_back(float(frame.times.overlayMs));
    }
    if(!history.empty()) passes.seconds = history.back().at - history.front().at;
    return passes;
}
