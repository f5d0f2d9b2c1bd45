// Embeds shader sources and data blocks into the program as C++ objects, so the program reads no file at
// run time, and writes the header that declares them. Usage:
//   vantrel-embed --out FILE.cpp --header FILE.h [--include-dir DIR] [--expanded-dir DIR]
//                 [--minify | --glsl-es TABLE] ENTRY...
// NAME=FILE         a shader source: a ShaderSource NAME with its text and length; a line `#include "X"` is
//                   replaced by the text of X from the include directory (generated song layout, for example).
//                   With --expanded-dir the expanded text is also written there as NAME.frag, for validation.
// TABLE[KEY]=FILE   a shader source as above, the next entry of the ShaderSource array TABLE; KEY names its
//                   place (an enumerator) and is its name in messages and in the expanded directory.
// NAME:bin=FILE     a data block: an unsigned char array NAME with the file's bytes.
// With --minify every shader is embedded (and written to --expanded-dir) minified, all of them together so that
// the names linked units share stay one name (the party build).
// With --glsl-es TABLE every NAME=FILE shader becomes one GLSL ES 3.00 source, joined with the units of TABLE
// whose functions it calls (src/compilers/glsl_es.h), for WebGL 2; the units themselves stay as they are (the web build).
// A bad argument, an output that cannot go where it is named, or a bad input ends the tool with exit code 2
// before anything is written; a failed write, or a minified text that the GLSL compiler refuses, with 1.
// Every output appears whole or not at all.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "compilers/shader_include.h"
#include "compilers/glsl_es.h"
#include "compilers/minifier.h"
#include "compilers/source_text.h"

namespace {

const char usage[] = "usage: vantrel-embed --out FILE.cpp --header FILE.h [--include-dir DIR] [--expanded-dir DIR] "
                     "[--minify | --glsl-es TABLE] NAME=FILE... TABLE[KEY]=FILE... NAME:bin=FILE...\n";

// The bytes of an input file; false, with the reason said, when it cannot be read.
bool readInput(const std::string& path, std::string& contents)
{
    SourceProblem problem;
    if(readSourceFile(path, contents, problem)) return true;
    std::fprintf(stderr, "vantrel-embed: %s\n", problem.message.c_str());
    return false;
}

bool isIdentifier(const std::string& name)
{
    if(name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for(char ch : name)
        if(!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return true;
}

std::string cppStringLiteral(const std::string& text)
{
    std::string out = "\"";
    for(char ch : text)
    {
        switch(ch)
        {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n\"\n    \""; break;
        default: out += ch;
        }
    }
    return out + "\"";
}

struct Entry {
    std::string name; // the object, or the table
    std::string key;  // a table entry's enumerator; empty otherwise
    std::string path;
    bool binary = false;
    std::vector<LineOrigin> origins; // a shader's: where each line of its text comes from
};

// NAME=FILE, TABLE[KEY]=FILE or NAME:bin=FILE; false when the argument is none of them.
bool parseEntry(const std::string& argument, Entry& entry)
{
    const size_t eq = argument.find('=');
    if(eq == std::string::npos || eq + 1 == argument.size()) return false;
    entry.name = argument.substr(0, eq);
    entry.path = argument.substr(eq + 1);
    const std::string binarySuffix = ":bin";
    if(entry.name.size() > binarySuffix.size() &&
       entry.name.compare(entry.name.size() - binarySuffix.size(), binarySuffix.size(), binarySuffix) == 0)
    {
        entry.binary = true;
        entry.name.resize(entry.name.size() - binarySuffix.size());
    }
    const size_t open = entry.name.find('[');
    if(!entry.binary && open != std::string::npos && entry.name.back() == ']')
    {
        entry.key = entry.name.substr(open + 1, entry.name.size() - open - 2);
        entry.name.resize(open);
        if(!isIdentifier(entry.key)) return false;
    }
    return isIdentifier(entry.name);
}

// "FILE:LINE" of a line of a shader's text as readShader gives it: in the shader's file or in a file it includes.
std::string placeOf(const Entry& entry, const std::string& includeDir, int line)
{
    if(line < 1 || size_t(line) > entry.origins.size()) return entry.path;
    const LineOrigin& origin = entry.origins[size_t(line) - 1];
    return (origin.file.empty() ? entry.path : includeDir + "/" + origin.file) + ":" + std::to_string(origin.line);
}

// A shader's text as the program gets it: includes expanded, LF line ends, ASCII; false with a message.
bool readShader(Entry& entry, const std::string& includeDir, std::string& text)
{
    std::string file, missing;
    if(!readInput(entry.path, file)) return false;
    const IncludeReader readInclude = [&](const std::string& name, std::string& included) {
        SourceProblem unread; // said as the include that cannot be read
        return readSourceFile(includeDir + "/" + name, included, unread);
    };
    if(!expandIncludes(file, readInclude, text, missing, &entry.origins))
    {
        std::fprintf(stderr, "vantrel-embed: %s: cannot include \"%s\" from %s\n", entry.path.c_str(),
                     missing.c_str(), includeDir.c_str());
        return false;
    }
    std::erase(text, '\r'); // line ends are LF, and the length counts what the literal holds
    const TextPlace place = firstNonAsciiByte(text);
    if(place.line > 0)
    {
        std::fprintf(stderr, "vantrel-embed: %s:%d: shader sources are ASCII\n",
                     placeOf(entry, includeDir, place.line).c_str(), place.column);
        return false;
    }
    return true;
}

// Every shader minified at once, so that the names linked units share are renamed alike; 0, or the exit code.
int minifyAll(const std::vector<Entry>& entries, const std::string& includeDir, std::vector<std::string>& contents)
{
    std::vector<ShaderUnit> units;
    std::vector<const Entry*> unitEntries;
    for(size_t e = 0; e < entries.size(); ++e)
        if(!entries[e].binary)
        {
            units.push_back({entries[e].path, contents[e]});
            unitEntries.push_back(&entries[e]);
        }
    MinifyProblem problem;
    if(!minifyShaders(units, problem))
    {
        size_t u = 0;
        while(units[u].name != problem.unit) ++u;
        std::fprintf(stderr, "vantrel-embed: %s: %s\n", placeOf(*unitEntries[u], includeDir, problem.line).c_str(),
                     problem.message.c_str());
        return problem.minifierFault ? 1 : 2;
    }
    for(size_t u = 0; u < units.size(); ++u) contents[size_t(unitEntries[u] - entries.data())] = units[u].text;
    return 0;
}

// Every shader outside a table joined with the units of `table` that it calls into one GLSL ES source.
bool joinAllForGlslEs(const std::vector<Entry>& entries, const std::string& table, std::vector<std::string>& contents)
{
    std::vector<GlslSource> library;
    for(size_t e = 0; e < entries.size(); ++e)
        if(entries[e].name == table && !entries[e].key.empty()) library.push_back({entries[e].key, contents[e]});
    if(library.empty())
    {
        std::fprintf(stderr, "vantrel-embed: --glsl-es names %s, which is no table of the entries\n", table.c_str());
        return false;
    }
    for(size_t e = 0; e < entries.size(); ++e)
    {
        if(entries[e].binary || !entries[e].key.empty()) continue;
        std::string joined, problem;
        if(!joinForGlslEs({entries[e].name, contents[e]}, library, joined, problem))
        {
            std::fprintf(stderr, "vantrel-embed: %s\n", problem.c_str());
            return false;
        }
        contents[e] = joined;
    }
    return true;
}

struct Table {
    std::vector<std::string> keys, definitions; // in entry order
};

} // namespace

int main(int argc, char** argv)
{
    std::string outPath, headerPath, includeDir = ".", expandedDir, glslEsTable;
    bool minify = false;
    std::vector<Entry> entries;
    for(int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        Entry entry;
        if(arg == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if(arg == "--header" && i + 1 < argc)
            headerPath = argv[++i];
        else if(arg == "--include-dir" && i + 1 < argc)
            includeDir = argv[++i];
        else if(arg == "--expanded-dir" && i + 1 < argc)
            expandedDir = argv[++i];
        else if(arg == "--minify")
            minify = true;
        else if(arg == "--glsl-es" && i + 1 < argc)
            glslEsTable = argv[++i];
        else if(parseEntry(arg, entry))
            entries.push_back(entry);
        else
        {
            std::fprintf(stderr, "vantrel-embed: %s is neither an option nor an entry\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    if(outPath.empty() || headerPath.empty() || entries.empty())
    {
        std::fputs(usage, stderr);
        return 2;
    }
    if(minify && !glslEsTable.empty())
    {
        std::fputs("vantrel-embed: --minify and --glsl-es make the shaders of different builds; give one\n", stderr);
        return 2;
    }
    // Where each output goes, checked before any work.
    namespace fs = std::filesystem;
    if(fs::absolute(outPath).lexically_normal() == fs::absolute(headerPath).lexically_normal())
    {
        std::fprintf(stderr, "vantrel-embed: --out and --header name the same file, %s\n", outPath.c_str());
        return 2;
    }
    std::vector<std::string> outputPaths = {headerPath, outPath};
    for(const Entry& entry : entries)
        if(!entry.binary && !expandedDir.empty())
            outputPaths.push_back(expandedDir + "/" + (entry.key.empty() ? entry.name : entry.key) + ".frag");
    for(const std::string& path : outputPaths)
        if(const std::string problem = outputPathProblem(path); !problem.empty())
        {
            std::fprintf(stderr, "vantrel-embed: %s\n", problem.c_str());
            return 2;
        }

    // Every input is read and checked before anything is written.
    std::vector<std::string> contents(entries.size()); // a data block's bytes, a shader's text as readShader gives it
    std::map<std::string, Table> tables;
    std::map<std::string, bool> names; // every name given -> whether it names a table
    for(size_t e = 0; e < entries.size(); ++e)
    {
        Entry& entry = entries[e];
        // Each name is given once; a table's name comes back with each of its entries.
        const std::string& name = entry.key.empty() ? entry.name : entry.key;
        const bool nameTaken = !names.emplace(name, false).second;
        bool tableNameTaken = false;
        if(!entry.key.empty())
        {
            const auto [place, added] = names.emplace(entry.name, true);
            tableNameTaken = !added && !place->second;
        }
        if(nameTaken || tableNameTaken)
        {
            std::fprintf(stderr, "vantrel-embed: %s is named twice\n", nameTaken ? name.c_str() : entry.name.c_str());
            return 2;
        }
        if(entry.binary ? !readInput(entry.path, contents[e]) : !readShader(entry, includeDir, contents[e])) return 2;
    }
    if(const int failed = minify ? minifyAll(entries, includeDir, contents) : 0) return failed;
    if(!glslEsTable.empty() && !joinAllForGlslEs(entries, glslEsTable, contents)) return 2;

    std::string definitions, declarations;
    std::vector<std::string> tableOrder;
    std::map<std::string, std::string> expanded; // file name in --expanded-dir -> text
    for(size_t e = 0; e < entries.size(); ++e)
    {
        const Entry& entry = entries[e];
        const std::string& name = entry.key.empty() ? entry.name : entry.key;
        if(entry.binary)
        {
            const std::string& bytes = contents[e];
            const std::string size = std::to_string(bytes.size());
            declarations += "extern const unsigned char " + name + "[" + size + "];\n";
            definitions += "\n// " + entry.path + "\nconst unsigned char " + name + "[" + size + "] = {";
            for(size_t i = 0; i < bytes.size(); ++i)
                definitions += (i % 24 ? "" : "\n    ") + std::to_string((unsigned char)bytes[i]) + ",";
            definitions += "\n};\n";
            continue;
        }
        const std::string& text = contents[e];
        expanded[name + ".frag"] = text;
        const std::string source =
            "{\"" + name + "\",\n    " + cppStringLiteral(text) + ",\n    " + std::to_string(text.size()) + "}";
        if(entry.key.empty())
        {
            declarations += "extern const ShaderSource " + name + ";\n";
            definitions += "\n// " + entry.path + "\nconst ShaderSource " + name + " = " + source + ";\n";
            continue;
        }
        if(!tables.count(entry.name)) tableOrder.push_back(entry.name);
        tables[entry.name].keys.push_back(entry.key);
        tables[entry.name].definitions.push_back("    // " + entry.path + "\n    " + source + ",\n");
    }
    for(const std::string& tableName : tableOrder)
    {
        const Table& table = tables[tableName];
        const std::string size = std::to_string(table.keys.size());
        declarations += "\n// The places in " + tableName + ".\nenum : int {";
        for(size_t i = 0; i < table.keys.size(); ++i) declarations += (i % 6 ? " " : "\n    ") + table.keys[i] + ",";
        declarations += "\n};\nextern const ShaderSource " + tableName + "[" + size + "];\n";
        definitions += "\nconst ShaderSource " + tableName + "[" + size + "] = {\n";
        for(const std::string& definition : table.definitions) definitions += definition;
        definitions += "};\n";
    }

    const fs::path headerFromOut = fs::absolute(headerPath).lexically_relative(fs::absolute(outPath).parent_path());
    const std::string cpp = "// Generated by vantrel-embed from the shader and data files named below; do not edit.\n"
                            "#include \"" +
                            headerFromOut.generic_string() + "\"\n\nnamespace embedded {\n" + definitions +
                            "\n} // namespace embedded\n";
    const std::string header =
        "// Generated by vantrel-embed: the shader sources and data blocks built into the program; do not edit.\n"
        "#pragma once\n\n"
        "struct ShaderSource {\n"
        "    const char* name;   // the unit's name, for messages\n"
        "    const char* text;   // ASCII, zero-terminated\n"
        "    int length;         // bytes before the terminating zero\n"
        "};\n\n"
        "namespace embedded {\n" +
        declarations + "} // namespace embedded\n";

    std::vector<PendingOutput> outputs = {{headerPath, header}, {outPath, cpp}};
    if(!expandedDir.empty())
        for(const auto& [file, text] : expanded) outputs.push_back({expandedDir + "/" + file, text});
    std::string error;
    if(writeOutputs(outputs, error)) return 0;
    std::fprintf(stderr, "vantrel-embed: %s\n", error.c_str());
    return 1;
}
