// The track editor's edits without a window: a cursor on a track and a row, a value or a track name being typed,
// the keys it sets, changes and deletes, the interpolations it gives, and undo and redo of whole states.
#pragma once

#include <string>
#include <vector>

#include "compilers/tracks_compiler.h"

enum class TrackEditKey {
    up,            // a row earlier
    down,          // a row later
    beatUp,        // a beat earlier
    beatDown,      // a beat later
    left,          // the track before
    right,         // the track after
    enter,         // the typed value becomes the key at the cursor; a typed name a new track
    erase,         // the last typed character goes
    remove,        // the key at the cursor goes
    interpolation, // the key at or above the cursor takes the next interpolation
    newTrack,      // a name is typed from here on
    undo,
    redo,
    cancel, // what is being typed goes
};

struct TrackEdits {
    Tracks tracks;
    int track = 0;       // the cursor's column, into tracks.tracks
    int row = 0;         // the cursor's row
    std::string typed;   // the value or name being typed
    bool naming = false; // `typed` is a new track's name
    std::string refusal; // why the last key did nothing, for the panel
    std::vector<Tracks> undone, redone;
};

// What a key did: the tracks changed (to be saved and drawn with), the cursor moved to another row (the transport
// follows), or neither.
struct TrackEditResult {
    bool changed = false, moved = false;
};

TrackEditResult applyTrackKey(TrackEdits& edits, TrackEditKey key);
// Typed characters: a value takes digits, '.' and '-', a name letters, digits and '_'; others are refused.
void typeIntoTrack(TrackEdits& edits, const std::string& text);
// The tracks as read from the file again (another program saved it): the state before can be undone.
void replaceTracks(TrackEdits& edits, const Tracks& tracks);

// The key of `track` at `row`, or null.
const TrackKey* keyAt(const Track& track, int row);
