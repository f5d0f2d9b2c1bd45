// vantrel-fontc: compiles the readable font source into the block the overlay reads from fontTexture.
// Usage:
//   vantrel-fontc FONT --out FILE
//
// Exit status: 0 when the block is written; 2 for a bad argument or a bad font, found before anything is written
// ("FONT:LINE: message"); 1 when writing fails, and FILE then holds what it held before.
#include <cstdio>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "font_compiler.h"

namespace {

const char usageText[] =
    "usage: vantrel-fontc FONT --out FILE\n"
    "exit status: 0 written; 2 bad argument or bad font, nothing written; 1 writing failed, FILE as before\n";

} // namespace

int main(int argc, char** argv)
{
    std::string fontPath, outPath;
    for(int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if(arg == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if(fontPath.empty() && arg.rfind("--", 0) != 0)
            fontPath = arg;
        else
            fontPath.clear(), i = argc;
    }
    if(fontPath.empty() || outPath.empty())
    {
        std::fputs(usageText, stderr);
        return 2;
    }
    const std::string outProblem = outputPathProblem(outPath);
    if(!outProblem.empty())
    {
        std::fprintf(stderr, "vantrel-fontc: %s\n", outProblem.c_str());
        return 2;
    }

    std::vector<unsigned char> block;
    SourceProblem problem;
    if(!compileFont(fontPath, block, problem))
    {
        if(problem.line)
            std::fprintf(stderr, "%s:%d: %s\n", fontPath.c_str(), problem.line, problem.message.c_str());
        else
            std::fprintf(stderr, "vantrel-fontc: %s\n", problem.message.c_str());
        return 2;
    }
    OutputFile out(outPath);
    if(!out.write(block.data(), block.size()) || !out.commit())
    {
        std::fprintf(stderr, "vantrel-fontc: %s\n", out.error().c_str());
        return 1;
    }
    return 0;
}
