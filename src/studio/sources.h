// The source tree the studio builds from: every file a program, the song or the font is made of, watched while
// the studio runs. A saved file rebuilds only what uses it; whatever fails keeps the last good state and says why,
// with FILE:LINE of the file as written.
#pragma once

#include <string>
#include <vector>

#include "compilers/production_compiler.h"
#include "studio/source_lines.h"

// The tree whose shaders/ the studio reads. Everything was built from the embedded sources; the first poll
// reads every file and rebuilds whatever differs from them.
void openSourceTree(const std::string& root);

// Looks at every file (a few times a second at most); a file that has changed and stood still since is
// read, and what is made of it rebuilt.
void pollSourceTree();
// True while a file has changed and is waiting to stand still: the next frames should come quickly.
bool sourceChangePending();
// Every file read again and every program rebuilt from it, and the whole soundtrack rendered again.
void reloadEverything();

// What is wrong now, one entry per file (empty when all is well); the same with each error's further lines folded
// under its first and the source line it names.
std::vector<std::string> sourceProblems();
std::vector<std::vector<FoldedLine>> sourceProblemsFolded();

// The production the studio reads from the tree, once it has compiled (null until then); the tree's root.
const Production* productionInUse();
std::string sourceRoot();

// Called once the frame drawn after a rebuild has been shown: reports the time from the save to the picture.
void newPictureShown();
