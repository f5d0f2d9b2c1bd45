// vantrel-songc: compiles the song source into the song-data block and the synthesizer's layout include.
//
// usage: vantrel-songc SONG --production PRODUCTION --out FILE.bin --layout FILE.glsl
//        vantrel-songc SONG --production PRODUCTION --dump
//
// The production gives the tempo, which the layout passes on to the synthesizer, and the demo's length. --dump
// lists the compiled song's notes on stdout, track by track at their song times, so that a changed note shows in
// a diff.
//
// Exit status: 0 when both files are written; 2 for a bad argument or a song the sequencer cannot play, found
// before anything is written ("SONG:LINE: message"); 1 when writing fails. Both files are complete before
// either replaces its final name, so after a failure both names hold what they held before.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/output_file.h"
#include "compilers/production_compiler.h"
#include "compilers/song_compiler.h"

namespace {

const char usageText[] =
    "usage: vantrel-songc SONG --production PRODUCTION --out FILE.bin --layout FILE.glsl\n"
    "       vantrel-songc SONG --production PRODUCTION --dump   (the notes by track at their song times, on stdout)\n"
    "exit status: 0 written; 2 bad argument or bad song, nothing written; 1 writing failed, both files as before\n";

int usage()
{
    std::fputs(usageText, stderr);
    return 2;
}

// Two names of the same file would leave one output in place of the other.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ignored;
    auto resolved = [&](const std::string& path) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
    };
    const std::filesystem::path first = resolved(a);
    return !first.empty() && first == resolved(b);
}

} // namespace

int main(int argc, char** argv)
{
    std::string songPath, productionPath, outPath, layoutPath;
    bool dump = false;
    for(int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if(a == "--dump" && !dump)
            dump = true;
        else if((a == "--out" || a == "--layout" || a == "--production") && i + 1 < argc)
            (a == "--out" ? outPath : a == "--layout" ? layoutPath : productionPath) = argv[++i];
        else if(!a.empty() && a[0] != '-' && songPath.empty())
            songPath = a;
        else
            return usage();
    }
    if(songPath.empty() || productionPath.empty() || dump == !(outPath.empty() && layoutPath.empty()) ||
       (!dump && (outPath.empty() || layoutPath.empty())))
        return usage();
    if(!dump && sameFile(outPath, layoutPath))
    {
        std::fprintf(stderr, "vantrel-songc: --out and --layout name the same file, %s\n", outPath.c_str());
        return 2;
    }
    if(!outputPathsUsable("vantrel-songc", {outPath, layoutPath})) return 2;

    Production production;
    SourceProblem problem;
    if(!compileProduction(productionPath, production, problem))
    {
        printSourceProblem("vantrel-songc", productionPath, problem);
        return 2;
    }
    CompiledSong song;
    if(!compileSong(songPath, songTiming(production), song, problem))
    {
        printSourceProblem("vantrel-songc", songPath, problem);
        return 2;
    }
    if(dump)
    {
        std::fputs(song.notes.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::string_view block(reinterpret_cast<const char*>(song.block.data()), song.block.size());
    std::string error;
    if(!writeOutputs({{layoutPath, song.layout}, {outPath, block}}, error))
    {
        std::fprintf(stderr, "vantrel-songc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
