// The tool tests' fixture: a scratch directory, a tool run there with its messages collected, and the files it
// left read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace toolRun {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

// The exit code of a shell command, -1 when it did not exit.
inline int shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty directory of its own for `owner` (a test's name): ctest runs the tests side by side.
inline fs::path scratchDirectory(const std::string& owner)
{
    const fs::path dir = fs::temp_directory_path() / ("vantrel-" + owner + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Result {
    int exitCode = -1;
    std::string errors; // what it wrote on stderr
    std::string output; // what it wrote on stdout
};

// Runs `commandLine` in `dir`, after the shell commands `setup` (in the same shell, so that a limit they set
// applies to the tool).
inline Result run(const fs::path& dir, const std::string& commandLine, const std::string& setup = "")
{
    Result result;
    result.exitCode =
        shell("cd '" + dir.string() + "' && " + setup + " " + commandLine + " > tool-output.txt 2> tool-errors.txt");
    result.errors = readFile(dir / "tool-errors.txt");
    result.output = readFile(dir / "tool-output.txt");
    fs::remove(dir / "tool-errors.txt");
    fs::remove(dir / "tool-output.txt");
    return result;
}

} // namespace toolRun
