// Compiles the tracks source into the host's header of sync data, and writes it back for the studio.
// Source, one statement per line, '#' starts a comment:
//   rows-per-beat N              rows of one song beat (1 to 64), once, before the first track; 8 without it
//   track NAME                   a new track: the float uniform NAME of any shader that declares it
//   key ROW VALUE INTERPOLATION  a key of the track above: its row (song beats x rows per beat, a whole number),
//                                its value (a plain decimal) and how it goes on to the next key: step, linear,
//                                smooth (smoothstep) or ramp (a square ease-in); rows ascending
// Before its first key a track holds the first key's value, after its last the last one's; with no key, 0.
#include "compilers/tracks_compiler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "compilers/glsl_lexer.h"

namespace {

struct Failure {
    int line;
    std::string message;
};

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    for(std::string word; in >> word;) words.push_back(word);
    return words;
}

bool isPlainDecimal(const std::string& text)
{
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits =
        size_t(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
    const size_t points = size_t(std::count(text.begin(), text.end(), '.'));
    return digits > 0 && points <= 1 && digits + points + sign == text.size();
}

int wholeNumber(const std::string& text, int least, int most, const char* what, int line)
{
    const bool digits = !text.empty() && text.size() <= 7 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if(!digits || std::atoi(text.c_str()) < least || std::atoi(text.c_str()) > most)
        throw Failure{line, std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
                                std::to_string(most) + ", not " + text};
    return std::atoi(text.c_str());
}

// A float literal of C++: the decimal with a point and the suffix.
std::string cppFloat(const std::string& decimal)
{
    return (decimal.find_first_of(".e") == std::string::npos ? decimal + "." : decimal) + "f";
}

const char* const musicDataNames[] = {"iBeat", "iNoteTime", "iNotePitch", "iNoteVelocity"};

} // namespace

std::string trackNameProblem(const std::string& name)
{
    const bool valid = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.begin(), name.end(),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if(!valid) return "a track's name is a GLSL name of letters, digits and _, not " + name;
    if(name.rfind("gl_", 0) == 0 || (name.size() > 1 && name[0] == 'i' && std::isupper(name[1])))
        return "the track name " + name + " is the host's (names of i and a capital letter, and gl_, are taken)";
    return "";
}

std::string trackValueProblem(const std::string& text)
{
    if(!isPlainDecimal(text) || text.size() > 24) return "a key's value must be a plain decimal number, not " + text;
    return "";
}

bool compileTracksText(const std::string& text, Tracks& tracks, SourceProblem& problem)
{
    tracks = Tracks();
    int lineNumber = 0, rowsLine = 0;
    try
    {
        std::istringstream in(text);
        for(std::string line; std::getline(in, line);)
        {
            ++lineNumber;
            if(!line.empty() && line.back() == '\r') line.pop_back();
            for(unsigned char ch : line)
                if(ch > 126 || (ch < 32 && ch != '\t')) throw Failure{lineNumber, "only printable ASCII is allowed"};
            const std::vector<std::string> words = wordsOf(line);
            if(words.empty()) continue;
            const std::string& keyword = words[0];
            const auto expect = [&](size_t count, const char* form) {
                if(words.size() != count) throw Failure{lineNumber, keyword + " takes the form: " + form};
            };
            if(keyword == "rows-per-beat")
            {
                expect(2, "rows-per-beat N");
                if(rowsLine)
                    throw Failure{lineNumber,
                                  "rows-per-beat is given twice (first on line " + std::to_string(rowsLine) + ")"};
                if(!tracks.tracks.empty()) throw Failure{lineNumber, "rows-per-beat comes before the first track"};
                tracks.rowsPerBeat = wholeNumber(words[1], 1, mostRowsPerBeat, "rows-per-beat", lineNumber);
                rowsLine = lineNumber;
            }
            else if(keyword == "track")
            {
                expect(2, "track NAME");
                const std::string problemText = trackNameProblem(words[1]);
                if(!problemText.empty()) throw Failure{lineNumber, problemText};
                for(const Track& other : tracks.tracks)
                    if(other.name == words[1]) throw Failure{lineNumber, "track " + words[1] + " is named twice"};
                tracks.tracks.push_back({words[1], {}});
            }
            else if(keyword == "key")
            {
                expect(4, "key ROW VALUE step|linear|smooth|ramp");
                if(tracks.tracks.empty()) throw Failure{lineNumber, "a key belongs to a track, and no track is open"};
                Track& track = tracks.tracks.back();
                TrackKey key;
                key.row = wholeNumber(words[1], 0, mostTrackRows, "a key's row", lineNumber);
                if(!track.keys.empty() && key.row <= track.keys.back().row)
                    throw Failure{lineNumber, "the keys of track " + track.name + " are in ascending rows, and row " +
                                                  words[1] + " comes after row " +
                                                  std::to_string(track.keys.back().row)};
                const std::string valueProblem = trackValueProblem(words[2]);
                if(!valueProblem.empty()) throw Failure{lineNumber, valueProblem};
                key.value = words[2];
                const auto* names = std::begin(trackInterpolationNames);
                const auto* found = std::find(names, std::end(trackInterpolationNames), words[3]);
                if(found == std::end(trackInterpolationNames))
                    throw Failure{lineNumber,
                                  "unknown interpolation " + words[3] + " (step, linear, smooth or ramp)"};
                key.interpolation = int(found - names);
                track.keys.push_back(key);
            }
            else
                throw Failure{lineNumber, "unknown statement " + keyword + " (rows-per-beat, track or key)"};
        }
    }
    catch(const Failure& failure)
    {
        problem = {failure.line, failure.message};
        return false;
    }
    return true;
}

bool compileTracks(const std::string& path, Tracks& tracks, SourceProblem& problem)
{
    struct stat info;
    if(stat(path.c_str(), &info) != 0 && errno == ENOENT)
    {
        tracks = Tracks();
        return true;
    }
    std::vector<std::string> lines;
    if(!readSourceLines(path, lines, problem)) return false; // byte-order marks, CR-only ends, unreadable files
    std::string text;
    for(const std::string& line : lines) text += line + "\n";
    return compileTracksText(text, tracks, problem);
}

std::string tracksText(const Tracks& tracks)
{
    std::ostringstream out;
    out << "# Sync tracks: rows-per-beat N, then each track NAME with its keys, key ROW VALUE "
           "step|linear|smooth|ramp\n"
        << "# (see src/compilers/tracks_compiler.cpp). A shader reads a track as `uniform float NAME;`.\n"
        << "rows-per-beat " << tracks.rowsPerBeat << "\n";
    for(const Track& track : tracks.tracks)
    {
        out << "\ntrack " << track.name << "\n";
        for(const TrackKey& key : track.keys)
            out << "key " << key.row << " " << key.value << " " << trackInterpolationNames[key.interpolation] << "\n";
    }
    return out.str();
}

std::set<std::string> declaredFloatUniforms(const std::string& text)
{
    std::set<std::string> names;
    std::vector<GlslToken> tokens;
    GlslLexProblem problem;
    if(!lexGlsl(text, 1, false, tokens, problem)) return names;
    for(size_t i = 0; i + 2 < tokens.size(); ++i)
    {
        if(tokens[i].text != "uniform") continue;
        size_t at = i + 1;
        while(at < tokens.size() &&
              (tokens[at].text == "highp" || tokens[at].text == "mediump" || tokens[at].text == "lowp"))
            ++at;
        if(at >= tokens.size() || tokens[at].text != "float") continue;
        // NAME [SIZE], NAME ... ;
        for(++at; at < tokens.size() && tokens[at].kind == GlslTokenKind::word; ++at)
        {
            names.insert(tokens[at].text);
            ++at;
            if(at < tokens.size() && tokens[at].text == "[")
            {
                while(at < tokens.size() && tokens[at].text != "]") ++at;
                if(at < tokens.size()) ++at;
            }
            if(at >= tokens.size() || tokens[at].text != ",") break;
        }
    }
    return names;
}

bool declaresMusicData(const std::set<std::string>& declared)
{
    return std::any_of(std::begin(musicDataNames), std::end(musicDataNames),
                       [&](const char* name) { return declared.count(name) > 0; });
}

PackedNoteStart packedNoteStart(const SongNoteStart& note)
{
    return {std::lround(note.beat * 64), std::lround(note.pitch), std::lround(note.velocity * 255)};
}

std::string syncDataHeader(const Tracks& tracks, const std::set<std::string>& declared,
                           const std::vector<std::vector<SongNoteStart>>* noteStarts, const std::string& source)
{
    static const char* const interpolationEnumerators[] = {"stepKey", "linearKey", "smoothKey", "rampKey"};
    std::ostringstream out;
    out << "// Generated by vantrel-tracksc from " << source
        << ": the sync tracks the shaders declare and, when a shader\n"
           "// declares a music datum, the song's note starts; do not edit. Read by core/sync.cpp alone.\n"
           "#pragma once\n\n#include \"core/sync.h\"\n\nnamespace syncData {\n";
    std::vector<const Track*> carried;
    for(const Track& track : tracks.tracks)
        if(declared.count(track.name)) carried.push_back(&track);
    for(size_t i = 0; i < carried.size(); ++i)
    {
        if(carried[i]->keys.empty()) continue;
        out << "constexpr SyncKey track" << i << "Keys[] = {";
        for(const TrackKey& key : carried[i]->keys)
            out << (&key == carried[i]->keys.data() ? "" : ", ") << "{" << key.row << ", " << cppFloat(key.value)
                << ", " << interpolationEnumerators[key.interpolation] << "}";
        out << "}; // " << carried[i]->name << "\n";
    }
    if(carried.empty())
        out << "constexpr SyncTrackSet tracks = {" << tracks.rowsPerBeat << ", nullptr, 0};\n";
    else
    {
        out << "constexpr SyncTrack trackList[] = {\n";
        for(size_t i = 0; i < carried.size(); ++i)
            out << "    {\"" << carried[i]->name << "\", "
                << (carried[i]->keys.empty() ? std::string("nullptr") : "track" + std::to_string(i) + "Keys") << ", "
                << carried[i]->keys.size() << "},\n";
        out << "};\nconstexpr SyncTrackSet tracks = {" << tracks.rowsPerBeat << ", trackList, "
            << carried.size() << "};\n";
    }
    if(!declaresMusicData(declared) || !noteStarts)
        out << "constexpr MusicData music = {false, nullptr, 0};\n";
    else
    {
        for(size_t t = 0; t < noteStarts->size(); ++t)
        {
            if((*noteStarts)[t].empty()) continue;
            const std::string opening = "constexpr NoteStart songTrack" + std::to_string(t) + "Notes[] = {";
            out << opening;
            size_t column = opening.size();
            for(const SongNoteStart& note : (*noteStarts)[t])
            {
                const PackedNoteStart packed = packedNoteStart(note);
                std::string entry = "{";
                entry += std::to_string(packed.tick) + ", " + std::to_string(packed.pitch) + ", " +
                         std::to_string(packed.velocity) + "}";
                const bool first = &note == (*noteStarts)[t].data();
                if(column + entry.size() + 2 > 118)
                    out << ",\n    ", column = 4;
                else if(!first)
                    out << ", ", column += 2;
                out << entry;
                column += entry.size();
            }
            out << "};\n";
        }
        out << "constexpr SongTrackNotes songTracks[] = {";
        for(size_t t = 0; t < noteStarts->size(); ++t)
            out << (t ? ", " : "")
                << ((*noteStarts)[t].empty() ? std::string("{nullptr, 0}")
                                             : "{songTrack" + std::to_string(t) + "Notes, " +
                                                   std::to_string((*noteStarts)[t].size()) + "}");
        out << "};\nconstexpr MusicData music = {true, songTracks, " << noteStarts->size() << "};\n";
    }
    out << "} // namespace syncData\n";
    return out.str();
}
