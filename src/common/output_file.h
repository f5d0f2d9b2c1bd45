// Files that appear whole or not at all. An output is written under a unique temporary name in its own
// directory and renamed over the final name only once every write, the flush and the close have succeeded;
// on a failure or an interrupt the temporary file goes and whatever stood at the final name stays as it was.
// A file replaced keeps its permissions, and its owner and group where the process may give them, as `cp -p`
// does. A program with several outputs finishes every one before it commits any (OutputSet), so one failure
// changes none of them. Shared by the renderer and the build-time tools; POSIX only.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Why `path` cannot take an output file, or "" when it can: it must be absent or a regular file that may be
// written and replaced (in a sticky directory only by its owner, the directory's or root), in a directory where
// a file can be made, with a name the file system allows. A device, a directory or a pipe is refused rather
// than replaced, and so is "-", which is standard output to most programs. A symbolic link is followed, to a
// file that is not there yet too; links that loop are refused. Tries a temporary file beside the final name
// and removes it, so that a directory that only looks writable (/proc, a file system that refuses) fails here,
// before any work.
std::string outputPathProblem(const std::string& path);
// outputPathProblem for every path (empty ones are passed over); the first problem is said on stderr as
// "PROGRAM: reason" and false returned.
bool outputPathsUsable(const char* program, std::initializer_list<std::string> paths);

class OutputFile {
public:
    // Creates the temporary file beside the file `path` names (a symbolic link is followed, so the link stays).
    // When `path` cannot take an output (outputPathProblem) or the file cannot be made, ok() is false and
    // error() says why.
    explicit OutputFile(const std::string& path);
    ~OutputFile(); // removes the temporary file unless commit() succeeded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; } // "cannot write PATH: REASON"
    // Where the data goes until commit(); another process may write it there instead (ffmpeg).
    const std::string& temporaryPath() const { return temporary_; }

    bool write(const void* data, size_t bytes);
    // Flushes and closes the temporary file, with the permissions (and owner) of the file it replaces or those
    // of a new file of the user, so that only the rename of commit() is left to do.
    bool finish();
    // Finishes the file if that is not done yet and renames it over the final name. After a failure (this one
    // or an earlier one) the temporary file is gone and false is returned.
    bool commit();

private:
    bool fail(const std::string& reason);
    void discard();
    void takePermissions();

    std::string final_, temporary_, error_;
    int fd_ = -1;
    bool finished_ = false, committed_ = false;
};

// A program's several outputs, each finished under its temporary name as it is made and none given its final
// name before commit(), so a failure or an interrupt while they are made changes none of them.
class OutputSet {
public:
    // Writes `bytes` as the output at `path` and finishes it. False on a failure, with error() saying why; the
    // set's outputs are then all discarded.
    bool add(const std::string& path, std::string_view bytes);
    // Renames every output over its final name, with interrupts held back until the last, so that an interrupt
    // cannot leave some new and some old. False with the message of a failed rename (OutputFile::error()), the
    // outputs not renamed yet discarded.
    bool commit();
    const std::string& error() const { return error_; }

private:
    std::vector<std::unique_ptr<OutputFile>> files_;
    std::string error_;
};

// Outputs made at once: an OutputSet of them; false with the first failure's message.
struct PendingOutput {
    std::string path;
    std::string_view bytes;
};
bool writeOutputs(const std::vector<PendingOutput>& outputs, std::string& error);

// The interrupts that endChildOnInterrupt handles: SIGINT, SIGTERM, SIGHUP and SIGQUIT (to block them a moment).
sigset_t interruptSignals();

// Until the program ends, the interrupts first kill `child` and `alongside` (those above 0: a decoder and the
// encoder it feeds, say) and remove every OutputFile's temporary file, then end the program as the signal would
// have (a quit without its core file: what the program was doing is gone). Installed once on first use, with the same clean-up when the program ends through
// exit() before a commit; a signal ignored from the start (nohup) stays ignored, and SIGXFSZ is ignored: a file
// size limit fails the write (EFBIG) rather than killing the program.
void endChildOnInterrupt(pid_t child, pid_t alongside = 0);
