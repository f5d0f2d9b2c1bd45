// Compiles the production source into the shaders' include, the host's header and the timeline listing.
// Source, one statement per line, '#' starts a comment:
//   tempo BPM                         the song's beats per minute
//   length SECONDS                    the demo ends after this audio time
//   library UNIT...                   library units (lib/UNIT.frag) in compile order; the lines add up
//   scene "NAME"                      the next scene in timeline order; the lines under it, indented:
//     start BEATS beats [SECONDS s]   its start; SECONDS, when written, is used as written and must agree
//                                     with BEATS at the tempo to within 0.005 s
//     shader NAME                     scenes/NAME.frag
//     build STEP                      its place in the build order (0 first); without it, the first free place
//     units UNIT...                   the library units its program links, in attach order
//     early END...                    ends of its early time ranges, scene seconds ascending (at most 2)
//     still SECONDS                   demo seconds within the scene: the moment of its still picture
//   kaleidoscope START END blend SECONDS   a window of the post pass's fold, demo seconds
//   card STRING at X Y size SIZE stroke WIDTH fade IN OUT   a title card: the font's string number, its origin
//                                     and glyph size (height units), stroke half-width and the centres of the
//                                     fade-in and fade-out seconds
// Numbers are plain decimals (12.5, -0.6).
#include "compilers/production_compiler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

struct Failure {
    int line;
    std::string message;
};

// The shortest decimal without exponent that reads back as `value`.
std::string shortestDecimal(double value)
{
    char text[64];
    for(int digits = 0; digits <= 20; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        if(std::strtod(text, nullptr) == value) break;
    }
    std::string result = text;
    if(result == "-0") result = "0";
    return result;
}

ProductionNumber derived(double value)
{
    return {value, shortestDecimal(value)};
}

bool isPlainDecimal(const std::string& text)
{
    size_t i = text[0] == '-' ? 1 : 0;
    const size_t digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const size_t points = std::count(text.begin(), text.end(), '.');
    return digits > 0 && points <= 1 && digits + points + i == text.size() && text.find('-', i) == std::string::npos;
}

// A float literal of GLSL: the decimal with a point.
std::string glslFloat(const ProductionNumber& number)
{
    return number.text.find('.') == std::string::npos ? number.text + "." : number.text;
}

std::string cppDouble(const ProductionNumber& number)
{
    return number.text.find('.') == std::string::npos ? number.text + ".0" : number.text;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The words of a line, a quoted text as one word without its quotes; a comment ends the line.
std::vector<std::string> wordsOf(const std::string& line, int lineNumber)
{
    std::vector<std::string> words;
    for(size_t i = 0; i < line.size();)
    {
        if(line[i] == ' ' || line[i] == '\t')
        {
            ++i;
            continue;
        }
        if(line[i] == '#') break;
        if(line[i] == '"')
        {
            const size_t end = line.find('"', i + 1);
            if(end == std::string::npos) throw Failure{lineNumber, "a quoted name does not close"};
            if(end == i + 1) throw Failure{lineNumber, "a quoted name is empty"};
            words.push_back("\"" + line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const size_t end = line.find_first_of(" \t#", i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return words;
}

class Parser {
public:
    Parser(const std::string& directory, Production& production) : directory(directory), production(production) {}

    void statement(const std::vector<std::string>& line, bool indented, int lineNumber)
    {
        words = line;
        at = 1;
        this->lineNumber = lineNumber;
        const std::string& keyword = words[0];
        if(indented)
        {
            if(scene == nullptr) fail("an indented line belongs to a scene, and no scene is open");
            sceneStatement(keyword);
        }
        else
        {
            scene = nullptr;
            if(keyword == "tempo")
                once(tempoLine, [&] { production.tempo = positive("the tempo"); });
            else if(keyword == "length")
                once(lengthLine, [&] { production.length = positive("the length"); });
            else if(keyword == "library")
                library();
            else if(keyword == "scene")
                openScene();
            else if(keyword == "kaleidoscope")
                kaleidoscope();
            else if(keyword == "card")
                card();
            else
                fail("unknown statement " + keyword +
                     " (tempo, length, library, scene, kaleidoscope or card; a scene's lines are indented)");
        }
        if(at < words.size()) fail("unexpected " + words[at] + " at the end of the line");
    }

    void finish(int lastLine)
    {
        lineNumber = lastLine;
        if(!tempoLine) fail("the production needs its tempo");
        if(!lengthLine) fail("the production needs its length");
        if(production.scenes.empty()) fail("the production needs a scene");
        if(production.kaleidoscopeWindows.empty()) fail("the production needs a kaleidoscope window");
        if(production.titleCards.empty()) fail("the production needs a title card");
        for(size_t i = 0; i < production.scenes.size(); ++i)
        {
            ProductionScene& scene = production.scenes[i];
            lineNumber = sceneLines[i];
            if(scene.shader.empty()) fail("scene " + scene.name + " needs its shader");
            if(!startLines.count(i)) fail("scene " + scene.name + " needs its start");
            if(!stillLines.count(i)) fail("scene " + scene.name + " needs its still");
            lineNumber = startLines[i];
            if(i == 0 && scene.startSeconds.value != 0) fail("the first scene starts at 0");
            if(i > 0 && scene.startSeconds.value <= production.scenes[i - 1].startSeconds.value)
                fail("scene " + scene.name + " starts before the scene above it ends: scenes are in timeline order");
            if(scene.startSeconds.value >= production.length.value)
                fail("scene " + scene.name + " starts after the demo's length");
        }
        for(size_t i = 0; i < production.scenes.size(); ++i)
        {
            const ProductionScene& scene = production.scenes[i];
            lineNumber = stillLines[i];
            if(scene.still.value < scene.startSeconds.value || scene.still.value >= endOf(i))
                fail("the still of " + scene.name + " lies outside the scene (" + scene.startSeconds.text + " to " +
                     shortestDecimal(endOf(i)) + " s)");
        }
        assignBuildSteps();
        for(const ProductionWindow& window : production.kaleidoscopeWindows)
            if(window.end.value > production.length.value)
            {
                lineNumber = windowLines[&window - production.kaleidoscopeWindows.data()];
                fail("the window ends after the demo's length");
            }
        double lastFade = 0;
        for(const ProductionCard& card : production.titleCards)
        {
            lineNumber = cardLines[&card - production.titleCards.data()];
            if(card.fadeOut.value + 0.5 > production.length.value) fail("the card fades out after the demo's length");
            lastFade = std::max(lastFade, card.fadeOut.value + 0.5);
        }
        // The title sequence lasts to the end of the scene in which the last card has faded out.
        size_t titlesScene = 0;
        while(titlesScene + 1 < production.scenes.size() &&
              production.scenes[titlesScene + 1].startSeconds.value <= lastFade)
            ++titlesScene;
        production.titlesEnd = titlesScene + 1 < production.scenes.size()
                                   ? production.scenes[titlesScene + 1].startSeconds
                                   : production.length;
    }

private:
    [[noreturn]] void fail(const std::string& message) { throw Failure{lineNumber, message}; }

    template <typename Read>
    void once(int& line, Read read)
    {
        if(line) fail(words[0] + " is given twice (first on line " + std::to_string(line) + ")");
        line = lineNumber;
        read();
    }

    const std::string& word(const char* what)
    {
        if(at >= words.size()) fail(words[0] + " needs " + what);
        return words[at++];
    }

    void keyword(const char* expected)
    {
        const std::string& found = word(expected);
        if(found != expected) fail(words[0] + ": expected " + expected + ", not " + found);
    }

    ProductionNumber number(const char* what)
    {
        const std::string& text = word(what);
        if(!isPlainDecimal(text)) fail(std::string(what) + " must be a plain decimal number, not " + text);
        return {std::strtod(text.c_str(), nullptr), text};
    }

    ProductionNumber nonNegative(const char* what)
    {
        const ProductionNumber value = number(what);
        if(value.value < 0) fail(std::string(what) + " must not be negative");
        return value;
    }

    ProductionNumber positive(const char* what)
    {
        const ProductionNumber value = number(what);
        if(value.value <= 0) fail(std::string(what) + " must be above 0");
        return value;
    }

    int whole(const char* what)
    {
        const ProductionNumber value = nonNegative(what);
        if(value.text.find('.') != std::string::npos || value.value > 1e6)
            fail(std::string(what) + " must be a whole number, not " + value.text);
        return int(value.value);
    }

    std::string identifier(const char* what)
    {
        const std::string& name = word(what);
        const bool valid = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                           std::all_of(name.begin(), name.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                           });
        if(!valid) fail(std::string(what) + " must be a name of letters, digits and _, not " + name);
        return name;
    }

    void library()
    {
        while(at < words.size())
        {
            const std::string unit = identifier("a library unit");
            if(std::count(production.library.begin(), production.library.end(), unit))
                fail("library unit " + unit + " is listed twice");
            if(!fileExists(directory + "lib/" + unit + ".frag"))
                fail("library unit " + unit + " has no file lib/" + unit + ".frag");
            production.library.push_back(unit);
        }
        if(production.library.empty()) fail("library needs the names of the library units");
    }

    void openScene()
    {
        const std::string& quoted = word("its name in double quotes");
        if(quoted[0] != '"') fail("scene needs its name in double quotes");
        for(const ProductionScene& other : production.scenes)
            if(other.name == quoted.substr(1)) fail("scene " + other.name + " is named twice");
        production.scenes.push_back({});
        production.scenes.back().name = quoted.substr(1);
        sceneLines.push_back(lineNumber);
        scene = &production.scenes.back();
        seen.clear();
    }

    void sceneStatement(const std::string& statement)
    {
        const size_t row = production.scenes.size() - 1;
        if(!seen.insert(statement).second && statement != "#")
            fail(statement + " is given twice for scene " + scene->name);
        if(statement == "start")
        {
            if(!tempoLine) fail("the tempo comes before the first start: a start is in beats");
            scene->startBeats = nonNegative("its start in beats");
            keyword("beats");
            const double seconds = scene->startBeats.value * 60.0 / production.tempo.value;
            scene->startSeconds = derived(seconds);
            if(at < words.size())
            {
                scene->startSeconds = nonNegative("its start in seconds");
                keyword("s");
                if(std::fabs(scene->startSeconds.value - seconds) > 0.005)
                    fail(scene->startBeats.text + " beats are " + shortestDecimal(seconds) + " s at " +
                         production.tempo.text + " per minute, not " + scene->startSeconds.text + " s");
            }
            startLines[row] = lineNumber;
        }
        else if(statement == "shader")
        {
            scene->shader = identifier("the name of its shader");
            if(!fileExists(directory + "scenes/" + scene->shader + ".frag"))
                fail("shader " + scene->shader + " has no file scenes/" + scene->shader + ".frag");
            for(size_t other = 0; other < row; ++other)
                if(production.scenes[other].shader == scene->shader)
                    fail("shader " + scene->shader + " belongs to scene " + production.scenes[other].name + " too");
        }
        else if(statement == "build")
        {
            scene->buildStep = whole("its build step");
            buildLines[row] = lineNumber;
        }
        else if(statement == "units")
            while(at < words.size())
            {
                const std::string unit = identifier("a library unit");
                if(!std::count(production.library.begin(), production.library.end(), unit))
                    fail("unit " + unit + " is not in the library line");
                if(std::count(scene->units.begin(), scene->units.end(), unit))
                    fail("unit " + unit + " is linked twice");
                scene->units.push_back(unit);
            }
        else if(statement == "early")
        {
            while(at < words.size())
            {
                const ProductionNumber end = positive("an early range's end");
                if(!scene->earlyRangeEnds.empty() && end.value <= scene->earlyRangeEnds.back().value)
                    fail("the early ranges' ends ascend");
                scene->earlyRangeEnds.push_back(end);
            }
            if(scene->earlyRangeEnds.empty()) fail("early needs the ends of the early time ranges");
            if(scene->earlyRangeEnds.size() > mostEarlyRanges)
                fail("a scene has at most " + std::to_string(mostEarlyRanges) + " early time ranges");
        }
        else if(statement == "still")
        {
            scene->still = nonNegative("the demo seconds of its still");
            stillLines[row] = lineNumber;
        }
        else
            fail("unknown scene line " + statement + " (start, shader, build, units, early or still)");
    }

    void kaleidoscope()
    {
        ProductionWindow window;
        window.start = nonNegative("its start in seconds");
        window.end = positive("its end in seconds");
        keyword("blend");
        const ProductionNumber blend = positive("the seconds of its blend");
        if(window.end.value - window.start.value < 2 * blend.value)
            fail("the window is shorter than its blend in and out");
        if(!production.kaleidoscopeWindows.empty() &&
           window.start.value < production.kaleidoscopeWindows.back().end.value)
            fail("the windows are in timeline order and do not overlap");
        window.fullStart = derived(window.start.value + blend.value);
        window.fullEnd = derived(window.end.value - blend.value);
        production.kaleidoscopeWindows.push_back(window);
        windowLines.push_back(lineNumber);
    }

    void card()
    {
        ProductionCard card;
        card.string = whole("the font's string number");
        keyword("at");
        card.x = number("its origin's x");
        card.y = number("its origin's y");
        keyword("size");
        card.size = positive("its glyph size");
        keyword("stroke");
        card.stroke = positive("its stroke half-width");
        keyword("fade");
        card.fadeIn = nonNegative("the centre of its fade-in second");
        card.fadeOut = positive("the centre of its fade-out second");
        if(card.fadeOut.value <= card.fadeIn.value) fail("a card fades out after it fades in");
        production.titleCards.push_back(card);
        cardLines.push_back(lineNumber);
    }

    double endOf(size_t row) const
    {
        return row + 1 < production.scenes.size() ? production.scenes[row + 1].startSeconds.value
                                                  : production.length.value;
    }

    void assignBuildSteps()
    {
        const int count = int(production.scenes.size());
        std::vector<bool> taken(static_cast<size_t>(count), false);
        for(int row = 0; row < count; ++row)
        {
            const int step = production.scenes[size_t(row)].buildStep;
            if(step < 0) continue;
            lineNumber = buildLines[size_t(row)];
            if(step >= count)
                fail("build step " + std::to_string(step) + " is past the last of " + std::to_string(count) +
                     " scenes (0 to " + std::to_string(count - 1) + ")");
            if(taken[size_t(step)]) fail("build step " + std::to_string(step) + " is taken by another scene");
            taken[size_t(step)] = true;
        }
        for(ProductionScene& scene : production.scenes)
            if(scene.buildStep < 0)
                scene.buildStep = int(std::find(taken.begin(), taken.end(), false) - taken.begin()),
                taken[size_t(scene.buildStep)] = true;
    }

    std::string directory;
    Production& production;
    std::vector<std::string> words;
    size_t at = 1;
    int lineNumber = 0;
    int tempoLine = 0, lengthLine = 0;
    ProductionScene* scene = nullptr;
    std::set<std::string> seen; // the statements of the open scene
    std::vector<int> sceneLines, windowLines, cardLines;
    std::map<size_t, int> startLines, stillLines, buildLines;
};

std::string sceneEnumerator(const ProductionScene& scene)
{
    return scene.shader + "Scene";
}

std::string cppString(const std::string& text)
{
    std::string out = "\"";
    for(char ch : text) out += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    return out + "\"";
}

} // namespace

bool compileProduction(const std::string& path, Production& production, SourceProblem& problem)
{
    std::vector<std::string> lines;
    if(!readSourceLines(path, lines, problem)) return false;
    const size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    production = Production();
    Parser parser(directory, production);
    try
    {
        for(size_t i = 0; i < lines.size(); ++i)
        {
            const int lineNumber = int(i + 1);
            for(unsigned char ch : lines[i])
                if(ch > 126 || (ch < 32 && ch != '\t')) throw Failure{lineNumber, "only printable ASCII is allowed"};
            const std::vector<std::string> words = wordsOf(lines[i], lineNumber);
            if(words.empty()) continue;
            parser.statement(words, lines[i][0] == ' ' || lines[i][0] == '\t', lineNumber);
        }
        parser.finish(int(lines.size()));
    }
    catch(const Failure& failure)
    {
        problem = {failure.line, failure.message};
        return false;
    }
    return true;
}

SongTiming songTiming(const Production& production)
{
    return {production.tempo.value, production.length.value};
}

std::string productionGlsl(const Production& production, const std::string& source)
{
    std::ostringstream out;
    out << "// Generated by vantrel-prodc from " << source << ": the show's timeline for the shaders; do not edit.\n";
    out << "const float BPM = " << glslFloat(production.tempo) << "; // the song's beats per minute\n\n";

    const size_t windows = production.kaleidoscopeWindows.size();
    out << "// The post pass's kaleidoscope windows, demo seconds: the fold blends in from x to y and out from z to "
           "w.\n"
        << "const int kaleidoscopeWindowCount = " << windows << ";\n"
        << "const vec4 kaleidoscopeWindows[" << windows << "] = vec4[" << windows << "](";
    for(size_t i = 0; i < windows; ++i)
    {
        const ProductionWindow& w = production.kaleidoscopeWindows[i];
        out << (i ? ",\n    " : "\n    ") << "vec4(" << glslFloat(w.start) << ", " << glslFloat(w.fullStart) << ", "
            << glslFloat(w.fullEnd) << ", " << glslFloat(w.end) << ")";
    }
    out << ");\n\n";

    const size_t cards = production.titleCards.size();
    out << "// The title cards and credits in drawing order: the font's string number, origin (x, y) and glyph size\n"
        << "// in titleCards; stroke half-width and the centres of the fade-in and fade-out seconds in "
           "titleCardTimes.\n"
        << "const int titleCardCount = " << cards << ";\n"
        << "const vec4 titleCards[" << cards << "] = vec4[" << cards << "](";
    for(size_t i = 0; i < cards; ++i)
    {
        const ProductionCard& card = production.titleCards[i];
        out << (i ? ",\n    " : "\n    ") << "vec4(" << card.string << "., " << glslFloat(card.x) << ", "
            << glslFloat(card.y) << ", " << glslFloat(card.size) << ")";
    }
    out << ");\nconst vec3 titleCardTimes[" << cards << "] = vec3[" << cards << "](";
    for(size_t i = 0; i < cards; ++i)
    {
        const ProductionCard& card = production.titleCards[i];
        out << (i ? ",\n    " : "\n    ") << "vec3(" << glslFloat(card.stroke) << ", " << glslFloat(card.fadeIn)
            << ", " << glslFloat(card.fadeOut) << ")";
    }
    out << ");\n// Demo seconds: the title sequence is over, with the scene in which its last card faded out.\n"
        << "const float titlesEnd = " << glslFloat(production.titlesEnd) << ";\n\n";

    out << "// The beat pulse of the scenes, from 0 to 1: in every period of `period` seconds from `phase` on, it "
           "rises\n"
           "// over 5/BPM s to its peak in the period's middle and falls over `fall` seconds.\n"
           "float beatPulse(float t, float phase, float period, float fall)\n"
           "{\n"
           "    float q = mod(t - phase, period) - .5*period;\n"
           "    return smoothstep(-5./BPM, 0., q)*(1. - smoothstep(0., fall, q));\n"
           "}\n";
    return out.str();
}

std::string productionHeader(const Production& production, const std::string& source)
{
    std::ostringstream out;
    out << "// Generated by vantrel-prodc from " << source << ": the show's timeline for the host; do not edit.\n"
        << "// Read through core/scenes.h, which declares its types.\n"
        << "#pragma once\n\n"
        << "// Seconds: how long the song is rendered, and the audio time after which the demo ends.\n"
        << "constexpr double demoLength = " << cppDouble(production.length) << ";\n"
        << "constexpr double beatsPerMinute = " << cppDouble(production.tempo) << "; // the song's tempo\n"
        << "constexpr int maxEarlyRanges = " << mostEarlyRanges << ";\n\n";

    out << "// In the order of the timeline and of the scene list.\n"
        << "namespace sceneTable {\nusing namespace embedded;\ninline constexpr SceneDefinition rows[] = {\n";
    for(const ProductionScene& scene : production.scenes)
    {
        out << "    {.name = " << cppString(scene.name) << ",\n"
            << "     .startSeconds = " << cppDouble(scene.startSeconds) << ", // " << scene.startBeats.text
            << " beats\n"
            << "     .shader = " << scene.shader << "Shader,\n"
            << "     .buildStep = " << scene.buildStep << ",\n"
            << "     .libraryUnits = {";
        size_t column = 22;
        for(size_t i = 0; i < scene.units.size(); ++i)
        {
            const std::string unit = scene.units[i] + "Unit";
            if(i && column + unit.size() + 3 > 118)
                out << ",\n                      ", column = 22;
            else if(i)
                out << ", ", column += 2;
            out << unit;
            column += unit.size();
        }
        out << "}";
        if(!scene.earlyRangeEnds.empty())
        {
            out << ",\n     .earlyRangeEnds = {";
            for(size_t i = 0; i < scene.earlyRangeEnds.size(); ++i)
                out << (i ? ", " : "") << cppDouble(scene.earlyRangeEnds[i]);
            out << "}";
        }
        out << "},\n";
    }
    out << "};\n} // namespace sceneTable\n\n";

    out << "// A scene's number: its entry in the scene list, its row in `scenes` plus one.\nenum Scene : int {\n"
        << "    demoOver = 0,\n";
    for(size_t i = 0; i < production.scenes.size(); ++i)
        out << "    " << sceneEnumerator(production.scenes[i]) << " = " << i + 1 << ",\n";
    out << "};\n\n";

    out << "// By scene: the picture `vantrel-render stills` writes, at a moment typical of the scene.\n"
        << "inline constexpr SceneStill sceneStills[] = {\n";
    for(const ProductionScene& scene : production.scenes)
        out << "    {" << cppString(scene.shader + ".png") << ", " << cppDouble(scene.still) << "},\n";
    out << "};\n\n";

    out << "// The post pass's kaleidoscope windows, demo seconds.\n"
        << "inline constexpr KaleidoscopeWindow kaleidoscopeWindows[] = {\n";
    for(const ProductionWindow& window : production.kaleidoscopeWindows)
        out << "    {" << cppDouble(window.start) << ", " << cppDouble(window.fullStart) << ", "
            << cppDouble(window.fullEnd) << ", " << cppDouble(window.end) << "},\n";
    out << "};\n// The title cards and credits: the centres of their fade-in and fade-out seconds.\n"
        << "inline constexpr TimelineSpan titleCardFades[] = {\n";
    for(const ProductionCard& card : production.titleCards)
        out << "    {" << cppDouble(card.fadeIn) << ", " << cppDouble(card.fadeOut) << "},\n";
    out << "};\n// Demo seconds: the title sequence is over; the overlay from here on is built without it.\n"
        << "constexpr double titlesEnd = " << cppDouble(production.titlesEnd) << ";\n";
    return out.str();
}

std::string productionListing(const Production& production, const std::string& source)
{
    const double beatsPerSecond = production.tempo.value / 60.0;
    const auto beats = [&](double seconds) {
        return shortestDecimal(std::round(seconds * beatsPerSecond * 1e4) / 1e4);
    };
    std::ostringstream out;
    out << "# The timeline of " << source << ": demo seconds, and song beats at the tempo.\n"
        << "tempo " << production.tempo.text << "\n"
        << "length " << production.length.text << " " << beats(production.length.value) << "\n";
    for(size_t i = 0; i < production.scenes.size(); ++i)
    {
        const ProductionScene& scene = production.scenes[i];
        out << "scene " << i + 1 << " " << scene.startSeconds.text << " " << scene.startBeats.text << " "
            << scene.still.text << " " << scene.shader << " \"" << scene.name << "\"\n";
    }
    for(const ProductionWindow& window : production.kaleidoscopeWindows)
        out << "kaleidoscope " << window.start.text << " " << window.end.text << " " << beats(window.start.value)
            << " " << beats(window.end.value) << "\n";
    for(const ProductionCard& card : production.titleCards)
        out << "card " << card.string << " " << card.fadeIn.text << " " << card.fadeOut.text << " "
            << beats(card.fadeIn.value) << " " << beats(card.fadeOut.value) << "\n";
    out << "titles-end " << production.titlesEnd.text << "\n";
    return out.str();
}
