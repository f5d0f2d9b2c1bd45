// Progress of a long job on stderr: a bar with the percentage and the time left on a terminal, plain lines
// every few seconds otherwise (logs, CI).
#pragma once

#include <string>

class Progress {
public:
    Progress(std::string job, int total);
    // Reports that `done` of the total units are finished.
    void update(int done);
    // Ends the bar's line.
    void finish();

private:
    std::string job;
    int total;
    bool terminal;
    double start, lastPrinted; // monotonic seconds
};
