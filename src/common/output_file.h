// Files that appear whole or not at all. An output is written under a unique temporary name in its own
// directory and renamed over the final name only once every write, the flush and the close have succeeded;
// on a failure or an interrupt the temporary file goes and whatever stood at the final name stays as it was.
// A program with several outputs finishes every one before it commits any, so one failure changes none of them.
// Shared by the renderer and the build-time tools; POSIX only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Why `path` cannot take an output file, or "" when it can: it must be absent or a regular file that may be
// written, in a writable directory, with a name the file system allows. A device, a directory or a pipe is
// refused rather than replaced.
std::string outputPathProblem(const std::string& path);

class OutputFile {
public:
    // Creates the temporary file beside `path` (a symbolic link is followed, so the link stays). When `path`
    // cannot take an output (outputPathProblem) or the file cannot be made, ok() is false and error() says why.
    explicit OutputFile(const std::string& path);
    ~OutputFile(); // removes the temporary file unless commit() succeeded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; } // "cannot write PATH: REASON"
    // Where the data goes until commit(); another process may write it there instead (ffmpeg).
    const std::string& temporaryPath() const { return temporary_; }

    bool write(const void* data, size_t bytes);
    // Flushes and closes the temporary file, so that only the rename of commit() is left to do.
    bool finish();
    // Finishes the file if that is not done yet and renames it over the final name. After a failure (this one
    // or an earlier one) the temporary file is gone and false is returned.
    bool commit();

private:
    bool fail(const std::string& reason);
    void discard();

    std::string final_, temporary_, error_;
    int fd_ = -1;
    bool finished_ = false, committed_ = false;
};

// A program's several outputs, each finished under its temporary name before any takes its final name, so a
// failed write changes none of them; false with the first failure's message (OutputFile::error()).
struct PendingOutput {
    std::string path;
    std::string_view bytes;
};
bool writeOutputs(const std::vector<PendingOutput>& outputs, std::string& error);

// Until the program ends, SIGINT, SIGTERM and SIGHUP first kill `child` (when it is above 0) and remove every
// OutputFile's temporary file, then end the program as the signal would have. Installed once on first use; a
// signal ignored from the start (nohup) stays ignored, and SIGXFSZ is ignored: a file size limit fails the
// write (EFBIG) rather than killing the program.
void endChildOnInterrupt(pid_t child);
