// vantrel-prodc: compiles the production source (the show's timeline) into the shaders' include and the host's
// header, and lists the timeline.
//
// usage: vantrel-prodc PRODUCTION [--glsl FILE.glsl] [--header FILE.h] [--list FILE | --list -]
//
// Exit status: 0 when the files are written; 2 for a bad argument or a bad production, found before anything is
// written ("PRODUCTION:LINE: message"); 1 when writing fails, and the files then hold what they held before.
#include <cstdio>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "compilers/production_compiler.h"

namespace {

const char usageText[] =
    "usage: vantrel-prodc PRODUCTION [--glsl FILE.glsl] [--header FILE.h] [--list FILE | --list -]\n"
    "  --glsl    the shaders' include: tempo, kaleidoscope windows, title cards, the scenes' beat pulse\n"
    "  --header  the host's header: the scene table, the demo's length, the stills, windows and cards\n"
    "  --list    the timeline in seconds and beats, one line per scene, window and card (- for stdout)\n"
    "exit status: 0 written; 2 bad argument or bad production, nothing written; 1 writing failed, files as before\n";

int usage()
{
    std::fputs(usageText, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string sourcePath, glslPath, headerPath, listPath;
    for(int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        std::string* value = arg == "--glsl"     ? &glslPath
                             : arg == "--header" ? &headerPath
                             : arg == "--list"   ? &listPath
                                                 : nullptr;
        if(arg == "--help" || arg == "-h")
        {
            std::fputs(usageText, stdout);
            return 0;
        }
        if(value && i + 1 < argc && value->empty())
            *value = argv[++i];
        else if(!value && sourcePath.empty() && arg.rfind("-", 0) != 0)
            sourcePath = arg;
        else
            return usage();
    }
    if(sourcePath.empty() || (glslPath.empty() && headerPath.empty() && listPath.empty())) return usage();
    if(!outputPathsUsable("vantrel-prodc", {glslPath, headerPath, listPath == "-" ? std::string() : listPath}))
        return 2;

    Production production;
    SourceProblem problem;
    if(!compileProduction(sourcePath, production, problem))
    {
        printSourceProblem("vantrel-prodc", sourcePath, problem);
        return 2;
    }
    const std::string source = sourcePath.substr(sourcePath.find_last_of('/') + 1);
    const std::string glsl = productionGlsl(production, source), header = productionHeader(production, source),
                      listing = productionListing(production, source);
    std::vector<PendingOutput> outputs;
    if(!glslPath.empty()) outputs.push_back({glslPath, glsl});
    if(!headerPath.empty()) outputs.push_back({headerPath, header});
    if(!listPath.empty() && listPath != "-") outputs.push_back({listPath, listing});
    std::string error;
    if(!writeOutputs(outputs, error))
    {
        std::fprintf(stderr, "vantrel-prodc: %s\n", error.c_str());
        return 1;
    }
    if(listPath == "-") std::fputs(listing.c_str(), stdout);
    return 0;
}
