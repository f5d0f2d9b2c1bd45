// Exports that never replace a file, on the whole-or-nothing output files.
#include "studio/export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/output_file.h"

namespace {

std::string numbered(const std::string& directory, const std::string& stem, const std::string& suffix, int number)
{
    return (directory == "." ? "" : directory + "/") + stem + (number > 1 ? "-" + std::to_string(number) : "") +
           suffix;
}

bool taken(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string exportDirectoryProblem(const std::string& directory)
{
    struct stat info;
    if(stat(directory.c_str(), &info) != 0) return directory + ": " + std::strerror(errno);
    if(!S_ISDIR(info.st_mode)) return directory + " is not a directory";
    if(access(directory.c_str(), W_OK | X_OK) != 0)
        return directory + " cannot be written into: " + std::strerror(errno);
    return "";
}

std::string exportNewFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                          std::string_view bytes, std::string& path)
{
    // The temporary file is made for the first name that is free now; the link below takes whichever is free then.
    int number = 1;
    while(taken(numbered(directory, stem, suffix, number))) ++number;
    OutputFile file(numbered(directory, stem, suffix, number));
    if(!file.write(bytes.data(), bytes.size()) || !file.finish()) return file.error();
    for(;; ++number)
    {
        path = numbered(directory, stem, suffix, number);
        // The file keeps the new name; the temporary one goes with `file`.
        if(link(file.temporaryPath().c_str(), path.c_str()) == 0) return "";
        if(errno != EEXIST) return "cannot write " + path + ": " + std::strerror(errno);
    }
}
