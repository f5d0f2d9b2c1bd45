// The host's own text handling, written without the C runtime for the party build: the formatter of failure
// messages (held to snprintf for the forms it knows) and the reading of the driver's GL_VERSION.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/gl.h"
#include "core/platform.h"

namespace {

// What one call left behind: the buffer's text up to its first terminator, and the length the
// formatter returned, kept apart so that each is checked by itself.
struct Formatted {
    std::string text;
    size_t length;
};

// The size is what the formatter is told, not the real capacity, so a test can pass 0 or a few
// bytes; it must not exceed the 64 bytes of the buffer.
Formatted format(size_t size, const char* form, ...)
{
    // Filled beforehand so that a size of 0 can be seen to write nothing, not even a terminator.
    char out[64] = "untouched";
    va_list args;
    va_start(args, form);
    const size_t length = formatMessage(out, size, form, args);
    va_end(args);
    return {out, length};
}

// The C library's answer for the same arguments; expected texts must stay under 64 characters or
// they are cut here.
std::string reference(const char* form, ...)
{
    char out[64];
    va_list args;
    va_start(args, form);
    std::vsnprintf(out, sizeof out, form, args);
    va_end(args);
    return out;
}

TEST(FormatMessage, WritesWhatSnprintfWritesForTheFormsTheMessagesUse)
{
    // A null %s is undefined for snprintf, so its expected text is spelled out instead of taken
    // from reference().
    const char* const nothing = nullptr;
    const struct {
        Formatted formatted;
        std::string expected;
    } cases[] = {
        {format(64, "The shader \"%s\" does not compile:\n%s", "post", "0:2(30): error"),
         reference("The shader \"%s\" does not compile:\n%s", "post", "0:2(30): error")},
        {format(64, "%d %d %d %d", 0, -1, INT_MIN, INT_MAX), reference("%d %d %d %d", 0, -1, INT_MIN, INT_MAX)},
        {format(64, "%lu bytes, %lu", 0ul, ULONG_MAX), reference("%lu bytes, %lu", 0ul, ULONG_MAX)},
        {format(64, "100%% of %s", ""), reference("100%% of %s", "")},
        {format(64, "[%s]", nothing), "[(null)]"},
        {format(64, "plain"), "plain"},
    };
    for(const auto& c : cases)
    {
        EXPECT_EQ(c.formatted.text, c.expected);
        EXPECT_EQ(c.formatted.length, c.expected.size()) << c.expected;
    }
}

TEST(FormatMessage, CutsToTheBufferAndAlwaysTerminates)
{
    // The length counts what was written, not what was wanted: -12345 in 3 bytes gives "-1" and 2,
    // where snprintf would return 6. An unknown form or a lone % ends the message there.
    const struct {
        Formatted formatted;
        const char* expected;
        size_t length;
    } cases[] = {
        {format(8, "abc%sghij", "def"), "abcdefg", 7},
        {format(3, "%d", -12345), "-1", 2},
        {format(1, "%s", "text"), "", 0},
        {format(0, "%s", "text"), "untouched", 0},
        {format(64, "known %s then %x unknown", "form", 1), "known form then ", 16},
        {format(64, "a lone %"), "a lone ", 7},
    };
    for(const auto& c : cases)
    {
        EXPECT_EQ(c.formatted.text, c.expected);
        EXPECT_EQ(c.formatted.length, c.length) << c.expected;
    }
}

TEST(ParseGlVersion, ReadsTheMajorAndMinorThatTheVersionStartsWith)
{
    // Leading blanks and anything after the minor number are accepted, but digits must stand on
    // both sides of a dot.
    const struct {
        const char* version;
        bool read;
        int major, minor;
    } cases[] = {
        {"3.0 Mesa 22.3.6", true, 3, 0},
        {"4.6.0 NVIDIA 535.104.05", true, 4, 6},
        {"2.1", true, 2, 1},
        {"  3.3 (Compatibility Profile)", true, 3, 3},
        {"10.12", true, 10, 12},
        {"OpenGL ES 3.2", false, 0, 0},
        {"", false, 0, 0},
        {"3", false, 0, 0},
        {"3.", false, 0, 0},
        {".5", false, 0, 0},
        {"3,1", false, 0, 0},
    };
    for(const auto& c : cases)
    {
        int major = 0, minor = 0;
        EXPECT_EQ(parseGlVersion(c.version, major, minor), c.read) << c.version;
        // Refused versions have no expected numbers; their zeros only fill the table.
        if(!c.read) continue;
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
    }
}

} // namespace
