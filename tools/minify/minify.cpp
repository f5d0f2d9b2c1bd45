// Minifies GLSL fragment shaders that are linked together, as the party build embeds them. Usage:
//   vantrel-minify --out-dir DIR FILE...
// Each FILE (includes already expanded) is written to DIR under its own file name, with the names the files
// share renamed alike. A bad argument or a shader the minifier does not handle ends it with exit code 2 before
// anything is written; a failed write with 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "minify/minifier.h"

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

    std::vector<ShaderUnit> units;
    for(const std::string& path : paths)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        if(!in || std::filesystem::is_directory(path) || !(text << in.rdbuf()))
        {
            std::fprintf(stderr, "vantrel-minify: cannot read %s\n", path.c_str());
            return 2;
        }
        units.push_back({path, text.str()});
    }
    MinifyProblem problem;
    if(!minifyShaders(units, problem))
    {
        std::fprintf(stderr, "vantrel-minify: %s:%d: %s\n", problem.unit.c_str(), problem.line,
                     problem.message.c_str());
        return 2;
    }
    // Every output is finished under its temporary name before any of them takes its final name.
    std::vector<std::unique_ptr<OutputFile>> files;
    for(const ShaderUnit& unit : units)
    {
        const std::string name = std::filesystem::path(unit.name).filename().string();
        files.push_back(std::make_unique<OutputFile>(outDir + "/" + name));
        if(!files.back()->write(unit.text.data(), unit.text.size()) || !files.back()->finish())
        {
            std::fprintf(stderr, "vantrel-minify: %s\n", files.back()->error().c_str());
            return 1;
        }
    }
    for(auto& file : files)
        if(!file->commit())
        {
            std::fprintf(stderr, "vantrel-minify: %s\n", file->error().c_str());
            return 1;
        }
    return 0;
}
