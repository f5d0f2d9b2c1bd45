// The compilers' source files read as lines of text. A file that cannot be read, or that is not text with LF or
// CRLF line ends, is refused with the reason: a byte-order mark or CR-only line ends are named, not misparsed.
// Also where a shader source, which must be ASCII, is not.
#pragma once

#include <string>
#include <vector>

struct SourceProblem {
    int line = 0;        // 0 when the file as a whole cannot be read
    std::string message; // "cannot read PATH: REASON" for the whole file, the reason alone for a line
};

// Reads the whole of `path` into `bytes`; false when it cannot, and `problem` says why. A pipe, which could keep
// the reader waiting without end, is refused, and so is anything longer than 64 MiB (a device that never ends).
bool readSourceFile(const std::string& path, std::string& bytes, SourceProblem& problem);
// Says on stderr why a source was refused: "PATH:LINE: reason" for a line, "PROGRAM: reason" for the whole file.
void printSourceProblem(const char* program, const std::string& path, const SourceProblem& problem);
// Reads `path` into `lines` without their line ends; false when it cannot, and `problem` says why.
bool readSourceLines(const std::string& path, std::vector<std::string>& lines, SourceProblem& problem);

struct TextPlace {
    int line = 0, column = 0; // counted from 1, the column in bytes
};

// The place of the first byte of `text` that is not ASCII; line 0 when every byte is ASCII.
TextPlace firstNonAsciiByte(const std::string& text);
