// The studio's track editor: a tracker-style window over shaders/tracks.txt, one column per track and the rows
// around the playhead, edited from the keyboard; every edit is drawn at once and saved whole. It also gives the
// frames the music data of the tree's song.
#pragma once

#include <string>

union SDL_Event;

// Reads TREE/shaders/tracks.txt and the song's notes, and puts them in the place of the compiled ones.
void openTrackEditor(const std::string& root);
// Shows the editor with the keyboard in it (the T key); Escape gives the keyboard back.
void focusTrackEditor();
// Takes a key or typed text while the editor has the keyboard (true), doing what it says at once.
bool trackEditorTakes(const SDL_Event& event);
// Builds the editor's window for this panel frame, and reads the files again when another program changed them.
void drawTrackEditor();
