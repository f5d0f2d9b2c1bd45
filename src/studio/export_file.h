// The files the studio exports (pictures, the soundtrack) into a folder of the user's choice: each written whole
// under a temporary name, then given the first free name of NAME.EXT, NAME-2.EXT, NAME-3.EXT, ... An existing file
// is never replaced, and two exports at once never take the same name: the name is taken by link(), which fails
// when it exists.
#pragma once

#include <string>
#include <string_view>

// Why `directory` cannot take exports, or "" when it can: it must be a directory the studio may write into.
std::string exportDirectoryProblem(const std::string& directory);

// Writes `bytes` into `directory` as `stem` + `suffix`, or with -2, -3, ... after the stem when that name is
// taken. Returns "" and sets `path` (the directory, "." left out, and the name), or returns why nothing was
// written.
std::string exportNewFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                          std::string_view bytes, std::string& path);
