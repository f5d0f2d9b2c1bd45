// The build thread: a queue of rebuilds, each built and first drawn there, finished on the main thread.
#include "studio/build_thread.h"

#include <malloc.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "common/clock.h"
#include "studio/window.h"

namespace {

struct Job {
    Rebuild rebuild;
    bool superseded = false;
    double startedAt = 0, seconds = 0; // monotonic seconds
    bool toldSlow = false;
};

// The queue and the two jobs past it: the one the build thread works on and the one whose programs are ready.
// The build thread takes the next job only once the main thread has finished the ready one, so every build sees
// what the rebuilds before it put in use.
std::mutex lock;
std::condition_variable changed;
std::deque<std::shared_ptr<Job>> queued;
std::shared_ptr<Job> running, ready;
void* buildContext;

// A rebuild that runs longer than this is named on the terminal while it runs.
constexpr double slowSeconds = 1.0;

bool isSuperseded(Job& job)
{
    std::lock_guard<std::mutex> hold(lock);
    return job.superseded;
}

// Builds, then draws every program once and waits until the driver is done with them, so that the main thread
// finds them compiled and complete.
void buildAndDraw(Job& job)
{
    std::vector<FirstDraw> made;
    job.rebuild.build(made);
    for(const FirstDraw& draw : made)
        if(draw.program && !isSuperseded(job)) drawOnce(draw.program, draw.as);
    glFinish();
}

void buildThread()
{
    makeBuildContextCurrent(buildContext);
    fetchProgramEntryPoints();
    for(;;)
    {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [] { return !queued.empty() && !ready; });
            job = running = queued.front();
            queued.pop_front();
            job->startedAt = monotonicSeconds();
        }
        if(!isSuperseded(*job)) buildAndDraw(*job);
        malloc_trim(0); // a long compile leaves the heap at its peak, hundreds of MB with a large shader
        std::lock_guard<std::mutex> hold(lock);
        job->seconds = monotonicSeconds() - job->startedAt;
        running = nullptr;
        ready = job;
    }
}

void supersede(const std::string& target, std::vector<std::shared_ptr<Job>>& unstarted)
{
    for(auto job = queued.begin(); job != queued.end();)
        if((*job)->rebuild.target == target)
        {
            unstarted.push_back(*job);
            job = queued.erase(job);
        }
        else
            ++job;
    for(const auto& job : {running, ready})
        if(job && job->rebuild.target == target) job->superseded = true;
}

void finishUnstarted(const std::vector<std::shared_ptr<Job>>& unstarted)
{
    for(const auto& job : unstarted) job->rebuild.finish(true, 0);
}

} // namespace

void startBuildThread()
{
    fetchProgramEntryPoints();
    buildContext = createBuildContext();
    if(buildContext)
        std::thread(buildThread).detach();
    else
        std::printf(
            "vantrel-studio: no second OpenGL context to build on; rebuilds stop the picture while they compile\n");
}

void requestRebuild(Rebuild rebuild)
{
    if(!buildContext)
    {
        Job job{std::move(rebuild)};
        job.startedAt = monotonicSeconds();
        buildAndDraw(job);
        return job.rebuild.finish(false, monotonicSeconds() - job.startedAt);
    }
    std::vector<std::shared_ptr<Job>> unstarted;
    {
        std::lock_guard<std::mutex> hold(lock);
        supersede(rebuild.target, unstarted);
        queued.push_back(std::make_shared<Job>(Job{std::move(rebuild)}));
    }
    changed.notify_all();
    finishUnstarted(unstarted);
}

void supersedeRebuilds(const std::string& target)
{
    std::vector<std::shared_ptr<Job>> unstarted;
    {
        std::lock_guard<std::mutex> hold(lock);
        supersede(target, unstarted);
    }
    finishUnstarted(unstarted);
}

bool rebuildPending(const std::string& target)
{
    std::lock_guard<std::mutex> hold(lock);
    for(const auto& job : queued)
        if(job->rebuild.target == target) return true;
    for(const auto& job : {running, ready})
        if(job && job->rebuild.target == target && !job->superseded) return true;
    return false;
}

void finishRebuilds()
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> hold(lock);
        if(running && !running->toldSlow && !running->superseded &&
           monotonicSeconds() - running->startedAt > slowSeconds)
        {
            running->toldSlow = true;
            std::printf("vantrel-studio: %s: still compiling after %.0f s; the programs in use draw meanwhile\n",
                        running->rebuild.target.c_str(), slowSeconds);
            std::fflush(stdout);
        }
        job = ready;
    }
    if(!job) return;
    // The build thread waits while this runs: the rebuild changes what the next one builds on.
    job->rebuild.finish(job->superseded, job->seconds);
    {
        std::lock_guard<std::mutex> hold(lock);
        ready = nullptr;
    }
    changed.notify_all();
}

RebuildStatus rebuildStatus()
{
    std::lock_guard<std::mutex> hold(lock);
    RebuildStatus status;
    status.waiting = int(queued.size());
    if(running)
    {
        status.target = running->rebuild.target;
        status.seconds = monotonicSeconds() - running->startedAt;
        status.superseded = running->superseded;
    }
    return status;
}
