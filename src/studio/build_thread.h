// Rebuilds on a thread of their own: a context that shares its objects with the studio's builds each program and
// draws it once, where a driver that compiles at the first draw (Mesa does, for minutes with a large shader)
// stalls neither the picture nor the keys; the programs in use draw meanwhile. Then the main thread puts the
// programs in use between two frames. Rebuilds run one at a time, in the order they were asked for, so each
// builds on what the ones before it put in use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "studio/programs.h"

struct FirstDraw {
    GLuint program;
    DrawnAs as;
};

struct Rebuild {
    std::string target; // the file it is for: a later rebuild for the same file supersedes it
    // On the build thread: builds with the core's steps and lists every program it made, for their first draw.
    // It may read what the main thread changes only in `finish`.
    std::function<void(std::vector<FirstDraw>& made)> build;
    // On the main thread, after the first draws (or at once, when it was superseded before it started): puts what
    // was built in use, or frees it when `superseded`. `seconds`: the build and the first draws.
    std::function<void(bool superseded, double seconds)> finish;
};

// Creates the build thread and its context; needs the studio's context current. Without a context to share,
// every rebuild is made on the main thread.
void startBuildThread();

// Queues a rebuild; every earlier one for the same target is superseded (its result freed, never used).
void requestRebuild(Rebuild rebuild);
// Supersedes every rebuild for `target` that is queued or running.
void supersedeRebuilds(const std::string& target);
bool rebuildPending(const std::string& target);

// On the main thread between two frames: finishes the rebuild whose programs are ready, and says on the
// terminal when one takes long.
void finishRebuilds();

// The rebuild running now, for the panel ("" when none), and how many wait after it.
struct RebuildStatus {
    std::string target;
    double seconds = 0;
    bool superseded = false; // its result will be freed: a driver's compile cannot be stopped
    int waiting = 0;
};
RebuildStatus rebuildStatus();
