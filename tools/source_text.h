// The compilers' source files read as lines of text. A file that cannot be read, or that is not text with LF or
// CRLF line ends, is refused with the reason: a byte-order mark or CR-only line ends are named, not misparsed.
#pragma once

#include <string>
#include <vector>

struct SourceProblem {
    int line = 0;        // 0 when the file as a whole cannot be read
    std::string message; // "cannot read PATH: REASON" for the whole file, the reason alone for a line
};

// Reads `path` into `lines` without their line ends; false when it cannot, and `problem` says why.
bool readSourceLines(const std::string& path, std::vector<std::string>& lines, SourceProblem& problem);
