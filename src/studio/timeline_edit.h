// The timeline edited on the panel's strip: each edit written into the tree's production file, whole or not at all
// and only once the edited production compiles, then rebuilt by the source poll like a save; undone and redone.
#pragma once

#include <string>

#include "studio/production_edit.h"

// Writes the edit; `what` says it in the studio's messages ("Blood Cells starts at 50 beats").
void editTimeline(const TimelineEdit& edit, const std::string& what);
// The production file as it stood before the last edit, and again after it.
void undoEdit();
void redoEdit();
bool canUndoEdit();
bool canRedoEdit();
