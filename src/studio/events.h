// What the studio tells its user as it works: each message on the terminal and among the panel's latest events.
#pragma once

#include <string>
#include <vector>

void tellEvent(const std::string& message);
// The latest messages, newest last.
const std::vector<std::string>& studioEvents();
