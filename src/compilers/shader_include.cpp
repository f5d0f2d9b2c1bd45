// Include expansion of shader sources, with the origin of every line.
#include "compilers/shader_include.h"

#include <sstream>

// Expansion goes one level deep: included text is appended unscanned, so an include line inside it
// stays as written. On false, `expanded` and `origins` keep what preceded the failing line.
bool expandIncludes(const std::string& source, const IncludeReader& readInclude, std::string& expanded,
                    std::string& missing, std::vector<LineOrigin>* origins)
{
    std::istringstream lines(source);
    std::string line;
    const std::string directive = "#include \"";
    int lineNumber = 0;
    expanded.clear();
    if(origins) origins->clear();
    while(std::getline(lines, line))
    {
        ++lineNumber;
        if(line.rfind(directive, 0) != 0)
        {
            expanded += line + '\n';
            if(origins) origins->push_back({"", lineNumber});
            continue;
        }
        const size_t end = line.find('"', directive.size());
        const std::string name = line.substr(directive.size(), end - directive.size());
        std::string included;
        // With no closing quote, `name` is the rest of the line and the reader is not called.
        if(end == std::string::npos || !readInclude(name, included))
        {
            missing = name;
            return false;
        }
        // Without this LF the next source line would join the included text's last line, leaving
        // `origins` one entry short.
        if(!included.empty() && included.back() != '\n') included += '\n';
        expanded += included;
        if(origins)
        {
            int includedLine = 0;
            for(char ch : included)
                if(ch == '\n') origins->push_back({name, ++includedLine});
        }
    }
    return true;
}
