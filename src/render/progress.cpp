// Progress reports for vantrel-render's long jobs.
#include "render/progress.h"

#include <unistd.h>

#include <cstdio>

#include "common/clock.h"

Progress::Progress(std::string job, int total)
    : job(std::move(job)), total(total > 0 ? total : 1), terminal(isatty(2)), start(monotonicSeconds()),
      lastPrinted(start)
{}

void Progress::update(int done)
{
    const double now = monotonicSeconds(), elapsed = now - start, sincePrinted = now - lastPrinted;
    // a terminal redraws the bar a few times a second; a log gets a line every five seconds and the last one
    if(done < total && sincePrinted < (terminal ? 0.2 : 5.0)) return;
    lastPrinted = now;
    const double fraction = double(done) / total;
    const int left = done > 0 ? int(elapsed * (1 - fraction) / fraction + 0.5) : -1;
    char eta[32] = "--:--";
    if(left >= 0) std::snprintf(eta, sizeof eta, "%d:%02d", left / 60, left % 60);
    if(terminal)
    {
        constexpr int barWidth = 30;
        char bar[barWidth + 1];
        for(int i = 0; i < barWidth; ++i) bar[i] = i < int(fraction * barWidth) ? '#' : '.';
        bar[barWidth] = '\0';
        std::fprintf(stderr, "\r%s [%s] %3d%%  %d/%d  %s left ", job.c_str(), bar, int(fraction * 100), done, total,
                     eta);
    }
    else
        std::fprintf(stderr, "%s: %d/%d (%d%%), %s left\n", job.c_str(), done, total, int(fraction * 100), eta);
}

void Progress::finish()
{
    if(terminal) std::fputc('\n', stderr);
}
