// The command-line values the renderer and the studio share.
#include "common/options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool parsePlainNumber(const std::string& text, double& value)
{
    const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto points = std::count(text.begin(), text.end(), '.');
    if(digits == 0 || points > 1 || size_t(digits + points) != text.size()) return false;
    value = std::strtod(text.c_str(), nullptr);
    // A text of several hundred digits overflows to infinity in strtod and is refused here;
    // `value` is already overwritten by then.
    return std::isfinite(value);
}

bool parseWholeNumber(const std::string& text, int& value)
{
    double number;
    // The search for a point refuses "3.", which parsePlainNumber takes, and the limit keeps the
    // conversion to int in range.
    if(!parsePlainNumber(text, number) || text.find('.') != std::string::npos || number > 1e9) return false;
    value = int(number);
    return true;
}

std::string parsePictureSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    int w, h;
    // The split is at the first x, so "1x2x3" leaves "2x3" as the height and fails, as an empty
    // side does.
    if(x == std::string::npos || !parseWholeNumber(text.substr(0, x), w) ||
       !parseWholeNumber(text.substr(x + 1), h) || w < 1 || w > 8192 || h < 1 || h > 8192)
        return "--size must be WxH with both from 1 to 8192, not " + text;
    width = w;
    height = h;
    return "";
}

std::string parseFsaa(const std::string& text, int& taps)
{
    int number;
    // The rounded root is squared back: 16 gives 4 and passes, 15 gives 3.87, so 4, and 16 is not
    // 15. A failed parse gives 0, which ends the check below before it reads the unset `number`.
    const int root = parseWholeNumber(text, number) ? int(std::lround(std::sqrt(number))) : 0;
    if(root < 1 || root > 10 || root * root != number)
        return "--fsaa must be a perfect square from 1 to 100, not " + text;
    taps = number;
    return "";
}

std::string parseStartTime(const std::string& text, double end, double& seconds)
{
    double number;
    // No check against 0 is needed, for parsePlainNumber refuses a minus sign.
    if(!parsePlainNumber(text, number) || number >= end)
    {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", end);
        return "--time must be a number of seconds from 0 to below " + std::string(limit) + ", not " + text;
    }
    seconds = number;
    return "";
}
