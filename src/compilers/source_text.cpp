// The compilers' source files read as lines of text.
#include "compilers/source_text.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Reading happens in two layers: readSourceFile turns a path into raw bytes, and readSourceLines
// calls it and cuts those bytes into lines, passing its failure on unchanged. Both report through
// a SourceProblem, whose line number decides how printSourceProblem words the message.
// firstNonAsciiByte stands apart and scans text its caller already holds.
bool readSourceFile(const std::string& path, std::string& bytes, SourceProblem& problem)
{
    // Opened without waiting, so that a pipe with no writer is refused rather than waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    // The first failure wins: errno from open, then from fstat, then EISDIR, since a directory can
    // be opened read-only. When open or fstat fails, info is not filled in, so the next check
    // reads it only if error is 0.
    const int error = fd < 0 ? errno : fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    std::string reason = error ? std::strerror(error) : "";
    if(!error && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) reason = "a pipe or a socket, not a file";
    const size_t limit = size_t(64) << 20; // no source is near it; a device such as /dev/zero never ends
    bytes.clear();
    char buffer[65536];
    while(reason.empty())
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if(got < 0 && errno == EINTR) continue;
        if(got < 0) reason = std::strerror(errno);
        // End of file leaves reason empty, which marks success; a failed read stops here too, but
        // has set it.
        if(got <= 0) break;
        bytes.append(buffer, size_t(got));
        if(bytes.size() > limit) reason = "longer than 64 MiB, which no source is";
    }
    if(fd >= 0) close(fd);
    if(!reason.empty()) problem = {0, "cannot read " + path + ": " + reason};
    return reason.empty();
}

bool readSourceLines(const std::string& path, std::vector<std::string>& lines, SourceProblem& problem)
{
    std::string bytes;
    if(!readSourceFile(path, bytes, problem)) return false;
    for(const char* mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if(bytes.rfind(mark, 0) == 0)
        {
            problem = {1, "the file starts with a byte-order mark; save it as plain text without one"};
            return false;
        }
    lines.clear();
    size_t start = 0;
    // Text after the last line end still counts as a line, but a final line end adds no empty one:
    // "a\n\nb\n" gives "a", "" and "b".
    while(start < bytes.size())
    {
        size_t end = bytes.find_first_of("\r\n", start);
        if(end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        if(end < bytes.size() && bytes[end] == '\r')
        {
            if(end + 1 == bytes.size() || bytes[end + 1] != '\n')
            {
                problem = {int(lines.size()), "the line ends with a carriage return alone (CR-only line ends); "
                                              "save the file with LF or CRLF line ends"};
                return false;
            }
            ++end;
        }
        start = end + 1;
    }
    return true;
}

TextPlace firstNonAsciiByte(const std::string& text)
{
    TextPlace place{1, 1};
    for(const unsigned char ch : text)
    {
        if(ch > 127) return place;
        if(ch == '\n')
            place = {place.line + 1, 1};
        else
            ++place.column;
    }
    return {};
}

void printSourceProblem(const char* program, const std::string& path, const SourceProblem& problem)
{
    if(problem.line)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), problem.line, problem.message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", program, problem.message.c_str());
}
