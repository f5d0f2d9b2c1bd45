// Minifies GLSL fragment shaders that are linked together, as the party build embeds them. Usage:
//   vantrel-minify --out-dir DIR FILE...
// Each FILE (includes already expanded) is written to DIR under its own file name, with the names the files
// share renamed alike. A bad argument, an output that cannot go where it is named, or a shader that is not ASCII,
// not valid GLSL or not handled by the minifier ends it with exit code 2 before anything is written; a failed
// write, or a minified text that the GLSL compiler refuses, with 1 and nothing written.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "compilers/minifier.h"
#include "compilers/source_text.h"

int main(int argc, char** argv)
{
    const char usage[] = "usage: vantrel-minify --out-dir DIR FILE...\n";
    std::string outDir;
    std::vector<std::string> paths;
    for(int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if(arg == "--out-dir" && i + 1 < argc)
            outDir = argv[++i];
        else if(arg.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "vantrel-minify: unknown option %s\n%s", arg.c_str(), usage);
            return 2;
        }
        else
            paths.push_back(arg);
    }
    if(outDir.empty() || paths.empty())
    {
        std::fputs(usage, stderr);
        return 2;
    }

    // Where each output goes, checked before any work.
    std::vector<PendingOutput> outputs;
    std::set<std::string> names;
    for(const std::string& path : paths)
    {
        const std::string name = std::filesystem::path(path).filename().string();
        outputs.push_back({outDir + "/" + name, {}});
        std::string problem = outputPathProblem(outputs.back().path);
        if(problem.empty() && !names.insert(name).second)
            problem = "two inputs are named " + name + ", and each output takes its input's name";
        if(!problem.empty())
        {
            std::fprintf(stderr, "vantrel-minify: %s\n", problem.c_str());
            return 2;
        }
    }

    std::vector<ShaderUnit> units;
    for(const std::string& path : paths)
    {
        std::string text;
        SourceProblem unread;
        if(!readSourceFile(path, text, unread))
        {
            std::fprintf(stderr, "vantrel-minify: %s\n", unread.message.c_str());
            return 2;
        }
        const TextPlace place = firstNonAsciiByte(text);
        if(place.line > 0)
        {
            std::fprintf(stderr, "vantrel-minify: %s:%d:%d: shader sources are ASCII\n", path.c_str(), place.line,
                         place.column);
            return 2;
        }
        units.push_back({path, text});
    }
    MinifyProblem problem;
    if(!minifyShaders(units, problem))
    {
        if(problem.line > 0)
            std::fprintf(stderr, "vantrel-minify: %s:%d: %s\n", problem.unit.c_str(), problem.line,
                         problem.message.c_str());
        else
            std::fprintf(stderr, "vantrel-minify: %s: %s\n", problem.unit.c_str(), problem.message.c_str());
        return problem.minifierFault ? 1 : 2;
    }
    for(size_t u = 0; u < units.size(); ++u) outputs[u].bytes = units[u].text;
    std::string error;
    if(writeOutputs(outputs, error)) return 0;
    std::fprintf(stderr, "vantrel-minify: %s\n", error.c_str());
    return 1;
}
