// The include lines of a shader source expanded: the embedding tool and the studio build the very same text
// from a source and the files it includes, and the studio maps the lines of that text back to their files.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Where a line of an expanded text comes from: the included file's name (empty for the source itself) and the
// line there, counted from 1.
struct LineOrigin {
    std::string file;
    int line;
};

// Reads the text of the file an include line names; false when there is none.
using IncludeReader = std::function<bool(const std::string& name, std::string& text)>;

// The source with every line that starts `#include "NAME"` replaced by the text of NAME; every line of the
// result ends with LF. False when an include cannot be read, and `missing` names it. `origins`, when given,
// gets one entry for each line of the result.
bool expandIncludes(const std::string& source, const IncludeReader& readInclude, std::string& expanded,
                    std::string& missing, std::vector<LineOrigin>* origins = nullptr);
