// The command-line values the renderer and the studio share: plain decimal numbers, whole numbers, a picture
// size and a post-pass tap count. Each check returns "" for a good value or why it is not one.
#pragma once

#include <string>

// A plain decimal: digits with at most one point among them (12.5, .5, 3.). strtod alone would take hexadecimal,
// exponents, signs, "inf" and "nan" too.
bool parsePlainNumber(const std::string& text, double& value);
// Digits only, at most 1e9.
bool parseWholeNumber(const std::string& text, int& value);
// --size WxH, both from 1 to 8192.
std::string parsePictureSize(const std::string& text, int& width, int& height);
// --fsaa N, a perfect square from 1 to 100.
std::string parseFsaa(const std::string& text, int& taps);
// --time T: seconds from 0 to below `end` (the demo's length).
std::string parseStartTime(const std::string& text, double end, double& seconds);
