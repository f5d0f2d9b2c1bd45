// Exports never replace a file: each takes the first free numbered name, whole, even when several are written
// into one folder at once; a folder that cannot take them is named with the reason.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "studio/export_file.h"

namespace {

// These tests run the export functions against real folders on disk and compare names and bytes
// afterwards. Every test starts in a new folder of its own, so the files it finds there are those
// it put or exported itself. The helpers write, read and list files without the code under test.
// The numbering is checked first one call at a time, then from several threads, and last come the
// folders that give an error text.
std::string freshDirectory()
{
    std::string pattern = testing::TempDir() + "/exports.XXXXXX";
    // mkdtemp writes the unique letters over the X's in place, so the string holds the created
    // folder's path afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// A file that cannot be opened reads as empty text, so a missing export fails a comparison with
// non-empty text.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> namesIn(const std::string& directory)
{
    std::set<std::string> names;
    DIR* dir = opendir(directory.c_str());
    while(dirent* entry = readdir(dir))
        if(std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(dir);
    return names;
}

TEST(ExportFile, TakesTheFirstFreeNumberedNameAndLeavesEveryFileThatWasThere)
{
    // A gap is filled before the count goes on: with music.wav and music-3.wav there, music-2.wav
    // is next. Only the exact name counts as taken, so music.wave and music block nothing.
    const struct {
        std::vector<std::string> there;
        const char* want;
    } cases[] = {
        {{}, "music.wav"},
        {{"music.wav"}, "music-2.wav"},
        {{"music.wav", "music-2.wav"}, "music-3.wav"},
        {{"music.wav", "music-3.wav"}, "music-2.wav"},
        {{"music-2.wav"}, "music.wav"},
        {{"music.wave", "music"}, "music.wav"},
    };
    for(const auto& c : cases)
    {
        const std::string directory = freshDirectory();
        for(const std::string& name : c.there) put(directory + "/" + name, "was there: " + name);
        std::string path;
        ASSERT_EQ(exportNewFile(directory, "music", ".wav", "new", path), "");
        EXPECT_EQ(path, directory + "/" + c.want);
        EXPECT_EQ(contents(path), "new");
        for(const std::string& name : c.there) EXPECT_EQ(contents(directory + "/" + name), "was there: " + name);
        std::set<std::string> want(c.there.begin(), c.there.end());
        want.insert(c.want);
        EXPECT_EQ(namesIn(directory), want) << "nothing else is left in the folder (no temporary file)";
    }
}

TEST(ExportFile, ExportsAtTheSameTimeTakeDistinctNamesWhole)
{
    const std::string directory = freshDirectory();
    constexpr int writers = 8, exportsEach = 6;
    // Length, letter and final number tell the exports apart: writer 2 with n 3 gives 100002 times
    // 'c', then "3". A cut or mixed file would differ.
    const auto text = [](int writer, int n) {
        return std::string(100000 + writer, char('a' + writer)) + std::to_string(n);
    };
    // Sized before the threads start; each thread appends only to its own inner vector, so no lock
    // is needed.
    std::vector<std::vector<std::string>> paths(writers);
    std::vector<std::thread> threads;
    for(int writer = 0; writer < writers; ++writer)
        threads.emplace_back([&, writer] {
            for(int n = 0; n < exportsEach; ++n)
            {
                std::string path;
                // A failed export is left out here and shows as a short count after the join.
                if(exportNewFile(directory, "frame-1.500", ".png", text(writer, n), path).empty())
                    paths[writer].push_back(path);
            }
        });
    for(std::thread& thread : threads) thread.join();
    std::set<std::string> names;
    for(int writer = 0; writer < writers; ++writer)
    {
        ASSERT_EQ(paths[writer].size(), size_t(exportsEach));
        for(int n = 0; n < exportsEach; ++n)
        {
            EXPECT_EQ(contents(paths[writer][n]), text(writer, n)) << paths[writer][n];
            names.insert(paths[writer][n].substr(directory.size() + 1));
        }
    }
    EXPECT_EQ(names.size(), size_t(writers * exportsEach));
    EXPECT_EQ(namesIn(directory), names) << "nothing else is left in the folder (no temporary file)";
    // With 8 * 6 = 48 exports the first name has no number and the last ends in -48, so no number
    // was skipped.
    EXPECT_TRUE(names.count("frame-1.500.png") && names.count("frame-1.500-48.png"));
}

TEST(ExportFile, AFolderThatCannotTakeExportsIsNamedWithTheReason)
{
    const std::string directory = freshDirectory();
    put(directory + "/file", "");
    EXPECT_EQ(exportDirectoryProblem(directory), "");
    EXPECT_EQ(exportDirectoryProblem(directory + "/nowhere"), directory + "/nowhere: No such file or directory");
    EXPECT_EQ(exportDirectoryProblem(directory + "/file"), directory + "/file is not a directory");
    std::string path;
    EXPECT_NE(exportNewFile(directory + "/nowhere", "music", ".wav", "x", path), "");
}

} // namespace
