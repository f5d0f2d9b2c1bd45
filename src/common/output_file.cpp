// Whole-or-nothing output files and their clean-up on an interrupt.
#include "common/output_file.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Temporary files that an interrupt must remove, as fixed buffers: the signal handler may touch nothing else.
// Enough for every output of the tools at once (the embed tool writes one per program and unit).
constexpr int maxTemporaries = 64;
char temporaries[maxTemporaries][PATH_MAX];
volatile sig_atomic_t interruptChildren[2];

void removeTemporaries()
{
    for(auto& temporary : temporaries)
        if(temporary[0]) unlink(temporary);
}

void onInterrupt(int signalNumber)
{
    // Killed, not asked: a child that reads a pipe this process holds open would wait for its end forever
    // (ffmpeg does), and what it was writing is removed anyway.
    for(const pid_t child : {pid_t(interruptChildren[0]), pid_t(interruptChildren[1])})
        if(child > 0) kill(child, SIGKILL);
    for(const pid_t child : {pid_t(interruptChildren[0]), pid_t(interruptChildren[1])})
        if(child > 0) waitpid(child, nullptr, 0); // it may still be writing a temporary file
    removeTemporaries();
    if(signalNumber == SIGQUIT)
    {
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void installSignalHandling()
{
    static bool installed = false;
    if(installed) return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    action.sa_mask = interruptSignals();
    // A signal ignored from the start stays ignored (nohup, a background job's SIGINT).
    for(int signalNumber : interrupts)
    {
        struct sigaction previous;
        if(sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signalNumber, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
    // A program that ends through exit() in the middle of its work (a failure message) leaves nothing either.
    std::atexit(removeTemporaries);
}

// Interrupts wait while an object lives, so that the handler never sees half a change.
struct InterruptsHeld {
    sigset_t previous;
    InterruptsHeld()
    {
        const sigset_t held = interruptSignals();
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// Registers or forgets a temporary file; false when there is no slot left for it.
bool setTemporary(const std::string& path, bool present)
{
    const InterruptsHeld held;
    for(auto& temporary : temporaries)
    {
        if(present && !temporary[0] && path.size() < sizeof temporary)
        {
            std::memcpy(temporary, path.c_str(), path.size() + 1);
            return true;
        }
        if(!present && path == temporary)
        {
            temporary[0] = '\0';
            return true;
        }
    }
    return false;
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

// The file a symbolic link names, so that the output replaces it and the link stays; "" when the links loop.
// A link to a file not there yet is read link by link (a relative target is relative to the directory of its
// link), to the name the output then takes.
std::string followLinks(const std::string& path)
{
    std::string name = path;
    for(int link = 0; link < 40; ++link) // the kernel's own limit
    {
        struct stat info;
        if(lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
        char text[PATH_MAX];
        if(stat(name.c_str(), &info) == 0) return realpath(name.c_str(), text) ? text : name;
        if(errno == ELOOP) return "";
        const ssize_t length = readlink(name.c_str(), text, sizeof text - 1);
        if(length < 0) return name;
        text[length] = '\0';
        name = text[0] == '/' ? std::string(text) : directoryOf(name) + "/" + text;
    }
    return "";
}

// Makes an empty private file under a unique hidden name beside `path` and returns its descriptor, or -1 with
// errno set. A short fixed pattern, so the temporary name stays within the limits however long the final name is.
int makeTemporary(const std::string& path, std::string& temporary)
{
    temporary = directoryOf(path) + "/." + nameOf(path).substr(0, 32) + ".XXXXXX.part";
    return mkostemps(temporary.data(), 5, O_CLOEXEC);
}

// Whether this process may rename over the file `file` in the directory `dir`: in a sticky directory (/tmp) only
// the file's owner, the directory's or root (which holds CAP_FOWNER) may.
bool mayReplace(const struct stat& file, const struct stat& dir)
{
    const uid_t user = geteuid();
    return !(dir.st_mode & S_ISVTX) || file.st_uid == user || dir.st_uid == user || user == 0;
}

} // namespace

sigset_t interruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for(int signalNumber : interrupts) sigaddset(&signals, signalNumber);
    return signals;
}

std::string outputPathProblem(const std::string& given)
{
    if(given.empty()) return "the output name is empty";
    const std::string notAFile = given + " is not a regular file (a device or a pipe); name a file";
    if(given == "-") return notAFile; // standard output, to most programs
    const std::string path = followLinks(given);
    if(path.empty()) return "cannot write " + given + ": its symbolic links form a loop";
    const std::string name = nameOf(path), dir = directoryOf(path);
    struct stat file, directory;
    const bool exists = stat(path.c_str(), &file) == 0;
    if(exists)
    {
        if(S_ISDIR(file.st_mode)) return given + " is a directory, not a file";
        if(!S_ISREG(file.st_mode)) return notAFile;
        if(access(path.c_str(), W_OK) != 0) return "cannot write " + given + ": " + std::strerror(errno);
    }
    else if(errno != ENOENT)
        return "cannot write " + given + ": " + std::strerror(errno);
    if(name.empty() || name == "." || name == "..") return given + " names a directory, not a file";
    if(stat(dir.c_str(), &directory) != 0) return "cannot write " + given + ": " + dir + ": " + std::strerror(errno);
    if(!S_ISDIR(directory.st_mode)) return "cannot write " + given + ": " + dir + " is not a directory";
    if(exists && !mayReplace(file, directory))
        return "cannot write " + given + ": " + std::strerror(EPERM) + " (in the sticky directory " + dir +
               " only the file's owner, the directory's or root may replace it)";
    const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
    if(nameMax > 0 && name.size() > size_t(nameMax))
        return "cannot write " + given + ": " + std::strerror(ENAMETOOLONG);
    const InterruptsHeld held; // the trial file is gone before an interrupt can end the program
    std::string trial;
    const int fd = makeTemporary(path, trial);
    if(fd < 0) return "cannot write " + given + ": no file can be made in " + dir + " (" + std::strerror(errno) + ")";
    close(fd);
    unlink(trial.c_str());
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
    const InterruptsHeld held; // the file is registered before an interrupt can come
    std::string candidate;
    const int fd = makeTemporary(final_, candidate);
    if(fd < 0)
    {
        fail(std::strerror(errno));
        return;
    }
    fd_ = fd;
    temporary_ = candidate;
    if(!setTemporary(temporary_, true)) fail("more outputs at once than an interrupt can clean up");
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

void OutputFile::takePermissions()
{
    struct stat old;
    if(stat(final_.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
    {
        // mkstemp makes the file private; a new output gets the permissions any new file of the user gets.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
        return;
    }
    // The owner first, since a change of owner clears the set-user and set-group bits. A user who may not give
    // the file away keeps it, and its set-user bit goes, as with `cp -p`; likewise for a group not the user's.
    mode_t mode = old.st_mode & 07777;
    if(fchown(fd_, old.st_uid, old.st_gid) != 0)
    {
        mode &= mode_t(~S_ISUID);
        if(fchown(fd_, uid_t(-1), old.st_gid) != 0) mode &= mode_t(~S_ISGID);
    }
    fchmod(fd_, mode);
}

bool OutputFile::finish()
{
    if(!ok()) return false;
    if(finished_) return true;
    if(fsync(fd_) != 0 && errno != EINVAL) return fail(std::strerror(errno));
    takePermissions();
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

bool OutputSet::add(const std::string& path, std::string_view bytes)
{
    files_.push_back(std::make_unique<OutputFile>(path));
    OutputFile& file = *files_.back();
    if(file.write(bytes.data(), bytes.size()) && file.finish()) return true;
    error_ = file.error();
    files_.clear(); // none of them is to take its name now
    return false;
}

bool OutputSet::commit()
{
    const InterruptsHeld held;
    for(const auto& file : files_)
        if(!file->commit())
        {
            error_ = file->error();
            files_.clear();
            return false;
        }
    files_.clear();
    return true;
}

bool writeOutputs(const std::vector<PendingOutput>& outputs, std::string& error)
{
    OutputSet set;
    for(const PendingOutput& output : outputs)
        if(!set.add(output.path, output.bytes))
        {
            error = set.error();
            return false;
        }
    if(set.commit()) return true;
    error = set.error();
    return false;
}

void endChildOnInterrupt(pid_t child, pid_t alongside)
{
    installSignalHandling();
    interruptChildren[0] = child;
    interruptChildren[1] = alongside;
}

bool outputPathsUsable(const char* program, std::initializer_list<std::string> paths)
{
    for(const std::string& path : paths)
    {
        const std::string problem = path.empty() ? "" : outputPathProblem(path);
        if(problem.empty()) continue;
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return false;
    }
    return true;
}
