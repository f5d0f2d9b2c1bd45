// A driver's compile log told in the lines of the files as written: the line numbers of an expanded source (the
// synthesizer with the song layout in place of its include) are mapped back to the file and line they came from.
#pragma once

#include <string>
#include <vector>

#include "compilers/shader_include.h"

// Rewrites every line reference of the log that the driver gives as its string 0 and a line ("0:12(5): error"
// from Mesa, "0(12) : error" from NVIDIA, "ERROR: 0:12: " from others) as "FILE:LINE:COLUMN: " or "FILE:LINE: ".
// `origins` has one entry per line of the source the driver saw (none: its lines are the file's own); a line of
// the source itself is named `sourceFile`, an included one after the include.
std::string mapLogLines(const std::string& log, const std::string& sourceFile,
                        const std::vector<LineOrigin>& origins = {});

// One entry of a problem as the panel shows it: a line of its text and, folded under it, the lines that go on
// about the same error (the list of candidate functions a driver gives after "no matching function").
struct FoldedLine {
    std::string line;
    std::string file; // the place the line names ("" when it names none)
    int lineNumber = 0;
    std::vector<std::string> details;
    std::string sourceText; // the line of the file it names as written, when the studio has it
};
// The lines of a problem's text (mapLogLines' form): a line that names the place of the line before it and whose
// message after "error:" or "warning:" is indented goes on about that line's error.
std::vector<FoldedLine> foldProblem(const std::string& text);
