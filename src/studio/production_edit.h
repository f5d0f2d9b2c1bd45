// Edits of the production's timeline as the studio's strip makes them: one value of shaders/production.txt changed
// in its text, every other byte kept (the comments, the layout, the other numbers as written).
#pragma once

#include <string>

enum class TimelineValue { sceneStart, cardFadeIn, cardFadeOut, windowStart, windowEnd };

struct TimelineEdit {
    TimelineValue value;
    int index;      // the scene's row, or the card's or the kaleidoscope window's place among them in the file
    double seconds; // the new value in demo seconds
};

// The rows a beat has on the strip, which edits snap to. The sync tracks' rows, once the studio reads the tracks
// file; until then the trackers' usual 8.
int timelineRowsPerBeat();
// `seconds` moved to the nearest row at the tempo.
double snapToRow(double seconds, double beatsPerMinute);

// `text` with the value changed into `edited`: a scene's start in beats (the seconds on the nearest row), with its
// seconds when they are written, to the millisecond; any other value in seconds to the millisecond. False, with
// `why`, when the text has no such value.
bool editProduction(const std::string& text, const TimelineEdit& edit, double beatsPerMinute, std::string& edited,
                    std::string& why);
