// The production compiler as a library: vantrel-prodc and the programs that compile the production while they
// run share it. The production (shaders/production.txt) is the show's timeline written once: the tempo, the
// length, the library units, the scenes, the post pass's kaleidoscope windows and the title cards.
#pragma once

#include <string>
#include <vector>

#include "compilers/song_compiler.h"
#include "compilers/source_text.h"

// A number as the production writes it (`text`, a plain decimal) or as the compiler derives it (the shortest
// decimal that reads back as `value`).
struct ProductionNumber {
    double value = 0;
    std::string text = "0";
};

struct ProductionScene {
    std::string name;                             // its entry in the scene list
    ProductionNumber startBeats, startSeconds;    // where it starts in the demo
    std::string shader;                           // scenes/SHADER.frag
    int buildStep = -1;                           // its place in the build order
    std::vector<std::string> units;               // library units, in attach order
    std::vector<ProductionNumber> earlyRangeEnds; // scene seconds, ascending
    ProductionNumber still;                       // demo seconds: the moment of its still picture
};

// The fold blends in from `start` to `start + blend` and out from `end - blend` to `end` (demo seconds).
struct ProductionWindow {
    ProductionNumber start, end, fullStart, fullEnd;
};

struct ProductionCard {
    int string = 0;                   // the font's string number
    ProductionNumber x, y, size;      // origin and glyph size, height units
    ProductionNumber stroke;          // the stroke's half-width, height units
    ProductionNumber fadeIn, fadeOut; // demo seconds: centres of the fade-in and fade-out seconds
};

struct Production {
    ProductionNumber tempo;           // beats per minute
    ProductionNumber length;          // demo seconds
    std::vector<std::string> library; // the library units in compile order
    std::vector<ProductionScene> scenes;
    std::vector<ProductionWindow> kaleidoscopeWindows;
    std::vector<ProductionCard> titleCards;
    ProductionNumber titlesEnd; // demo seconds: the end of the scene in which the last title card fades out
};

// The most early time ranges a scene may have.
constexpr int mostEarlyRanges = 2;

// Compiles the production at `path`; the scene shaders and library units it names must exist beside it
// (scenes/NAME.frag, lib/NAME.frag). False when it breaks a rule (`problem` gives the line and the rule) or the
// file cannot be read as text (`problem.line` is 0).
bool compileProduction(const std::string& path, Production& production, SourceProblem& problem);

// What the song compiler takes from the production: the tempo and the demo's length.
SongTiming songTiming(const Production& production);

// The generated forms; `source` names the production in their first line. The shaders' include: the tempo, the
// kaleidoscope windows, the title cards and the beat pulse of the scenes.
std::string productionGlsl(const Production& production, const std::string& source);
// The C++ header the host reads (core/production.h): the scene table, the demo's length and the timeline.
std::string productionHeader(const Production& production, const std::string& source);
// The timeline in seconds and beats (to 1/10000), one line per scene, window and card, in a form a script can
// read: `tempo BPM`, `length SECONDS BEATS`, `scene N START_SECONDS START_BEATS STILL_SECONDS SHADER "NAME"`,
// `kaleidoscope START END START_BEATS END_BEATS`, `card STRING FADE_IN FADE_OUT FADE_IN_BEATS FADE_OUT_BEATS`,
// `titles-end SECONDS`.
std::string productionListing(const Production& production, const std::string& source);
