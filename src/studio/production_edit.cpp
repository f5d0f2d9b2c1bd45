// One number of the production's text replaced where it stands.
#include "studio/production_edit.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Scans the text line by line: unindented keywords count the scenes, cards and windows, and that
// count picks the entry meant by the edit's index, which starts at 0. The word splitter reports
// where each word stands, so a new number can replace the old one and leave the bytes around it
// alone. Places are gathered as offsets into the whole text and written only after the scan, so a
// failed edit leaves the output string untouched. Scene starts snap to a row; the other values are
// only rounded.
struct Word {
    size_t offset, length;
};

// The words of a line before its comment, where they stand in the line; a quoted name is one word.
std::vector<Word> wordsOf(const std::string& line)
{
    std::vector<Word> words;
    for(size_t i = 0; i < line.size();)
    {
        if(line[i] == ' ' || line[i] == '\t')
        {
            ++i;
            continue;
        }
        if(line[i] == '#') break;
        // A quoted word ends after its closing quote, so spaces and # inside it do not split it;
        // with no closing quote it takes the rest of the line.
        size_t end = line[i] == '"' ? line.find('"', i + 1) : line.find_first_of(" \t#", i);
        end = end == std::string::npos ? line.size() : end + (line[i] == '"');
        words.push_back({i, end - i});
        i = end;
    }
    return words;
}

// A decimal to at most `decimals` places, without trailing zeros.
std::string decimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // Zeros are cut only after a point: 7.500 becomes 7.5 and 16.000000 becomes 16, but 120
    // printed without a point keeps its zero.
    if(result.find('.') != std::string::npos)
    {
        result.erase(result.find_last_not_of('0') + 1);
        if(result.back() == '.') result.pop_back();
    }
    return result == "-0" ? "0" : result;
}

} // namespace

int timelineRowsPerBeat()
{
    return 8;
}

double snapToRow(double seconds, double beatsPerMinute)
{
    // At 120 beats per minute a row lasts 60 / 120 / 8 = 0.0625 s, so 1.04 s is 16.64 rows and
    // moves to row 17, 1.0625 s. The tempo must not be 0.
    const double secondsPerRow = 60.0 / beatsPerMinute / timelineRowsPerBeat();
    return std::round(seconds / secondsPerRow) * secondsPerRow;
}

bool editProduction(const std::string& text, const TimelineEdit& edit, double beatsPerMinute, std::string& edited,
                    std::string& why)
{
    // Each replacement: the word's place in the text and the new text. Later lines are not read once it is found.
    std::vector<std::pair<Word, std::string>> replacements;
    int scenesSeen = 0, cardsSeen = 0, windowsSeen = 0;
    for(size_t lineStart = 0; lineStart < text.size() && replacements.empty();)
    {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        const std::vector<Word> words = wordsOf(line);
        const auto word = [&](size_t i) {
            return i < words.size() ? line.substr(words[i].offset, words[i].length) : "";
        };
        const auto at = [&](size_t i) { return Word{lineStart + words[i].offset, words[i].length}; };
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        const std::string keyword = word(0);
        if(!indented && keyword == "scene") ++scenesSeen;
        // The count already includes the scene this line stands under, hence index + 1.
        if(indented && keyword == "start" && scenesSeen == edit.index + 1 &&
           edit.value == TimelineValue::sceneStart && words.size() >= 3)
        {
            // At 120 beats per minute 7.53 s is 120.48 rows, rounded to 120: 15 beats, or 7.5 s.
            // Both numbers come from the same row, so they agree.
            const double rows = std::round(edit.seconds * beatsPerMinute / 60.0 * timelineRowsPerBeat());
            const double beats = rows / timelineRowsPerBeat();
            replacements.push_back({at(1), decimal(beats, 6)});
            if(words.size() >= 5 && word(4) == "s")
                replacements.push_back({at(3), decimal(beats * 60.0 / beatsPerMinute, 3)});
        }
        if(!indented && keyword == "card" && cardsSeen++ == edit.index &&
           (edit.value == TimelineValue::cardFadeIn || edit.value == TimelineValue::cardFadeOut))
            for(size_t i = 0; i + 2 < words.size(); ++i)
                if(word(i) == "fade")
                    replacements.push_back(
                        {at(i + (edit.value == TimelineValue::cardFadeIn ? 1 : 2)), decimal(edit.seconds, 3)});
        if(!indented && keyword == "kaleidoscope" && windowsSeen++ == edit.index && words.size() >= 3 &&
           (edit.value == TimelineValue::windowStart || edit.value == TimelineValue::windowEnd))
            replacements.push_back({at(edit.value == TimelineValue::windowStart ? 1 : 2), decimal(edit.seconds, 3)});
        lineStart = lineEnd + 1;
    }
    if(replacements.empty())
    {
        why = "the production has no such value to change";
        return false;
    }
    edited = text;
    // Back to front, because a replacement of another length shifts everything after it.
    for(auto replacement = replacements.rbegin(); replacement != replacements.rend(); ++replacement)
        edited.replace(replacement->first.offset, replacement->first.length, replacement->second);
    return true;
}
