// vantrel-fontc: compiles the readable font source into the font block and, when asked, the overlay's include of
// its decoded words.
// Usage:
//   vantrel-fontc FONT [--out FILE] [--glsl FILE.glsl] [--sheet FILE.png]
// --sheet draws every glyph and string of the compiled font into a PNG file, to see a change without a window.
//
// Exit status: 0 when the files are written; 2 for a bad argument or a bad font, found before anything is written
// ("FONT:LINE: message"); 1 when writing fails, and the files then hold what they held before.
#include <cstdio>
#include <string>
#include <vector>

#include "common/media_files.h"
#include "common/output_file.h"
#include "compilers/font_compiler.h"

namespace {

const char usageText[] =
    "usage: vantrel-fontc FONT [--out FILE] [--glsl FILE.glsl] [--sheet FILE.png] (at least one output)\n"
    "exit status: 0 written; 2 bad argument or bad font, nothing written; 1 writing failed, files as before\n";

} // namespace

int main(int argc, char** argv)
{
    std::string fontPath, outPath, glslPath, sheetPath;
    for(int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if(arg == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if(arg == "--glsl" && i + 1 < argc)
            glslPath = argv[++i];
        else if(arg == "--sheet" && i + 1 < argc)
            sheetPath = argv[++i];
        else if(fontPath.empty() && arg.rfind("--", 0) != 0)
            fontPath = arg;
        else
            fontPath.clear(), i = argc;
    }
    if(fontPath.empty() || (outPath.empty() && glslPath.empty() && sheetPath.empty()))
    {
        std::fputs(usageText, stderr);
        return 2;
    }
    if(!outputPathsUsable("vantrel-fontc", {outPath, glslPath, sheetPath})) return 2;

    std::vector<unsigned char> block;
    SourceProblem problem;
    if(!compileFont(fontPath, block, problem))
    {
        printSourceProblem("vantrel-fontc", fontPath, problem);
        return 2;
    }
    std::vector<PendingOutput> outputs;
    if(!outPath.empty()) outputs.push_back({outPath, {reinterpret_cast<const char*>(block.data()), block.size()}});
    const std::string include =
        glslPath.empty() ? "" : fontInclude(block, fontPath.substr(fontPath.find_last_of('/') + 1));
    if(!glslPath.empty()) outputs.push_back({glslPath, include});
    std::string sheet;
    if(!sheetPath.empty())
    {
        int width, height;
        std::vector<unsigned char> rgb;
        fontSheet(block, width, height, rgb);
        if(!encodePng(rgb.data(), width, height, false, sheet))
        {
            std::fprintf(stderr, "vantrel-fontc: cannot write %s: the sheet could not be compressed\n",
                         sheetPath.c_str());
            return 1;
        }
        outputs.push_back({sheetPath, sheet});
    }
    std::string error;
    if(!writeOutputs(outputs, error))
    {
        std::fprintf(stderr, "vantrel-fontc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
