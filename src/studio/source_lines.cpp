// Line references of driver logs, mapped back to the files as written.
#include "studio/source_lines.h"

#include <regex>
#include <sstream>

// Turns a driver's log into lines that name source files, then groups such lines for display. The
// first function tries three log forms and writes FILE:LINE[:COLUMN]: text; the second parses that
// form again, so the two must agree on it.
std::string mapLogLines(const std::string& log, const std::string& sourceFile, const std::vector<LineOrigin>& origins)
{
    // prefix, line, optional column, the rest
    static const std::regex mesa(R"(^\s*0:(\d+)\((\d+)\):\s*(.*)$)");
    static const std::regex nvidia(R"(^\s*0\((\d+)\)\s*:\s*(.*)$)");
    static const std::regex others(R"(^\s*(ERROR|WARNING):\s*0:(\d+):\s*(.*)$)");
    std::istringstream lines(log);
    std::string line, out;
    while(std::getline(lines, line))
    {
        std::smatch m;
        int number = 0;
        std::string column, rest;
        if(std::regex_match(line, m, mesa))
            number = std::stoi(m[1]), column = m[2], rest = m[3];
        else if(std::regex_match(line, m, nvidia))
            number = std::stoi(m[1]), rest = m[2];
        else if(std::regex_match(line, m, others))
            number = std::stoi(m[2]), rest = m[1].str() + ": " + m[3].str();
        // Still 0 when no form matched: the line is passed on as it stands.
        if(number <= 0)
        {
            out += line + '\n';
            continue;
        }
        std::string file = sourceFile;
        if(number <= int(origins.size()))
        {
            const LineOrigin& origin = origins[number - 1];
            if(!origin.file.empty()) file = origin.file;
            number = origin.line;
        }
        out += file + ":" + std::to_string(number) + (column.empty() ? "" : ":" + column) + ": " + rest + '\n';
    }
    return out;
}

std::vector<FoldedLine> foldProblem(const std::string& text)
{
    // FILE:LINE[:COLUMN]: severity: message
    static const std::regex placed(R"(^(.+?):(\d+)(:\d+)?: (.*)$)");
    // At least two blanks must follow the colon: "error:   f(int)" is folded, "error: f(int)"
    // starts an entry.
    static const std::regex indented(R"(^(error|warning|ERROR|WARNING):\s\s+\S.*$)");
    std::vector<FoldedLine> folded;
    std::string lastPlace;
    std::istringstream lines(text);
    std::string line;
    while(std::getline(lines, line))
    {
        std::smatch m;
        if(!std::regex_match(line, m, placed))
        {
            folded.push_back({line, "", 0, {}, ""});
            // Ends the group, so an indented line after this one cannot be folded under an entry
            // without a place.
            lastPlace.clear();
            continue;
        }
        const std::string place = m[1].str() + ":" + m[2].str() + m[3].str(), message = m[4];
        // A match with lastPlace means that folded.back() is the entry which named that place.
        if(place == lastPlace && std::regex_match(message, indented))
        {
            folded.back().details.push_back(line);
            continue;
        }
        folded.push_back({line, m[1], std::stoi(m[2]), {}, ""});
        lastPlace = place;
    }
    return folded;
}
