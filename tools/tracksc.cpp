// vantrel-tracksc: compiles the sync tracks into the host's header of sync data: the tracks that some shader
// declares as a float uniform and, when a shader declares a music datum (iBeat, iNoteTime, iNotePitch,
// iNoteVelocity), the song's note starts. What no shader reads is left out, so a build carries nothing for it.
//
// usage: vantrel-tracksc TRACKS --header FILE.h [--shaders DIR] [--song SONG --production PRODUCTION]
//
// A TRACKS file that is not there is no tracks. Without --shaders every track is carried and no music data.
// Exit status: 0 when the header is written; 2 for a bad argument or a bad source, found before anything is
// written ("FILE:LINE: message"); 1 when writing fails, and the header then holds what it held before.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/output_file.h"
#include "compilers/production_compiler.h"
#include "compilers/song_compiler.h"
#include "compilers/tracks_compiler.h"

namespace {

const char usageText[] =
    "usage: vantrel-tracksc TRACKS --header FILE.h [--shaders DIR] [--song SONG --production PRODUCTION]\n"
    "  --header      the host's header of sync data (core/sync_data.h)\n"
    "  --shaders     the shader tree: only the tracks its .frag files declare as uniform float are carried, and\n"
    "                the music data when one declares iBeat, iNoteTime, iNotePitch or iNoteVelocity\n"
    "  --song        the song whose note starts the music data read, with the production for its timing\n"
    "A TRACKS file that is not there is no tracks.\n"
    "exit status: 0 written; 2 bad argument or bad source, nothing written; 1 writing failed, header as before\n";

int usage()
{
    std::fputs(usageText, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tracksPath, headerPath, shaderDir, songPath, productionPath;
    for(int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        std::string* value = arg == "--header"       ? &headerPath
                             : arg == "--shaders"    ? &shaderDir
                             : arg == "--song"       ? &songPath
                             : arg == "--production" ? &productionPath
                                                     : nullptr;
        if(arg == "--help" || arg == "-h")
        {
            std::fputs(usageText, stdout);
            return 0;
        }
        if(value && i + 1 < argc && value->empty())
            *value = argv[++i];
        else if(!value && tracksPath.empty() && arg.rfind("-", 0) != 0)
            tracksPath = arg;
        else
            return usage();
    }
    if(tracksPath.empty() || headerPath.empty() || songPath.empty() != productionPath.empty()) return usage();
    if(!outputPathsUsable("vantrel-tracksc", {headerPath})) return 2;

    Tracks tracks;
    SourceProblem problem;
    if(!compileTracks(tracksPath, tracks, problem))
    {
        printSourceProblem("vantrel-tracksc", tracksPath, problem);
        return 2;
    }
    std::set<std::string> declared;
    if(shaderDir.empty())
        for(const Track& track : tracks.tracks) declared.insert(track.name);
    else
    {
        std::error_code error;
        std::filesystem::recursive_directory_iterator files(shaderDir, error), end;
        if(error)
        {
            std::fprintf(stderr, "vantrel-tracksc: cannot read --shaders %s: %s\n", shaderDir.c_str(),
                         error.message().c_str());
            return 2;
        }
        for(; files != end; files.increment(error))
        {
            if(files->path().extension() != ".frag") continue;
            std::string text;
            if(!readSourceFile(files->path().string(), text, problem))
            {
                std::fprintf(stderr, "vantrel-tracksc: %s\n", problem.message.c_str());
                return 2;
            }
            declared.merge(declaredFloatUniforms(text));
        }
    }
    CompiledSong song;
    if(!songPath.empty() && declaresMusicData(declared))
    {
        Production production;
        if(!compileProduction(productionPath, production, problem))
        {
            printSourceProblem("vantrel-tracksc", productionPath, problem);
            return 2;
        }
        if(!compileSong(songPath, songTiming(production), song, problem))
        {
            printSourceProblem("vantrel-tracksc", songPath, problem);
            return 2;
        }
    }
    const std::string source = tracksPath.substr(tracksPath.find_last_of('/') + 1);
    const std::string header =
        syncDataHeader(tracks, declared, songPath.empty() ? nullptr : &song.noteStarts, source);
    std::string error;
    if(!writeOutputs({{headerPath, header}}, error))
    {
        std::fprintf(stderr, "vantrel-tracksc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
