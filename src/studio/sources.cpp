// Watching the source tree and rebuilding from it through the core's build steps.
#include "studio/sources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "common/clock.h"
#include "compilers/font_compiler.h"
#include "compilers/production_compiler.h"
#include "compilers/song_compiler.h"
#include "compilers/source_text.h"
#include "core/build.h"
#include "core/embedded.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/screen.h"
#include "core/frame.h"
#include "studio/build_thread.h"
#include "studio/events.h"
#include "studio/music_jobs.h"
#include "studio/programs.h"
#include "studio/source_lines.h"

namespace {

enum class Kind { production, loading, post, overlay, synth, song, font, scene, unit };

// A file as last seen on disk: a save changes one of these (an editor that writes a new file and renames it over
// the old one changes the inode).
struct Signature {
    bool exists = false;
    long long seconds = 0, nanoseconds = 0, size = 0, inode = 0;
    bool operator==(const Signature&) const = default;
};

struct SourceFile {
    Kind kind = Kind::scene;
    int index = 0;        // the scene's row or the unit's place
    std::string relative; // from the tree's root, as messages name it
    Signature seen;
    double changedAt = -1; // monotonic seconds of the change not yet handled, or -1
};

std::string root;
std::vector<SourceFile> files;
std::map<std::string, std::string> problems;                   // relative path -> what is wrong
std::map<std::string, std::vector<FoldedLine>> foldedProblems; // the same, as the panel shows them

// What each program was last built from (the overlay and the synthesizer with their includes expanded), the
// overlay's and the synthesizer's files as read, the song in use and the font's include.
std::string loadingText, postText, overlayText, overlayFileText, soundText, synthText, fontIncludeText;
std::vector<std::string> sceneTexts, unitTexts;
CompiledSong song;
// The song and the synthesizer's file as read last, which the next synthesizer program is built from.
CompiledSong wantedSong;
std::string wantedSynth;
// The tree's production: the shaders' include, empty until it compiles, and the song's timing, the built-in one
// until then.
std::string productionIncludeText;
SongTiming productionTiming = {beatsPerMinute, demoLength};
SourceChange pictureChange; // the change whose picture has not been shown yet
std::string pictureFile;
double reloadedAt = 0; // wall-clock seconds of the last reload of everything
// The production in use, for the panel's strip and its edits.
Production production;
bool productionRead = false;

Signature signatureOf(const std::string& path)
{
    struct stat info;
    if(stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size, (long long)info.st_ino};
}

// What made the studio read the file: its save, or a reload of everything after it.
SourceChange changeOf(const SourceFile& file)
{
    const double saved = file.seen.exists ? double(file.seen.seconds) + file.seen.nanoseconds * 1e-9 : 0.0;
    if(reloadedAt > saved) return {reloadedAt, true};
    return {saved, false};
}

// The line `number` of a file of the tree as written ("" when the studio cannot read it).
std::string lineOfFile(const std::string& relative, int number)
{
    std::ifstream in(root + "/" + relative, std::ios::binary);
    std::string line;
    for(int i = 0; i < number && std::getline(in, line); ++i)
        if(i + 1 == number) return line;
    return "";
}

void problem(const std::string& file, const std::string& message)
{
    problems[file] = message;
    std::vector<FoldedLine> folded = foldProblem(message);
    for(FoldedLine& line : folded)
        if(line.lineNumber > 0) line.sourceText = lineOfFile(line.file, line.lineNumber);
    foldedProblems[file] = folded;
    tellEvent(message);
}

// The file builds again: a problem it had is gone, which is said.
void solved(const std::string& file)
{
    if(!problems.erase(file)) return;
    foldedProblems.erase(file);
    tellEvent(file + ": fixed, the error is gone");
}

// The text of a shader file as the build embeds it: LF line ends, ASCII only.
bool readShader(const SourceFile& file, std::string& text)
{
    const std::string path = root + "/" + file.relative;
    std::ifstream in(path, std::ios::binary);
    if(!in)
    {
        problem(file.relative, file.relative + ": cannot be read (" + std::strerror(errno) +
                                   "); the last good "
                                   "version stays");
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    std::erase(text, '\r');
    const TextPlace place = firstNonAsciiByte(text);
    if(place.line > 0)
    {
        problem(file.relative, file.relative + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
                                   ": shader sources are ASCII; the last good version stays");
        return false;
    }
    return true;
}

// A compiler's refusal as FILE:LINE: REASON, or FILE: REASON when the file as a whole cannot be read.
std::string refusal(const SourceFile& file, const SourceProblem& why, const char* consequence)
{
    return file.relative + (why.line > 0 ? ":" + std::to_string(why.line) : "") + ": " + why.message + " (" +
           consequence + ")";
}

// A failed build's driver log in the lines of the file as written.
void buildFailed(const std::string& file, const std::string& log, const std::vector<LineOrigin>& origins = {},
                 const char* consequence = "the last good program stays")
{
    problem(file, mapLogLines(log, file, origins) + "(" + consequence + ")");
}

SourceFile& fileOf(Kind kind, int index = 0)
{
    for(SourceFile& file : files)
        if(file.kind == kind && file.index == index) return file;
    return files.front(); // every kind is in the table
}

// The includes the studio has besides the song's layout: the production's for every shader, the font's for the
// overlay. Their lines are named after the file they are compiled from.
bool readInclude(const std::string& name, std::string& text)
{
    text = name == "production.glsl" ? productionIncludeText : name == "font_values.glsl" ? fontIncludeText : "";
    return !text.empty();
}

// `text` with its includes in place, and where each line comes from; false (and the problem told) when it includes
// a file that the studio does not have.
bool expandShader(const SourceFile& file, const std::string& text, std::string& expanded,
                  std::vector<LineOrigin>& origins)
{
    std::string missing;
    if(!expandIncludes(text, readInclude, expanded, missing, &origins))
    {
        problem(file.relative, file.relative + ": includes \"" + missing +
                                   "\", which the studio does not have (the last good program stays)");
        return false;
    }
    for(LineOrigin& origin : origins)
        if(!origin.file.empty())
            origin.file =
                fileOf(origin.file == "production.glsl" ? Kind::production : Kind::font).relative + " (its include)";
    return true;
}

void built(const SourceFile& file, const std::string& what)
{
    solved(file.relative);
    tellEvent(file.relative + ": " + what);
    pictureChange = changeOf(file);
    pictureFile = file.relative;
}

// The file whose change the rebuilds asked for now come from, when it is not their own: the production, which
// every program includes. Their messages and the time to their picture are the production's.
const SourceFile* includeChanged = nullptr;

// What each file's newest rebuild is made from, while one is on its way.
std::map<std::string, std::string> requestedTexts;

// Whether `text` is to be built for `target`, whose programs in use were built from `builtText`: not when a
// rebuild of the same text is on its way, nor when it is the text in use, which supersedes any rebuild on its way.
bool needsRebuild(const std::string& target, const std::string& text, const std::string& builtText, bool force)
{
    const auto requested = requestedTexts.find(target);
    if(force) return true;
    if(requested == requestedTexts.end()) return text != builtText;
    if(requested->second == text) return false;
    if(text != builtText) return true;
    supersedeRebuilds(target);
    requestedTexts.erase(requested);
    return false;
}

void request(const std::string& text, Rebuild rebuild)
{
    requestedTexts[rebuild.target] = text;
    rebuild.finish = [target = rebuild.target, finish = std::move(rebuild.finish)](bool superseded, double seconds) {
        if(!superseded) requestedTexts.erase(target);
        finish(superseded, seconds);
    };
    requestRebuild(std::move(rebuild));
}

std::string inSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, " in %.2f s", seconds);
    return text;
}

// Every program of a scene row: the one for every time and those of its early time ranges.
struct SceneRow {
    SceneProgram programs[1 + maxEarlyRanges] = {};
    BuildProblem log;
    bool built = false;
};

void freeSceneRow(SceneRow& result)
{
    for(SceneProgram& program : result.programs)
    {
        freeProgram(program.program);
        program = {};
    }
}

// On the build thread: every program of the row from `text`, or none (and the log) when one does not build.
void buildSceneRow(int row, const std::string& text, SceneRow& result, std::vector<FirstDraw>& made)
{
    const std::string& sceneFile = fileOf(Kind::scene, row).relative;
    const ShaderSource source = {sceneFile.c_str(), text.c_str(), int(text.size())};
    const int ranges = int(scenes[row].earlyRangeEnds.size());
    for(int range = -1; range < ranges; ++range)
    {
        result.programs[range + 1] = buildSceneProgram(row, range, &source, &result.log);
        if(!result.programs[range + 1].program) return freeSceneRow(result);
    }
    result.built = true;
    for(int range = -1; range < ranges; ++range) made.push_back({result.programs[range + 1].program, DrawnAs::scene});
}

// Puts a row's programs in use in place of the ones they replace, or reports why they did not build. `saved`: the
// file whose save it was.
void useSceneRow(int row, const std::string& text, SceneRow& result, const SourceFile& saved, double seconds,
                 const std::vector<LineOrigin>& origins = {})
{
    const std::string& sceneFile = fileOf(Kind::scene, row).relative;
    if(!result.built) return buildFailed(sceneFile, result.log.text, origins);
    freeProgram(scenePrograms[row].program);
    scenePrograms[row] = result.programs[0];
    for(int range = 0; range < int(scenes[row].earlyRangeEnds.size()); ++range)
    {
        freeProgram(earlyScenePrograms[row][range].program);
        earlyScenePrograms[row][range] = result.programs[range + 1];
    }
    sceneTexts[row] = text;
    solved(sceneFile);
    built(saved, std::string("rebuilt the ") + scenes[row].name + " program" + inSeconds(seconds));
}

void reloadScene(SourceFile& file, bool force)
{
    std::string written, text;
    std::vector<LineOrigin> origins;
    if(!readShader(file, written) || !expandShader(file, written, text, origins)) return;
    if(!needsRebuild(file.relative, text, sceneTexts[file.index], force)) return solved(file.relative);
    const int row = file.index;
    const SourceFile* saved = includeChanged ? includeChanged : &file;
    auto result = std::make_shared<SceneRow>();
    request(text, {file.relative, [=](std::vector<FirstDraw>& made) { buildSceneRow(row, text, *result, made); },
                   [=](bool superseded, double seconds) {
                       if(superseded) return freeSceneRow(*result);
                       useSceneRow(row, text, *result, *saved, seconds, origins);
                   }});
}

// A library unit compiled again; `relink`: every scene program that links it is rebuilt with it at once.
void reloadUnit(SourceFile& file, bool force, bool relink = true)
{
    std::string text;
    if(!readShader(file, text)) return;
    if(!needsRebuild(file.relative, text, unitTexts[file.index], force)) return solved(file.relative);
    struct Result {
        GLuint shader = 0;
        BuildProblem log;
        std::vector<int> rows;
        std::vector<SceneRow> scenes;
    };
    const int unit = file.index;
    const SourceFile* saved = &file;
    auto result = std::make_shared<Result>();
    const auto build = [=](std::vector<FirstDraw>& made) {
        const ShaderSource source = {saved->relative.c_str(), text.c_str(), int(text.size())};
        result->shader = compileShader(source, "", &result->log);
        if(!result->shader || !relink) return;
        // The new unit is linked in place of the one in use, which the main thread replaces in `finish`.
        const GLuint inUse = libraryUnitShaders[unit];
        libraryUnitShaders[unit] = result->shader;
        for(int row = 0; row < sceneCount; ++row)
            for(int linked : scenes[row].libraryUnits)
                if(linked == unit) result->rows.push_back(row);
        result->scenes.resize(result->rows.size());
        for(size_t i = 0; i < result->rows.size(); ++i)
            buildSceneRow(result->rows[i], sceneTexts[result->rows[i]], result->scenes[i], made);
        libraryUnitShaders[unit] = inUse;
    };
    const auto finish = [=](bool superseded, double seconds) {
        if(superseded)
        {
            for(SceneRow& row : result->scenes) freeSceneRow(row);
            return freeShader(result->shader);
        }
        if(!result->shader) return buildFailed(saved->relative, result->log.text);
        const GLuint old = libraryUnitShaders[unit];
        libraryUnitShaders[unit] = result->shader;
        unitTexts[unit] = text;
        solved(saved->relative);
        for(size_t i = 0; i < result->rows.size(); ++i)
        {
            const int row = result->rows[i];
            // A rebuild of the scene's own file that comes later links the new unit itself.
            if(rebuildPending(fileOf(Kind::scene, row).relative))
                freeSceneRow(result->scenes[i]);
            else
                useSceneRow(row, sceneTexts[row], result->scenes[i], *saved, seconds);
        }
        freeShader(old);
    };
    request(text, {file.relative, build, finish});
}

// The loading and post programs: one file each.
void reloadScreenProgram(SourceFile& file, bool force)
{
    const bool loading = file.kind == Kind::loading;
    std::string written, text;
    std::vector<LineOrigin> origins;
    if(!readShader(file, written) || !expandShader(file, written, text, origins)) return;
    if(!needsRebuild(file.relative, text, loading ? loadingText : postText, force)) return solved(file.relative);
    struct Result {
        GLuint program = 0;
        BuildProblem log;
    };
    const SourceFile *saved = &file, *cause = includeChanged ? includeChanged : &file;
    auto result = std::make_shared<Result>();
    const auto build = [=](std::vector<FirstDraw>& made) {
        const ShaderSource source = {saved->relative.c_str(), text.c_str(), int(text.size())};
        result->program = buildSingleShaderProgram(source, &result->log);
        made.push_back({result->program, loading ? DrawnAs::scene : DrawnAs::post});
    };
    const auto finish = [=](bool superseded, double) {
        if(superseded) return freeProgram(result->program);
        if(!result->program) return buildFailed(saved->relative, result->log.text, origins);
        freeProgram(loading ? loadingProgram : postProgram);
        (loading ? useLoadingProgram : usePostProgram)(result->program);
        (loading ? loadingText : postText) = text;
        solved(saved->relative);
        built(*cause, saved == cause ? "rebuilt its program" : "rebuilt the " + saved->relative + " program");
    };
    request(text, {file.relative, build, finish});
}

// The overlay's programs include the font's decoded words: a save of either builds both programs again, the
// one for every time and the one after the titles. Neither is replaced unless both build.
void reloadOverlay(bool overlaySaved, bool fontSaved, bool force)
{
    SourceFile &overlayFile = fileOf(Kind::overlay), &fontFile = fileOf(Kind::font);
    if(fontSaved)
    {
        std::vector<unsigned char> block;
        SourceProblem why;
        if(!compileFont(root + "/" + fontFile.relative, block, why))
            problem(fontFile.relative, refusal(fontFile, why, "the last good font stays"));
        else if(block.size() != size_t(fontDataWidth) * fontDataWidth * 4)
            problem(fontFile.relative, fontFile.relative + ": the font block does not fill the 22 x 22 font texture");
        else
        {
            solved(fontFile.relative);
            uploadFontData(block.data()); // for an overlay in its compact form
            fontIncludeText = fontInclude(block, "font.txt");
        }
    }
    std::string text;
    if(overlaySaved && readShader(overlayFile, text)) overlayFileText = text; // its build says whether it is fixed
    if(overlayFileText.empty() || fontIncludeText.empty()) return; // not read yet: the embedded overlay stays

    std::string expanded;
    std::vector<LineOrigin> origins;
    if(!expandShader(overlayFile, overlayFileText, expanded, origins)) return;
    if(!needsRebuild(overlayFile.relative, expanded, overlayText, force)) return solved(overlayFile.relative);
    struct Result {
        OverlayProgram forEveryTime = {}, afterTitles = {};
        BuildProblem log;
    };
    auto result = std::make_shared<Result>();
    const SourceFile* saved = includeChanged ? includeChanged : fontSaved && !overlaySaved ? &fontFile : &overlayFile;
    const auto build = [=, name = overlayFile.relative.c_str()](std::vector<FirstDraw>& made) {
        const ShaderSource source = {name, expanded.c_str(), int(expanded.size())};
        result->forEveryTime = buildOverlayProgram(false, source, &result->log);
        if(result->forEveryTime.program) result->afterTitles = buildOverlayProgram(true, source, &result->log);
        if(!result->afterTitles.program)
        {
            freeProgram(result->forEveryTime.program);
            result->forEveryTime = {};
        }
        made.push_back({result->forEveryTime.program, DrawnAs::overlay});
        made.push_back({result->afterTitles.program, DrawnAs::overlay});
    };
    const auto finish = [=, &overlayFile](bool superseded, double) {
        if(superseded)
        {
            freeProgram(result->forEveryTime.program);
            return freeProgram(result->afterTitles.program);
        }
        if(!result->afterTitles.program) return buildFailed(overlayFile.relative, result->log.text, origins);
        freeProgram(overlayProgram.program);
        freeProgram(overlayAfterTitles.program);
        overlayProgram = result->forEveryTime;
        overlayAfterTitles = result->afterTitles;
        overlayText = expanded;
        solved(overlayFile.relative);
        built(*saved, saved == &fontFile      ? "the new font is in use"
                      : saved == &overlayFile ? "rebuilt its programs"
                                              : "rebuilt the overlay's programs");
    };
    request(expanded, {overlayFile.relative, build, finish});
}

// The song and the synthesizer's file read last, in use with the synthesizer program built from them: the
// soundtrack is rendered again where it changed.
void useSound(const CompiledSong& newSong, const std::string& newSynth, bool programChanged, bool force,
              bool songSaved)
{
    const SourceFile &songFile = fileOf(Kind::song), &synthFile = fileOf(Kind::synth);
    const bool songChanged = newSong.block != song.block || newSong.layout != song.layout;
    synthText = newSynth;
    // The layout is part of the synthesizer's text, so with the program unchanged the song data are the block. (The
    // song the studio starts with has no layout: its first compiled song still goes to the soundtrack, for its
    // notes.)
    if(newSong.block == song.block && !programChanged && !force && songSaved && !problems.count(songFile.relative))
        tellEvent(songFile.relative + ": the song data is unchanged");
    if(!songChanged && !programChanged && !force) return;
    if(newSong.block != song.block) uploadSongData(newSong.block.data());
    song = newSong;
    const SourceFile& saved = songSaved ? songFile : synthFile;
    soundtrackChanged(song, soundText, force, saved.relative, changeOf(saved));
}

// The song and the synthesizer make one program and one soundtrack: the synthesizer includes the song's layout.
void reloadSound(bool songSaved, bool synthSaved, bool force)
{
    SourceFile &songFile = fileOf(Kind::song), &synthFile = fileOf(Kind::synth);
    if(songSaved)
    {
        SourceProblem why;
        CompiledSong compiled;
        if(!compileSong(root + "/" + songFile.relative, productionTiming, compiled, why))
            problem(songFile.relative, refusal(songFile, why, "the old song plays on"));
        else if(compiled.block.size() != size_t(songDataWidth) * songDataWidth * 4)
            problem(songFile.relative, songFile.relative + ": the song block does not fill the 59 x 59 song texture");
        else
        {
            solved(songFile.relative);
            wantedSong = compiled;
        }
    }
    std::string text;
    if(synthSaved && readShader(synthFile, text)) wantedSynth = text; // its build says whether it is fixed
    if(wantedSynth.empty()) return;                                   // never read: the embedded synthesizer stays
    if(wantedSong.layout.empty()) return; // the song never compiled: nothing to include yet

    std::string expanded, missing;
    std::vector<LineOrigin> origins;
    const IncludeReader layout = [&](const std::string& name, std::string& text) {
        text = wantedSong.layout;
        return name == "song_layout.glsl";
    };
    if(!expandIncludes(wantedSynth, layout, expanded, missing, &origins))
        return problem(synthFile.relative, synthFile.relative + ": includes \"" + missing +
                                               "\", which the studio does not have (the old song plays on)");
    // While a synthesizer is being built, whatever changes builds it again: it is put in use with its song.
    if(expanded == soundText && !force && !rebuildPending(synthFile.relative))
    {
        solved(synthFile.relative);
        return useSound(wantedSong, wantedSynth, false, force, songSaved);
    }
    for(LineOrigin& origin : origins)
        if(!origin.file.empty()) origin.file = songFile.relative + " (its layout include)";
    struct Result {
        bool built = false;
        SoundPrograms programs = {};
        BuildProblem log;
    };
    auto result = std::make_shared<Result>();
    const auto build = [=, name = synthFile.relative.c_str()](std::vector<FirstDraw>& made) {
        const ShaderSource source = {name, expanded.c_str(), int(expanded.size())};
        result->built = buildSoundPrograms(source, result->programs, &result->log);
        forEachSoundProgram(result->programs, [&](GLuint program) { made.push_back({program, DrawnAs::synth}); });
    };
    const auto finish = [=, &synthFile, newSong = wantedSong, newSynth = wantedSynth](bool superseded, double) {
        if(superseded) return forEachSoundProgram(result->programs, freeProgram);
        if(!result->built)
        {
            wantedSynth = synthText; // a later save of the song plays with the last good synthesizer
            return buildFailed(synthFile.relative, result->log.text, origins,
                               "the last good synthesizer and song play on");
        }
        forEachSoundProgram(soundPrograms, freeProgram);
        useSoundPrograms(result->programs, {}); // every program built: the source is not needed later
        soundText = expanded;
        solved(synthFile.relative);
        useSound(newSong, newSynth, true, force, songSaved);
    };
    request(expanded, {synthFile.relative, build, finish});
}

void reload(SourceFile& file, bool force);

// The production: every shader includes it, and the song takes its timing. A change builds every program that
// includes it again, and the soundtrack when the timing changed.
// The scene starts and the end of the titles of the production, in use by the frame loop when its scenes are the
// ones the studio was built with (the programs and the scene table are); false when they are not.
bool useShowTimes(const Production& read)
{
    if(read.scenes.size() != size_t(sceneCount)) return false;
    for(int row = 0; row < sceneCount; ++row)
        if(read.scenes[row].shader + "Shader" != scenes[row].shader.name) return false;
    ShowTimes times = {};
    for(int row = 0; row < sceneCount; ++row) times.sceneStarts[row] = read.scenes[row].startSeconds.value;
    times.titlesEnd = read.titlesEnd.value;
    if(std::equal(std::begin(times.sceneStarts), std::end(times.sceneStarts), std::begin(showTimes.sceneStarts)) &&
       times.titlesEnd == showTimes.titlesEnd)
        return true;
    showTimes = times;
    tellEvent("shaders/production.txt: the scene starts and the end of the titles are in use");
    return true;
}

void reloadProduction(SourceFile& file)
{
    Production read;
    SourceProblem why;
    if(!compileProduction(root + "/" + file.relative, read, why))
        return problem(file.relative, refusal(file, why, "the last good production stays"));
    const std::string include = productionGlsl(read, "production.txt");
    const SongTiming timing = songTiming(read);
    const bool first = productionIncludeText.empty(),
               timingChanged = timing.beatsPerMinute != productionTiming.beatsPerMinute ||
                               timing.lengthSeconds != productionTiming.lengthSeconds;
    solved(file.relative);
    production = read;
    productionRead = true;
    if(!useShowTimes(read))
        problem(file.relative, file.relative +
                                   ": its scenes are not the ones the studio was built with (their names, order and "
                                   "shaders); the scene starts stay as built until the studio is built again");
    if(include == productionIncludeText) return;
    productionIncludeText = include;
    productionTiming = timing;
    if(first) return; // the first read: the programs are read after it
    tellEvent(file.relative + ": building every program that includes it");
    includeChanged = &file;
    for(SourceFile& other : files)
        if(other.kind == Kind::post || other.kind == Kind::scene) reload(other, false);
    reloadOverlay(false, false, false);
    includeChanged = nullptr;
    if(timingChanged) reloadSound(true, false, false);
}

void reload(SourceFile& file, bool force)
{
    switch(file.kind)
    {
    case Kind::production: return reloadProduction(file);
    case Kind::scene: return reloadScene(file, force);
    case Kind::unit: return reloadUnit(file, force);
    case Kind::overlay: return reloadOverlay(true, false, force);
    case Kind::font: return reloadOverlay(false, true, force);
    case Kind::song: return reloadSound(true, false, force);
    case Kind::synth: return reloadSound(false, true, force);
    default: return reloadScreenProgram(file, force);
    }
}

// The tree's layout, as CMakeLists.txt embeds it: a scene NAMEShader from shaders/scenes/NAME.frag, a library
// unit NAMEUnit from shaders/lib/NAME.frag.
std::string withoutSuffix(const char* name, const char* suffix)
{
    std::string text = name;
    return text.substr(0, text.size() - std::strlen(suffix));
}

} // namespace

void openSourceTree(const std::string& tree)
{
    root = tree;
    files.clear();
    const auto watch = [](Kind kind, int index, const std::string& relative) {
        SourceFile file;
        file.kind = kind;
        file.index = index;
        file.relative = relative;
        files.push_back(file);
    };
    watch(Kind::production, 0, "shaders/production.txt"); // first: every program includes it
    watch(Kind::song, 0, "shaders/sound/song.txt");
    watch(Kind::synth, 0, "shaders/sound/synth.frag");
    watch(Kind::loading, 0, "shaders/screen/loading.frag");
    watch(Kind::post, 0, "shaders/screen/post.frag");
    watch(Kind::overlay, 0, "shaders/screen/overlay.frag");
    watch(Kind::font, 0, "shaders/screen/font.txt");
    for(size_t i = 0; i < std::size(embedded::libraryUnits); ++i)
    {
        watch(Kind::unit, int(i), "shaders/lib/" + withoutSuffix(embedded::libraryUnits[i].name, "Unit") + ".frag");
        unitTexts.push_back(embedded::libraryUnits[i].text);
    }
    for(int row = 0; row < sceneCount; ++row)
    {
        watch(Kind::scene, row, "shaders/scenes/" + withoutSuffix(scenes[row].shader.name, "Shader") + ".frag");
        sceneTexts.push_back(scenes[row].shader.text);
    }
    loadingText = embedded::loadingShader.text;
    postText = embedded::postShader.text;
    overlayText = embedded::overlayShader.text;
    soundText = embedded::soundShader.text;
    song.block.assign(embedded::songData, embedded::songData + sizeof embedded::songData);
    wantedSong = song;
    for(SourceFile& file : files)
    {
        file.seen = signatureOf(root + "/" + file.relative);
        file.changedAt = 0; // read at the first poll, at once
    }
}

void pollSourceTree()
{
    static double lastPoll = 0;
    const double now = monotonicSeconds();
    if(now - lastPoll < 0.1) return;
    lastPoll = now;
    // A file is read once it has stood still for a poll: editors write in steps.
    constexpr double settleSeconds = 0.1;
    bool songSaved = false, synthSaved = false, overlaySaved = false, fontSaved = false;
    for(SourceFile& file : files)
    {
        const Signature signature = signatureOf(root + "/" + file.relative);
        if(!(signature == file.seen))
        {
            file.seen = signature;
            file.changedAt = now;
            continue;
        }
        if(file.changedAt < 0 || now - file.changedAt < settleSeconds) continue;
        file.changedAt = -1;
        if(file.kind == Kind::song)
            songSaved = true;
        else if(file.kind == Kind::synth)
            synthSaved = true;
        else if(file.kind == Kind::overlay)
            overlaySaved = true;
        else if(file.kind == Kind::font)
            fontSaved = true;
        else
            reload(file, false);
    }
    if(overlaySaved || fontSaved) reloadOverlay(overlaySaved, fontSaved, false);
    if(songSaved || synthSaved) reloadSound(songSaved, synthSaved, false);
}

bool sourceChangePending()
{
    for(const SourceFile& file : files)
        if(file.changedAt > 0) return true;
    return false;
}

void reloadEverything()
{
    tellEvent("reloading everything");
    reloadedAt = wallSeconds();
    // The production and the units first, then every scene program once, linked with all of them.
    reloadProduction(fileOf(Kind::production));
    for(SourceFile& file : files)
        if(file.kind == Kind::unit) reloadUnit(file, true, false);
    for(SourceFile& file : files)
        if(file.kind == Kind::loading || file.kind == Kind::post || file.kind == Kind::scene) reload(file, true);
    reloadOverlay(true, true, true);
    reloadSound(true, true, true);
}

std::vector<std::string> sourceProblems()
{
    std::vector<std::string> all;
    for(const auto& [file, message] : problems) all.push_back(message);
    return all;
}

std::vector<std::vector<FoldedLine>> sourceProblemsFolded()
{
    std::vector<std::vector<FoldedLine>> all;
    for(const auto& [file, lines] : foldedProblems) all.push_back(lines);
    return all;
}

const Production* productionInUse()
{
    return productionRead ? &production : nullptr;
}

std::string sourceRoot()
{
    return root;
}

void newPictureShown()
{
    if(pictureChange.at <= 0) return;
    std::printf("vantrel-studio: %s: the new picture is on screen %.2f s after the %s\n", pictureFile.c_str(),
                wallSeconds() - pictureChange.at, pictureChange.reloaded ? "reload" : "save");
    std::fflush(stdout);
    pictureChange = {};
}
