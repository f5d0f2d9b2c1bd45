// vantrel-render's files and exits: every file whole or not at all, whatever stood at the output left alone on a
// failure or an interrupt, outputs that are not regular files refused, and bad arguments refused before any work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/scenes.h"
#include "gl/glsl_harness.h"

namespace fs = std::filesystem;

namespace {

const std::string render = VANTREL_RENDER;

struct Outcome {
    int code;             // the exit code, or 128 + the signal that ended the command
    std::string messages; // what it wrote to stdout and stderr
};

// Runs `command` with bash and collects what it writes.
Outcome shell(const std::string& command)
{
    std::string quoted = "'";
    for(char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    Outcome run = {-1, ""};
    FILE* pipe = popen(("bash -c " + quoted + "' 2>&1").c_str(), "r");
    if(!pipe) return run;
    char buffer[4096];
    for(size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.messages.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The hidden temporary files an output leaves while it is being written.
std::vector<std::string> hiddenFiles(const std::string& dir)
{
    std::vector<std::string> names;
    for(const auto& entry : fs::directory_iterator(dir))
        if(entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    return names;
}

// A fresh, empty directory for one case.
std::string freshDirectory(const std::string& name)
{
    const std::string dir = temporaryPath(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// "video,N\naudio,M\n": the packets ffprobe reads in each stream, or its complaint.
std::string packets(const std::string& video)
{
    return shell("ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets -of csv=p=0 "
                 "'file:" +
                 video + "'")
        .messages;
}

// Runs `command` in bash with every file it makes cut off at `kilobytes`: writes past it fail as on a full disk.
std::string withFileLimit(int kilobytes, const std::string& command)
{
    return "trap '' XFSZ; ulimit -f " + std::to_string(kilobytes) + "; " + command;
}

TEST(RenderOutput, AFullDiskFailsAndLeavesTheOldFile)
{
    const struct {
        const char* name;
        const char* arguments;
        int kilobytes;
    } cases[] = {
        {"frame.png", "frame --time 30 --size 64x36 --fsaa 1", 1},
        {"song.wav", "music --side 128 --from 0 --to 1", 32},
    };
    for(const auto& c : cases)
    {
        const std::string dir = freshDirectory("full-disk"), out = dir + "/" + c.name;
        const std::string command = render + " " + c.arguments + " --out " + out;
        ASSERT_EQ(shell(command).code, 0) << c.name;
        const std::string good = readText(out);
        const Outcome cut = shell(withFileLimit(c.kilobytes, command));
        EXPECT_EQ(cut.code, 1) << c.name << ": " << cut.messages;
        EXPECT_NE(cut.messages.find("cannot write " + out + ": File too large"), std::string::npos) << cut.messages;
        EXPECT_TRUE(readText(out) == good) << c.name << " is not as it was";
        EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{}) << c.name;
    }
}

TEST(RenderOutput, StillsAreReplacedAsASet)
{
    std::vector<std::string> names = {"loading.png"};
    for(const SceneStill& still : sceneStills) names.push_back(still.file);
    const auto oldSet = [&](const std::string& dir) {
        for(const std::string& name : names) writeFile(dir + "/" + name, "the previous set");
    };
    const auto isOldSet = [&](const std::string& dir) {
        for(const std::string& name : names)
            if(readText(dir + "/" + name) != "the previous set") return false;
        return hiddenFiles(dir).empty();
    };

    // a full disk: the loading screen's picture fits in the limit, the scenes' do not
    const std::string full = freshDirectory("stills-full");
    oldSet(full);
    const Outcome cut = shell(withFileLimit(1, render + " stills --size 64x36 --fsaa 1 --out " + full));
    EXPECT_EQ(cut.code, 1) << cut.messages;
    EXPECT_TRUE(isOldSet(full)) << "a full disk left the old set whole";

    // an interrupt once two pictures are done: they wait under their temporary names until all five are
    const std::string dir = freshDirectory("stills-interrupted");
    oldSet(dir);
    const pid_t stills = fork();
    if(stills == 0)
    {
        signal(SIGINT, SIG_DFL); // as from a terminal, whatever the suite was started from
        execl(render.c_str(), render.c_str(), "stills", "--size", "1280x720", "--fsaa", "1", "--out", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    while(!(ended = waitpid(stills, &status, WNOHANG) == stills) && hiddenFiles(dir).size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(ended) << "the stills ended with " << status << " before two pictures waited for the others";
    kill(stills, SIGINT);
    waitpid(stills, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(isOldSet(dir)) << "an interrupt left the old set whole";

    const Outcome run = shell(render + " stills --size 64x36 --fsaa 1 --out " + dir);
    EXPECT_EQ(run.code, 0) << run.messages;
    for(const std::string& name : names) EXPECT_EQ(loadPng(dir + "/" + name).width, 64) << name;
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

TEST(RenderOutput, AVideoFfmpegCannotFinishIsNotWritten)
{
    // ffmpeg 5.1 exits with 0 when its disk fills up while it writes the index at the end
    const std::string dir = freshDirectory("ffmpeg-full"), tools = freshDirectory("full-ffmpeg-bin");
    std::string ffmpeg = shell("command -v ffmpeg").messages;
    ffmpeg.erase(ffmpeg.find_last_not_of('\n') + 1);
    writeFile(tools + "/ffmpeg", "#!/bin/bash\n" + withFileLimit(8, "exec " + ffmpeg + " \"$@\"") + "\n");
    fs::permissions(tools + "/ffmpeg", fs::perms::owner_all);
    const std::string out = dir + "/capture.mp4";
    writeFile(out, "the previous capture");
    const Outcome cut = shell("PATH=" + tools + ":$PATH " + render +
                              " video --from 30 --to 31 --fps 30 --size 64x36 --fsaa 1 --out " + out);
    EXPECT_EQ(cut.code, 1) << cut.messages;
    EXPECT_NE(cut.messages.find(out + " was not written"), std::string::npos) << cut.messages;
    EXPECT_EQ(readText(out), "the previous capture");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

TEST(RenderOutput, AReplacedFileKeepsItsPermissionsAndOwner)
{
    // as `cp -p`: the owner and group are given back where the process may (root may give a file away)
    const bool root = geteuid() == 0;
    const struct {
        const char* command;
        mode_t mode;
        uid_t user;
        gid_t group;
    } cases[] = {
        {"frame --time 30 --size 64x36 --fsaa 1", 0600, geteuid(), getegid()},
        {"music --side 128 --to 0.5", 0640, geteuid(), root ? gid_t(65534) : getegid()},
        {"video --from 30 --to 30.5 --fps 10 --size 64x36 --fsaa 1", 0604, root ? uid_t(65534) : geteuid(),
         root ? gid_t(65534) : getegid()},
    };
    for(const auto& c : cases)
    {
        const std::string out = freshDirectory("kept") + "/output";
        writeFile(out, "the previous output");
        ASSERT_EQ(chown(out.c_str(), c.user, c.group), 0);
        ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
        const Outcome run = shell(render + " " + c.command + " --out " + out);
        EXPECT_EQ(run.code, 0) << c.command << ": " << run.messages;
        struct stat info = {};
        ASSERT_EQ(stat(out.c_str(), &info), 0);
        EXPECT_NE(readText(out), "the previous output") << c.command;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.command;
        EXPECT_EQ(info.st_uid, c.user) << c.command;
        EXPECT_EQ(info.st_gid, c.group) << c.command;
    }
    // a new file gets what the user's new files get
    const std::string out = freshDirectory("new") + "/frame.png";
    ASSERT_EQ(shell("umask 027; " + render + " frame --time 30 --size 64x36 --fsaa 1 --out " + out).code, 0);
    EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(RenderOutput, ALinkStaysAndTheFileItNamesIsWritten)
{
    // each target is read from the link's own directory, and the command runs from another
    const struct {
        std::vector<std::pair<std::string, std::string>> links; // name -> target, in the case's directory
        std::string written;                                    // "": refused
        std::string reason;
    } cases[] = {
        {{{"shot.png", "there.png"}}, "there.png", ""},
        {{{"shot.png", "pictures/new.png"}}, "pictures/new.png", ""},
        {{{"shot.png", "@/pictures/absolute.png"}}, "pictures/absolute.png", ""},
        {{{"shot.png", "pictures/next.png"}, {"pictures/next.png", "../last/final.png"}}, "last/final.png", ""},
        {{{"shot.png", "nowhere/new.png"}}, "", "No such file or directory"},
        {{{"shot.png", "other.png"}, {"other.png", "shot.png"}}, "", "symbolic links form a loop"},
    };
    for(const auto& c : cases)
    {
        const std::string dir = freshDirectory("links");
        fs::create_directories(dir + "/pictures");
        fs::create_directories(dir + "/last");
        writeFile(dir + "/there.png", "the previous picture");
        const auto linkText = [&](const std::string& target) { // "@" stands for the case's directory
            return target[0] == '@' ? dir + target.substr(1) : target;
        };
        for(const auto& [name, target] : c.links) fs::create_symlink(linkText(target), dir + "/" + name);
        const Outcome run =
            shell("cd / && " + render + " frame --time 30 --size 64x36 --fsaa 1 --out " + dir + "/shot.png");
        const std::string link = c.links[0].second;
        std::error_code notALink;
        EXPECT_EQ(fs::read_symlink(dir + "/shot.png", notALink).string(), linkText(link)) << "the link stays";
        if(c.written.empty())
        {
            EXPECT_EQ(run.code, 2) << link << ": " << run.messages;
            EXPECT_NE(run.messages.find(c.reason), std::string::npos) << link << ": " << run.messages;
            continue;
        }
        EXPECT_EQ(run.code, 0) << link << ": " << run.messages;
        EXPECT_EQ(loadPng(dir + "/" + c.written).width, 64) << link;
        for(const std::string& sub : {std::string(), std::string("/pictures"), std::string("/last")})
            EXPECT_EQ(hiddenFiles(dir + sub), std::vector<std::string>{});
    }
}

TEST(RenderOutput, InAStickyDirectoryOnlyTheOwnersReplaceAFile)
{
    if(geteuid() != 0) GTEST_SKIP() << "needs root to give the files to another user";
    // run as nobody (65534): the rename the output ends with is refused unless the file or the directory is theirs
    const struct {
        uid_t fileOwner, directoryOwner;
        bool replaced;
    } cases[] = {{0, 0, false}, {65534, 0, true}, {0, 65534, true}};
    for(const auto& c : cases)
    {
        const std::string dir = freshDirectory("sticky") + "/shared", out = dir + "/loading.png";
        fs::create_directories(dir);
        ASSERT_EQ(chown(dir.c_str(), c.directoryOwner, 0), 0);
        ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
        writeFile(out, "another user's picture");
        ASSERT_EQ(chown(out.c_str(), c.fileOwner, 0), 0);
        ASSERT_EQ(chmod(out.c_str(), 0666), 0);
        const Outcome run = shell("setpriv --reuid=65534 --regid=65534 --clear-groups " + render +
                                  " loading --progress 0.5 --size 64x36 --fsaa 1 --out " + out);
        const std::string owners = std::to_string(c.fileOwner) + "/" + std::to_string(c.directoryOwner);
        EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{}) << owners;
        if(c.replaced)
        {
            EXPECT_EQ(run.code, 0) << owners << ": " << run.messages;
            EXPECT_EQ(loadPng(out).width, 64) << owners;
            continue;
        }
        EXPECT_EQ(run.code, 2) << owners << ": " << run.messages;
        EXPECT_NE(run.messages.find("Operation not permitted"), std::string::npos) << run.messages;
        EXPECT_EQ(readText(out), "another user's picture");
    }
}

TEST(RenderOutput, OutputsThatAreNotRegularFilesAreRefusedUntouched)
{
    const std::string dir = freshDirectory("not-files");
    fs::permissions(dir, fs::perms::all); // so that another user may write beside the file that is not theirs
    fs::create_directories(dir + "/folder/inside");
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0666), 0);
    const bool device = mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; // as /dev/full
    writeFile(dir + "/theirs", "not yours to replace");
    fs::permissions(dir + "/theirs", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // root may write any file: the unwritable file is tried as another user
    const std::string asAnotherUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // a pipe would block an open until a reader came: a refusal must come at once
    const std::string limit = "timeout 10 ";
    struct Case {
        std::string target, runner, reason;
    };
    std::vector<Case> cases = {{"folder", limit, "is a directory"},
                               {"pipe", limit, "not a regular file"},
                               {"theirs", limit + asAnotherUser, "Permission denied"}};
    if(device) cases.push_back({"full", limit, "not a regular file"});
    const char* commands[] = {"frame --time 30 --size 64x36 --fsaa 1", "music --side 128 --to 1",
                              "video --from 30 --to 31 --size 64x36 --fsaa 1"};
    for(const Case& c : cases)
        for(const char* command : commands)
        {
            const std::string target = dir + "/" + c.target;
            const Outcome run = shell(c.runner + render + " " + command + " --out " + target);
            EXPECT_EQ(run.code, 2) << command << " --out " << c.target << ": " << run.messages;
            EXPECT_NE(run.messages.find(c.reason), std::string::npos) << run.messages;
            EXPECT_EQ(run.messages.find("music:"), std::string::npos) << "refused before any work: " << run.messages;
        }
    EXPECT_TRUE(fs::is_directory(dir + "/folder/inside"));
    EXPECT_TRUE(fs::is_fifo(dir + "/pipe"));
    EXPECT_TRUE(!device || fs::is_character_file(dir + "/full"));
    EXPECT_EQ(readText(dir + "/theirs"), "not yours to replace");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});

    // stills: a picture's name taken by something else stops the whole set before any picture is drawn
    const std::string stills = freshDirectory("stills-blocked");
    ASSERT_EQ(mkfifo((stills + "/canyon.png").c_str(), 0666), 0);
    const Outcome run = shell(limit + render + " stills --size 64x36 --fsaa 1 --out " + stills);
    EXPECT_EQ(run.code, 2) << run.messages;
    EXPECT_EQ(std::distance(fs::directory_iterator(stills), fs::directory_iterator()), 1);
}

TEST(RenderOutput, TwoCapturesToOneNameEachFinishWhole)
{
    const std::string dir = freshDirectory("two-captures"), out = dir + "/capture.mp4";
    const std::string capture = render + " video --from 30 --fps 10 --size 64x36 --fsaa 1 --out " + out + " --to ";
    Outcome first, second;
    std::thread other([&] { second = shell(capture + "31.5"); });
    first = shell(capture + "31");
    other.join();
    EXPECT_EQ(first.code, 0) << first.messages;
    EXPECT_EQ(second.code, 0) << second.messages;
    const std::string streams = packets(out);
    EXPECT_TRUE(streams.rfind("video,10\naudio,", 0) == 0 || streams.rfind("video,15\naudio,", 0) == 0) << streams;
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

// The process id of an ffmpeg with `text` in its command line, or 0.
pid_t ffmpegWith(const std::string& text)
{
    for(const auto& entry : fs::directory_iterator("/proc"))
    {
        const std::string command = readText(entry.path().string() + "/cmdline");
        if(command.rfind("ffmpeg", 0) == 0 && command.find(text) != std::string::npos)
            return pid_t(std::atoi(entry.path().filename().c_str()));
    }
    return 0;
}

// Waits up to `seconds` for `child` to end; kills it and its ffmpeg (working in `dir`) when it does not.
int waitOrKill(pid_t child, const std::string& dir, int seconds)
{
    int status = 0;
    for(int tenths = 0; tenths < seconds * 10; ++tenths)
    {
        if(waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the capture did not end";
    kill(child, SIGKILL);
    if(const pid_t ffmpeg = ffmpegWith(dir)) kill(ffmpeg, SIGKILL);
    waitpid(child, &status, 0);
    return status;
}

TEST(RenderOutput, AnInterruptedCaptureLeavesNothingBehind)
{
    // a hangup ignored from the start (nohup) leaves the capture running to its end; a quit leaves no core file
    const struct {
        int signalNumber;
        bool ignored;
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGQUIT, false}, {SIGHUP, true}};
    for(const auto& c : cases)
    {
        const std::string dir = freshDirectory("interrupted"), out = dir + "/capture.mp4";
        writeFile(out, "the previous capture");
        const pid_t capture = fork();
        if(capture == 0)
        {
            signal(c.signalNumber, c.ignored ? SIG_IGN : SIG_DFL);
            struct rlimit core;
            getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max; // a core file would land beside the capture
            setrlimit(RLIMIT_CORE, &core);
            if(chdir(dir.c_str()) != 0) _exit(127);
            execl(render.c_str(), render.c_str(), "video", "--from", "30", "--to", "33", "--fps", "240", "--size",
                  "64x36", "--fsaa", "1", "--out", out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // ffmpeg is at work once it has begun its file beside the soundtrack's
        const auto atWork = [&] {
            int begun = 0;
            for(const std::string& name : hiddenFiles(dir)) begun += fs::file_size(dir + "/" + name) > 0;
            return begun == 2 && ffmpegWith(dir) > 0;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while(!atWork() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(atWork()) << "the capture reached ffmpeg";
        kill(capture, c.signalNumber);
        // the capture that ignores the signal draws all its frames first, which a busy machine makes slow
        const int status = waitOrKill(capture, dir, c.ignored ? 300 : 60);
        EXPECT_EQ(ffmpegWith(dir), 0) << "ffmpeg ended with it";
        EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
        if(c.ignored)
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << c.signalNumber;
            EXPECT_EQ(packets(out).rfind("video,720\naudio,", 0), 0u);
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << "ended as the signal ends programs";
        EXPECT_FALSE(WCOREDUMP(status)) << "signal " << c.signalNumber;
        EXPECT_EQ(readText(out), "the previous capture");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "only the capture";
    }
}

TEST(RenderOutput, AnInterruptedJoinLeavesNothingBehind)
{
    // a segment of 720 frames that ffmpeg makes (as if drawn at 240 fps from 30 s): long enough to decode and
    // encode that the interrupt comes while both are at work
    const std::string dir = freshDirectory("interrupted-join"), out = dir + "/capture.mp4",
                      segment = dir + "/segment.mkv";
    ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=s=1280x720:r=240 -frames:v 720 -c:v ffv1 -pix_fmt bgr0 "
                    "-metadata 'vantrel_segment=7200 720 240 1280x720 1 0 0' -f matroska " +
                    segment)
                  .code,
              0);
    writeFile(out, "the previous capture");
    const pid_t join = fork();
    if(join == 0)
    {
        signal(SIGINT, SIG_DFL);
        execl(render.c_str(), render.c_str(), "join", "--from", "30", "--to", "33", "--out", out.c_str(),
              segment.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto atWork = [&] {
        int begun = 0;
        for(const std::string& name : hiddenFiles(dir)) begun += fs::file_size(dir + "/" + name) > 0;
        return begun == 2 && ffmpegWith(segment) > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while(!atWork() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(atWork()) << "the join reached its decoder and encoder";
    kill(join, SIGINT);
    const int status = waitOrKill(join, dir, 60);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(ffmpegWith(dir), 0) << "the decoder and the encoder ended with it";
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(readText(out), "the previous capture");
}

TEST(RenderOutput, NamesWithColonsOrOfAnyAllowedLengthAreWritten)
{
    // a colon must not make ffmpeg read a name as a protocol; a long name must leave room for the temporary one
    const std::string dir = freshDirectory("names");
    fs::create_directories(dir + "/x:y");
    for(const std::string& name : {std::string("x:y/a:b.mp4"), std::string(250, 'v') + ".mp4"})
    {
        const Outcome run = shell("cd " + dir + " && " + render +
                                  " video --from 30 --to 30.5 --fps 10 --size 64x36 --fsaa 1 --out " + name);
        EXPECT_EQ(run.code, 0) << name << ": " << run.messages;
        EXPECT_EQ(packets(dir + "/" + name).rfind("video,5\naudio,", 0), 0u) << name;
    }
}

TEST(RenderOutput, ShortOfMemoryACommandNeedsOnlyItsOwnBuffersAndNamesThem)
{
    // far too little for 8192x8192 pixels, enough for the program to start
    const std::string addressLimit = "ulimit -v 150000; ";
    // every allocation over 20 MB fails: less than the soundtrack's buffer, more than the GL driver's
    const std::string allocationLimit =
        "VANTREL_ALLOCATION_LIMIT=20000000 LD_PRELOAD=" + std::string(VANTREL_ALLOCATION_LIMIT_LIBRARY) + " ";
    const struct {
        std::string limit, arguments, message; // "": succeeds
    } cases[] = {
        {addressLimit, "loading --progress 0.5 --size 8192x8192 --fsaa 1",
         "Not enough memory for a 8192x8192 picture"},
        {allocationLimit, "loading --progress 0.5 --size 4096x4096 --fsaa 1",
         "Not enough memory for a 4096x4096 picture"},
        {allocationLimit, "music --side 128 --to 0.5", "Not enough memory for the soundtrack"},
        {allocationLimit, "video --from 30 --to 30.5 --fps 10 --size 64x36 --fsaa 1",
         "Not enough memory for the soundtrack"},
        {allocationLimit, "frame --time 30 --size 64x36 --fsaa 1", ""},
        {allocationLimit, "loading --progress 0.5 --size 64x36 --fsaa 1", ""},
        {allocationLimit, "stills --size 64x36 --fsaa 1", ""},
    };
    for(const auto& c : cases)
    {
        const std::string dir = freshDirectory("memory"), out = dir + "/output";
        const Outcome run = shell(c.limit + render + " " + c.arguments + " --out " + out);
        if(c.message.empty())
        {
            EXPECT_EQ(run.code, 0) << c.arguments << ": " << run.messages;
            continue;
        }
        EXPECT_EQ(run.code, 1) << c.arguments << ": " << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.arguments << ": " << run.messages;
        EXPECT_TRUE(fs::is_empty(dir)) << c.arguments;
    }
}

TEST(RenderArguments, BadValuesAreRefusedBeforeAnyWork)
{
    const std::string out = freshDirectory("refused") + "/never";
    const struct {
        std::string arguments, message;
    } cases[] = {
        {"frame --time --out " + out + ".png", "option --time needs a value"},
        {"frame --time 157 --out " + out + ".png", "from 0 to before 157 seconds"},
        {"frame --time 1 --out " + out + std::string(300, 'n') + ".png", "File name too long"},
        {"video --fps 1e-9 --out " + out + ".mp4", "--fps must be a number from 1 to 240"},
        // its one frame rounds to the demo's end in the timeline's float time
        {"video --from 156.999995 --out " + out + ".mp4", "the last frame lies past the end of the demo"},
        {"video --from 10 --to 10.0000000000001 --out " + out + ".mp4", "too short for one frame"},
        // plain decimals only: strtod would read these as 16, 10, 30, 0.5 and 31
        {"frame --time 0x10 --size 64x36 --out " + out + ".png", "--time must be a number"},
        {"music --side 128 --from 1e1 --to 11 --out " + out + ".wav", "--from must be a number"},
        {"video --from 30 --to 31 --fps 3e1 --size 64x36 --out " + out + ".mp4", "--fps must be a number"},
        {"loading --progress 0x.8p0 --size 64x36 --out " + out + ".png", "--progress must be a number"},
        {"video --from 30 --to 0x1Fp0 --size 64x36 --out " + out + ".mp4", "--to must be a number"},
        {"frame --time infinity --size 64x36 --out " + out + ".png", "--time must be a number"},
        // standard output is not a file that can be replaced, whichever name it goes by
        {"frame --time 1 --size 64x36 --out -", "- is not a regular file (a device or a pipe)"},
        {"frame --time 1 --size 64x36 --out /dev/stdout", "/dev/stdout is not a regular file (a device or a pipe)"},
        // a file that looks writable beside which no file can be made
        {"music --side 128 --to 1 --out /proc/version", "cannot write /proc/version"},
    };
    for(const auto& c : cases)
    {
        // run in the directory that must stay empty, where a file named "-" would land
        const Outcome run =
            shell("cd " + fs::path(out).parent_path().string() + " && timeout 60 " + render + " " + c.arguments);
        EXPECT_EQ(run.code, 2) << c.arguments << ": " << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.arguments << ": " << run.messages;
        EXPECT_EQ(run.messages.find("music:"), std::string::npos) << c.arguments << ": " << run.messages;
    }
    EXPECT_TRUE(fs::is_empty(fs::path(out).parent_path()));
}

TEST(RenderArguments, TheSoundtracksLimitIsTheOneNamed)
{
    const std::string out = temporaryPath("end.wav");
    const Outcome refused = shell(render + " music --side 128 --to 1000 --out " + out);
    ASSERT_EQ(refused.code, 2);
    const size_t at = refused.messages.find("within 0 to ");
    ASSERT_NE(at, std::string::npos) << refused.messages;
    const double limit = std::stod(refused.messages.substr(at + 12));
    char span[64];
    std::snprintf(span, sizeof span, "--from %.3f --to %.3f", limit - 0.05, limit);
    EXPECT_EQ(shell(render + " music --side 128 " + span + " --out " + out).code, 0) << span;
    std::snprintf(span, sizeof span, "--to %.3f", limit + 0.001);
    EXPECT_EQ(shell(render + " music --side 128 " + span + " --out " + out).code, 2) << span;
}

} // namespace
