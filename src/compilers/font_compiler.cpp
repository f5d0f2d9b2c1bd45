// Compiles the readable font source (glyphs and numbered strings) into the 1,936-byte block of 968 little-endian
// binary16 words, and that block into the overlay's include of its decoded words.
// Source, one statement per line, '#' starts a comment:
//   glyph "C"                  starts the entry of character C (glyph codes in ascending order)
//   line x1 y1 x2 y2           a straight segment
//   path x1 y1 x2 y2 ...       segments through consecutive points
//   circle xc yc r             a circle (radius 0 is a dot)
//   arc xc yc r phi0 phi1      an arc, angles in radians
//   string K "text"            string number K (0, 1, 2, ... in order); every character needs a glyph
//   string K "text" undrawn    a string kept as data only, so characters without a glyph are allowed
// Coordinates are glyph units in the box from -1 to 1, written as decimals or fractions such as -2/3. The font
// has exactly the overlay's 38 glyphs (space ! + , - . 0-9 and a-z without f j u x) and its 12 strings.
// Used by vantrel-fontc and by every program that compiles the font while it runs.
#include "compilers/font_compiler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "compilers/binary16.h"

namespace {

constexpr int blockWords = 968; // 22 x 22 RGBA8 texels, two words per texel
// The characters the overlay draws, in ascending code order, and the number of strings it reads.
constexpr char characterSet[] = " !+,-.0123456789abcdeghiklmnopqrstvwyz";
constexpr int glyphCount = sizeof characterSet - 1;
constexpr int stringCount = 12;

struct Glyph {
    int code = 0;
    int line = 0;                                // source line of the entry, for messages
    std::vector<double> segments, circles, arcs; // groups of 4, 3 and 5 values
    int words() const { return 3 + (int)(segments.size() + circles.size() + arcs.size()); }
};

struct String {
    std::string text;
    int line = 0;
};

struct Font {
    std::vector<Glyph> glyphs;
    std::vector<String> strings;
};

struct Error {
    int line;
    std::string message;
};

bool parseNumber(const std::string& token, double& value)
{
    size_t slash = token.find('/');
    auto parse = [](const std::string& s, double& v) {
        if(s.empty() || std::isspace((unsigned char)s[0])) return false;
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size() && std::isfinite(v);
    };
    if(slash == std::string::npos) return parse(token, value);
    double num, den;
    if(!parse(token.substr(0, slash), num) || !parse(token.substr(slash + 1), den) || den == 0) return false;
    value = num / den;
    return true;
}

// Reads a double-quoted text from the line at pos; printable ASCII without the quote, no escapes.
bool parseQuoted(const std::string& line, size_t& pos, std::string& text)
{
    while(pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if(pos >= line.size() || line[pos] != '"') return false;
    size_t end = line.find('"', pos + 1);
    if(end == std::string::npos) return false;
    text = line.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    return true;
}

bool parse(const std::vector<std::string>& lines, Font& font, Error& err)
{
    for(int lineNo = 1; lineNo <= int(lines.size()); ++lineNo)
    {
        const std::string& line = lines[lineNo - 1];
        auto fail = [&](const std::string& message) {
            err = {lineNo, message};
            return false;
        };
        for(unsigned char ch : line)
            if(ch > 126 || (ch < 32 && ch != '\t')) return fail("only printable ASCII is allowed");
        std::istringstream words(line);
        std::string keyword;
        if(!(words >> keyword) || keyword[0] == '#') continue;

        if(keyword == "glyph" || keyword == "string")
        {
            size_t pos = line.find(keyword) + keyword.size();
            std::string number, text, rest;
            if(keyword == "string")
            {
                std::istringstream after(line.substr(pos));
                after >> number;
                pos = line.find(number, pos) + number.size();
            }
            if(!parseQuoted(line, pos, text)) return fail(keyword + " needs a text in double quotes");
            std::istringstream tail(line.substr(pos));
            tail >> rest;
            if(keyword == "glyph")
            {
                if(text.size() != 1) return fail("a glyph is one character, got \"" + text + "\"");
                if(!rest.empty() && rest[0] != '#') return fail("unexpected \"" + rest + "\" after the glyph");
                Glyph g;
                g.code = (unsigned char)text[0];
                g.line = lineNo;
                if(!std::strchr(characterSet, text[0]))
                    return fail("glyph \"" + text + "\" is not one of the overlay's " + std::to_string(glyphCount) +
                                " characters (space ! + , - . 0-9 and a-z without f j u x)");
                if(!font.glyphs.empty() && g.code == font.glyphs.back().code)
                    return fail("glyph \"" + text + "\" is defined twice");
                if(!font.glyphs.empty() && g.code < font.glyphs.back().code)
                    return fail("glyph \"" + text + "\" is out of order: glyph codes must ascend");
                font.glyphs.push_back(g);
                continue;
            }
            double k;
            if(number.empty() || number[0] == '"' || !parseNumber(number, k))
                return fail("string needs its number before the text");
            if(k != (double)font.strings.size())
                return fail("string " + number + " is out of order: expected string " +
                            std::to_string(font.strings.size()));
            if(k >= stringCount)
                return fail("string " + number + " is one too many: the overlay reads strings 0 to " +
                            std::to_string(stringCount - 1));
            bool undrawn = rest == "undrawn";
            std::string extra;
            if(undrawn)
                tail >> extra;
            else
                extra = rest;
            if(!extra.empty() && extra[0] != '#') return fail("unexpected \"" + extra + "\" after the string");
            if(!undrawn)
                for(unsigned char ch : text)
                {
                    bool found = false;
                    for(const Glyph& g : font.glyphs) found = found || g.code == ch;
                    if(!found)
                        return fail("string " + number + " uses \"" + std::string(1, (char)ch) +
                                    "\", which has no glyph");
                }
            font.strings.push_back({text, lineNo});
            continue;
        }

        std::vector<double> values;
        std::string token;
        while(words >> token && token[0] != '#')
        {
            double v;
            if(!parseNumber(token, v)) return fail("\"" + token + "\" is not a number");
            if(!std::isfinite(storedAsBinary16(v))) return fail("\"" + token + "\" is out of binary16 range");
            values.push_back(v);
        }
        if(font.glyphs.empty()) return fail(keyword + " outside a glyph entry");
        if(!font.strings.empty()) return fail("glyphs come before the strings");
        Glyph& g = font.glyphs.back();
        auto inBox = [](double v) { return std::fabs(v) <= 1; };
        auto checkPoints = [&](size_t count) {
            for(size_t i = 0; i < count; ++i)
                if(!inBox(values[i])) return false;
            return true;
        };
        const char* outside = "coordinate outside the glyph box (-1 to 1)";
        if(keyword == "line" || keyword == "path")
        {
            bool isLine = keyword == "line";
            if(isLine ? values.size() != 4 : values.size() < 4 || values.size() % 2)
                return fail(isLine ? "line takes x1 y1 x2 y2" : "path takes two or more points x y");
            if(!checkPoints(values.size())) return fail(outside);
            for(size_t i = 0; i + 3 < values.size(); i += 2)
                g.segments.insert(g.segments.end(), values.begin() + i, values.begin() + i + 4);
        }
        else if(keyword == "circle" || keyword == "arc")
        {
            bool isCircle = keyword == "circle";
            if(values.size() != (isCircle ? 3u : 5u))
                return fail(isCircle ? "circle takes xc yc r" : "arc takes xc yc r phi0 phi1");
            double r = values[2];
            if(r < 0) return fail("negative radius");
            if(!inBox(std::fabs(values[0]) + r) || !inBox(std::fabs(values[1]) + r)) return fail(outside);
            (isCircle ? g.circles : g.arcs)
                .insert((isCircle ? g.circles : g.arcs).end(), values.begin(), values.end());
        }
        else
            return fail("unknown statement \"" + keyword + "\"");
    }

    // Anything but the whole set would leave the overlay reading glyphs or strings that are not there.
    const int lastLine = std::max<int>(1, int(lines.size()));
    if(int(font.glyphs.size()) != glyphCount)
    {
        std::string missing;
        for(const char* ch = characterSet; *ch; ++ch)
        {
            bool found = false;
            for(const Glyph& g : font.glyphs) found = found || g.code == (unsigned char)*ch;
            if(!found) missing += *ch;
        }
        err = {lastLine, "the font has " + std::to_string(font.glyphs.size()) + " of the " +
                             std::to_string(glyphCount) + " glyphs; missing \"" + missing + "\""};
        return false;
    }
    if(int(font.strings.size()) != stringCount)
    {
        err = {lastLine, "the font has " + std::to_string(font.strings.size()) + " of the " +
                             std::to_string(stringCount) + " strings"};
        return false;
    }
    return true;
}

bool layout(const Font& font, std::vector<uint16_t>& block, Error& err)
{
    const int G = (int)font.glyphs.size(), N = (int)font.strings.size();

    // Count the words entry by entry (a glyph brings its index pair, a string its table pair), so that an
    // overflow names the entry where the block runs out.
    int used = 2 + 1, overflowLine = 0;
    for(const Glyph& g : font.glyphs)
        if((used += 2 + g.words()) > blockWords && !overflowLine) overflowLine = g.line;
    for(const String& s : font.strings)
        if((used += 2 + (int)s.text.size()) > blockWords && !overflowLine) overflowLine = s.line;
    if(overflowLine)
    {
        err = {overflowLine, "the font does not fit its 968 words (it needs " + std::to_string(used) + ")"};
        return false;
    }

    int S = 2 + 2 * G;
    for(const Glyph& g : font.glyphs) S += g.words();
    std::vector<double> words(blockWords, 0.0);
    words[0] = S;
    words[1] = G;
    int at = 2 + 2 * G;
    for(int i = 0; i < G; ++i)
    {
        const Glyph& g = font.glyphs[i];
        words[2 + 2 * i] = g.code;
        words[3 + 2 * i] = at;
        for(const std::vector<double>* group : {&g.segments, &g.circles, &g.arcs})
        {
            size_t size = group == &g.segments ? 4 : group == &g.circles ? 3 : 5;
            words[at++] = (double)(group->size() / size);
            for(double v : *group) words[at++] = v;
        }
    }
    words[S] = N;
    int chars = S + 1 + 2 * N;
    for(int k = 0; k < N; ++k)
    {
        const String& s = font.strings[k];
        words[S + 1 + 2 * k] = chars;
        words[S + 2 + 2 * k] = (double)s.text.size();
        for(unsigned char ch : s.text) words[chars++] = ch;
    }

    block.assign(blockWords, 0);
    for(int k = 0; k < blockWords; ++k) block[k] = binary16Bits(words[k]); // every value was range-checked
    return true;
}

// The words of a block as the overlay reads them.
std::vector<double> blockValues(const std::vector<unsigned char>& block)
{
    std::vector<double> values;
    for(size_t i = 0; i + 1 < block.size(); i += 2)
    {
        const uint16_t bits = uint16_t(block[i] | block[i + 1] << 8);
        _Float16 half;
        std::memcpy(&half, &bits, sizeof half);
        values.push_back(double(half));
    }
    return values;
}

} // namespace

bool compileFont(const std::string& fontPath, std::vector<unsigned char>& block, SourceProblem& problem)
{
    std::vector<std::string> lines;
    if(!readSourceLines(fontPath, lines, problem)) return false;
    Font font;
    Error err{0, ""};
    std::vector<uint16_t> words;
    if(!parse(lines, font, err) || !layout(font, words, err))
    {
        problem = {err.line, err.message};
        return false;
    }
    block.clear();
    for(uint16_t w : words)
    {
        block.push_back((unsigned char)(w & 0xFF));
        block.push_back((unsigned char)(w >> 8));
    }
    return true;
}

std::string fontInclude(const std::vector<unsigned char>& block, const std::string& source)
{
    const std::vector<double> values = blockValues(block); // binary16 values, each exactly a float
    // The glyph records after the index of word 1's glyphs: nL segments, nC circles, then nA arcs.
    bool arcs = false;
    for(int g = 0; g < int(values[1]); ++g)
    {
        const int record = int(values[3 + 2 * g]), circles = record + 1 + 4 * int(values[record]);
        arcs = arcs || values[circles + 1 + 3 * int(values[circles])] > 0;
    }
    std::ostringstream o;
    o << "// Generated by vantrel-fontc from " << source << "; do not edit.\n";
    o << "// The font block's words decoded, four to a vec4: a float array this long compiles many times slower.\n";
    o << "const vec4 fontValues4[" << values.size() / 4 << "] = vec4[" << values.size() / 4 << "](";
    for(size_t i = 0; i + 3 < values.size(); i += 4)
    {
        o << (i ? ",\n    " : "\n    ") << "vec4(";
        for(size_t k = i; k < i + 4; ++k)
        {
            char text[40];
            std::snprintf(text, sizeof text, "%.9g", values[k]);
            o << (k > i ? ", " : "") << text << (std::strpbrk(text, ".e") ? "" : ".");
        }
        o << ")";
    }
    o << ");\n#define FONT_HAS_ARCS " << (arcs ? "true" : "false") << "\n";
    return o.str();
}

namespace {

// Distance in glyph units from (x, y) to the strokes of the glyph record at `record`: segments, circles, arcs.
double glyphDistance(const std::vector<double>& v, int record, double x, double y)
{
    double d = 1e9;
    int at = record;
    for(int n = int(v[size_t(at++)]); n > 0; --n, at += 4)
    {
        const double ax = v[size_t(at)], ay = v[size_t(at + 1)], bx = v[size_t(at + 2)] - ax,
                     by = v[size_t(at + 3)] - ay;
        const double t = std::clamp(((x - ax) * bx + (y - ay) * by) / std::max(bx * bx + by * by, 1e-12), 0.0, 1.0);
        d = std::min(d, std::hypot(x - ax - t * bx, y - ay - t * by));
    }
    for(int n = int(v[size_t(at++)]); n > 0; --n, at += 3)
        d = std::min(d, std::fabs(std::hypot(x - v[size_t(at)], y - v[size_t(at + 1)]) - v[size_t(at + 2)]));
    for(int n = int(v[size_t(at++)]); n > 0; --n, at += 5)
    {
        const double cx = v[size_t(at)], cy = v[size_t(at + 1)], r = v[size_t(at + 2)];
        const double from = v[size_t(at + 3)], span = v[size_t(at + 4)] - from;
        const double angle = std::remainder(std::atan2(y - cy, x - cx) - from - span / 2, 2 * M_PI);
        if(std::fabs(angle) <= std::fabs(span) / 2)
            d = std::min(d, std::fabs(std::hypot(x - cx, y - cy) - r));
        else
            for(double end : {from, from + span})
                d = std::min(d, std::hypot(x - cx - r * std::cos(end), y - cy - r * std::sin(end)));
    }
    return d;
}

} // namespace

void fontSheet(const std::vector<unsigned char>& block, int& width, int& height, std::vector<unsigned char>& rgb)
{
    constexpr int cell = 48, perRow = 10;
    constexpr double unitPixels = 20, halfWidth = 0.12; // glyph units
    const std::vector<double> v = blockValues(block);
    const int glyphs = int(v[1]), strings = int(v[size_t(v[0])]), start = int(v[0]);
    std::vector<std::vector<int>> rows; // the glyph records of each row, -1 for a gap
    for(int g = 0; g < glyphs; g += perRow)
    {
        rows.emplace_back();
        for(int k = g; k < std::min(glyphs, g + perRow); ++k) rows.back().push_back(int(v[size_t(3 + 2 * k)]));
    }
    for(int s = 0; s < strings; ++s)
    {
        rows.emplace_back();
        const int chars = int(v[size_t(start + 1 + 2 * s)]), length = int(v[size_t(start + 2 + 2 * s)]);
        for(int c = 0; c < length; ++c)
        {
            int record = -1;
            for(int g = 0; g < glyphs; ++g)
                if(v[size_t(2 + 2 * g)] == v[size_t(chars + c)]) record = int(v[size_t(3 + 2 * g)]);
            rows.back().push_back(record);
        }
    }
    size_t widest = perRow;
    for(const auto& row : rows) widest = std::max(widest, row.size());
    width = int(widest) * cell;
    height = int(rows.size()) * cell;
    rgb.assign(size_t(width) * size_t(height) * 3, 255);
    for(size_t r = 0; r < rows.size(); ++r)
        for(size_t c = 0; c < rows[r].size(); ++c)
        {
            if(rows[r][c] < 0) continue;
            for(int py = 0; py < cell; ++py)
                for(int px = 0; px < cell; ++px)
                {
                    const double x = (px + 0.5 - cell / 2.0) / unitPixels, y = (cell / 2.0 - py - 0.5) / unitPixels;
                    const double d = glyphDistance(v, rows[r][c], x, y);
                    const double ink = std::clamp((halfWidth - d) * unitPixels + 0.5, 0.0, 1.0);
                    unsigned char* pixel =
                        &rgb[((r * cell + size_t(py)) * size_t(width) + c * cell + size_t(px)) * 3];
                    pixel[0] = pixel[1] = pixel[2] = (unsigned char)std::lround(255 * (1 - ink));
                }
        }
}
