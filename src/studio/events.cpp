// The studio's messages: the terminal and the panel's list of events.
#include "studio/events.h"

#include <cstdio>

namespace {

constexpr size_t eventsKept = 12;
std::vector<std::string> events;

} // namespace

void tellEvent(const std::string& message)
{
    std::printf("vantrel-studio: %s\n", message.c_str());
    std::fflush(stdout);
    events.push_back(message);
    if(events.size() > eventsKept) events.erase(events.begin());
}

const std::vector<std::string>& studioEvents()
{
    return events;
}
