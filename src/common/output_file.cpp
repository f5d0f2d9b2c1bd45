// Whole-or-nothing output files and their clean-up on an interrupt.
#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Temporary files that an interrupt must remove, as fixed buffers: the signal handler may touch nothing else.
constexpr int maxTemporaries = 4;
char temporaries[maxTemporaries][PATH_MAX];
volatile sig_atomic_t interruptChild;

void onInterrupt(int signalNumber)
{
    const pid_t child = pid_t(interruptChild);
    if(child > 0)
    {
        // Killed, not asked: a child that reads a pipe this process holds open would wait for its end forever
        // (ffmpeg does), and what it was writing is removed anyway.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0); // it may still be writing a temporary file
    }
    for(auto& temporary : temporaries)
        if(temporary[0]) unlink(temporary);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void installSignalHandling()
{
    static bool installed = false;
    if(installed) return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for(int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signalNumber);
    // A signal ignored from the start stays ignored (nohup, a background job's SIGINT).
    for(int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction previous;
        if(sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signalNumber, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}

// Registration keeps signals out while a slot changes, so the handler never sees half a name.
void setTemporary(const std::string& path, bool present)
{
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for(int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signalNumber);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    for(auto& temporary : temporaries)
    {
        if(present && !temporary[0] && path.size() < sizeof temporary)
        {
            std::memcpy(temporary, path.c_str(), path.size() + 1);
            break;
        }
        if(!present && path == temporary)
        {
            temporary[0] = '\0';
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a symbolic link points at, so that the output replaces it and the link stays.
std::string followLinks(const std::string& path)
{
    char resolved[PATH_MAX];
    struct stat info;
    if(lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved)) return resolved;
    return path;
}

} // namespace

std::string outputPathProblem(const std::string& given)
{
    if(given.empty()) return "the output name is empty";
    const std::string path = followLinks(given);
    const std::string name = nameOf(path), dir = directoryOf(path);
    struct stat info;
    if(stat(path.c_str(), &info) == 0)
    {
        if(S_ISDIR(info.st_mode)) return given + " is a directory, not a file";
        if(!S_ISREG(info.st_mode)) return given + " is not a regular file (a device or a pipe); name a file";
        if(access(path.c_str(), W_OK) != 0) return "cannot write " + given + ": " + std::strerror(errno);
    }
    else if(errno != ENOENT)
        return "cannot write " + given + ": " + std::strerror(errno);
    if(name.empty() || name == "." || name == "..") return given + " names a directory, not a file";
    if(stat(dir.c_str(), &info) != 0) return "cannot write " + given + ": " + dir + ": " + std::strerror(errno);
    if(!S_ISDIR(info.st_mode)) return "cannot write " + given + ": " + dir + " is not a directory";
    if(access(dir.c_str(), W_OK) != 0) return "cannot write " + given + ": " + dir + ": " + std::strerror(errno);
    const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
    if(nameMax > 0 && name.size() > size_t(nameMax))
        return "cannot write " + given + ": " + std::strerror(ENAMETOOLONG);
    return "";
}

OutputFile::OutputFile(const std::string& path) : final_(followLinks(path))
{
    installSignalHandling();
    const std::string problem = outputPathProblem(path);
    if(!problem.empty())
    {
        error_ = problem;
        return;
    }
    // A short fixed pattern, so the temporary name stays within the limits however long the final name is.
    std::string candidate = directoryOf(final_) + "/." + nameOf(final_).substr(0, 32) + ".XXXXXX.part";
    const int fd = mkostemps(candidate.data(), 5, O_CLOEXEC);
    if(fd < 0)
    {
        fail(std::strerror(errno));
        return;
    }
    fd_ = fd;
    temporary_ = candidate;
    setTemporary(temporary_, true);
    // mkstemp makes the file private; an output gets the permissions any new file of the user gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile()
{
    if(!committed_) discard();
}

bool OutputFile::fail(const std::string& reason)
{
    if(error_.empty()) error_ = "cannot write " + final_ + ": " + reason;
    discard();
    return false;
}

void OutputFile::discard()
{
    if(fd_ >= 0) close(fd_);
    fd_ = -1;
    if(!temporary_.empty())
    {
        unlink(temporary_.c_str());
        setTemporary(temporary_, false);
        temporary_.clear();
    }
}

bool OutputFile::write(const void* data, size_t bytes)
{
    if(!ok()) return false;
    const char* next = static_cast<const char*>(data);
    while(bytes > 0)
    {
        const ssize_t written = ::write(fd_, next, bytes);
        if(written < 0 && errno == EINTR) continue;
        if(written < 0) return fail(std::strerror(errno));
        if(written == 0) return fail(std::strerror(ENOSPC));
        next += written;
        bytes -= size_t(written);
    }
    return true;
}

bool OutputFile::finish()
{
    if(!ok()) return false;
    if(finished_) return true;
    if(fsync(fd_) != 0 && errno != EINVAL) return fail(std::strerror(errno));
    const int closed = close(fd_);
    fd_ = -1;
    if(closed != 0) return fail(std::strerror(errno));
    finished_ = true;
    return true;
}

bool OutputFile::commit()
{
    if(!finish()) return false;
    if(rename(temporary_.c_str(), final_.c_str()) != 0) return fail(std::strerror(errno));
    setTemporary(temporary_, false);
    temporary_.clear();
    committed_ = true;
    return true;
}

bool writeOutputs(const std::vector<PendingOutput>& outputs, std::string& error)
{
    std::vector<std::unique_ptr<OutputFile>> files;
    for(const PendingOutput& output : outputs)
    {
        files.push_back(std::make_unique<OutputFile>(output.path));
        OutputFile& file = *files.back();
        if(!file.write(output.bytes.data(), output.bytes.size()) || !file.finish())
        {
            error = file.error();
            return false;
        }
    }
    for(const auto& file : files)
        if(!file->commit())
        {
            error = file->error();
            return false;
        }
    return true;
}

void endChildOnInterrupt(pid_t child)
{
    installSignalHandling();
    interruptChild = child;
}
