// The track editor's edits: every change keeps the state before it for undo.
#include "studio/track_edits.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// Each entry is a copy of all the tracks, so this bounds memory. Undo and redo only move states
// between the two lists, and a new edit empties redone, so both together stay within the limit.
constexpr size_t mostUndoSteps = 200;

// Has to run before the change, because it copies edits.tracks as it stands. The redone states
// followed from the state now being left, so a new edit drops them.
void keepForUndo(TrackEdits& edits)
{
    edits.undone.push_back(edits.tracks);
    if(edits.undone.size() > mostUndoSteps) edits.undone.erase(edits.undone.begin());
    edits.redone.clear();
}

// Binary search, which needs the keys sorted by ascending row. It finds the first key at or after
// `row`: with keys on rows 0, 8 and 16, row 8 gives the key on 8, row 9 the one on 16, row 17 the
// end. Callers therefore compare the row themselves.
std::vector<TrackKey>::iterator keyIterator(Track& track, int row)
{
    return std::lower_bound(track.keys.begin(), track.keys.end(), row,
                            [](const TrackKey& key, int r) { return key.row < r; });
}

// With no tracks the inner max keeps the upper bound at 0, since std::clamp needs its bounds in
// order. The column is then 0 although no track is there, so code that indexes with it checks for
// an empty list first.
void clampCursor(TrackEdits& edits)
{
    edits.track = std::clamp(edits.track, 0, std::max(0, int(edits.tracks.tracks.size()) - 1));
    edits.row = std::clamp(edits.row, 0, mostTrackRows);
}

// All checks come before keepForUndo, so a refused entry leaves no undo step. It also leaves the
// typed text in place to be corrected; only success clears it.
TrackEditResult enter(TrackEdits& edits)
{
    if(edits.typed.empty()) return {};
    if(edits.naming)
    {
        std::string problem = trackNameProblem(edits.typed);
        for(const Track& other : edits.tracks.tracks)
            if(other.name == edits.typed) problem = "there is a track " + edits.typed + " already";
        if(!problem.empty())
        {
            edits.refusal = problem;
            return {};
        }
        keepForUndo(edits);
        edits.tracks.tracks.push_back({edits.typed, {}});
        edits.track = int(edits.tracks.tracks.size()) - 1;
        edits.typed.clear();
        edits.naming = false;
        return {true, false};
    }
    if(edits.tracks.tracks.empty())
    {
        edits.refusal = "no track yet: N names a new one";
        return {};
    }
    // typeIntoTrack judges single characters, so a text such as 1..2 can get this far; here the
    // whole value is judged.
    const std::string problem = trackValueProblem(edits.typed);
    if(!problem.empty())
    {
        edits.refusal = problem;
        return {};
    }
    keepForUndo(edits);
    Track& track = edits.tracks.tracks[size_t(edits.track)];
    const auto at = keyIterator(track, edits.row);
    if(at != track.keys.end() && at->row == edits.row)
        at->value = edits.typed;
    else
    {
        // A new key goes on as the key above it does (linear at the top).
        const int interpolation = at == track.keys.begin() ? 1 : std::prev(at)->interpolation;
        // Inserting at the lower bound keeps the rows sorted. With keys on rows 0 and 16 and the
        // cursor on 8, `at` is the key on 16, and the new key goes before it with the
        // interpolation of row 0.
        track.keys.insert(at, {edits.row, edits.typed, interpolation});
    }
    edits.typed.clear();
    return {true, false};
}

} // namespace

const TrackKey* keyAt(const Track& track, int row)
{
    for(const TrackKey& key : track.keys)
        if(key.row == row) return &key;
    return nullptr;
}

// The cases move the cursor without checking limits, and clampCursor pulls it back at the end. Up
// on row 0 gives -1, then 0 again, and so does not count as moved.
TrackEditResult applyTrackKey(TrackEdits& edits, TrackEditKey key)
{
    edits.refusal.clear();
    const int rowBefore = edits.row;
    TrackEditResult result;
    switch(key)
    {
    case TrackEditKey::up: --edits.row; break;
    case TrackEditKey::down: ++edits.row; break;
    case TrackEditKey::beatUp: edits.row -= edits.tracks.rowsPerBeat; break;
    case TrackEditKey::beatDown: edits.row += edits.tracks.rowsPerBeat; break;
    case TrackEditKey::left: --edits.track; break;
    case TrackEditKey::right: ++edits.track; break;
    case TrackEditKey::enter: result = enter(edits); break;
    case TrackEditKey::erase:
        if(!edits.typed.empty()) edits.typed.pop_back();
        break;
    case TrackEditKey::cancel:
        edits.typed.clear();
        edits.naming = false;
        break;
    case TrackEditKey::newTrack:
        // A half-typed value must not become the start of the name.
        edits.typed.clear();
        edits.naming = true;
        break;
    case TrackEditKey::remove:
    case TrackEditKey::interpolation: {
        if(edits.tracks.tracks.empty()) break;
        Track& track = edits.tracks.tracks[size_t(edits.track)];
        auto at = keyIterator(track, edits.row);
        if(key == TrackEditKey::remove)
        {
            if(at == track.keys.end() || at->row != edits.row)
            {
                edits.refusal = "no key on this row";
                break;
            }
            keepForUndo(edits);
            track.keys.erase(keyIterator(edits.tracks.tracks[size_t(edits.track)], edits.row));
            result.changed = true;
            break;
        }
        // The key at the cursor, or the one whose way to the next the cursor is on.
        if(at == track.keys.end() || at->row != edits.row)
        {
            if(at == track.keys.begin())
            {
                edits.refusal = "no key on or above this row";
                break;
            }
            // Here `at` is the first key below the cursor, or the end. With keys on rows 0 and 16
            // and the cursor on 5, this steps from 16 back to 0.
            --at;
        }
        const size_t index = size_t(at - track.keys.begin());
        keepForUndo(edits);
        TrackKey& changed = edits.tracks.tracks[size_t(edits.track)].keys[index];
        // The remainder leads from the last interpolation back to the first.
        changed.interpolation = (changed.interpolation + 1) % int(std::size(trackInterpolationNames));
        result.changed = true;
        break;
    }
    case TrackEditKey::undo:
    case TrackEditKey::redo: {
        // Undo and redo are the same step with the lists swapped: the current state goes onto one,
        // the newest of the other becomes current. keepForUndo would empty redone, so it is not
        // used here.
        std::vector<Tracks>& from = key == TrackEditKey::undo ? edits.undone : edits.redone;
        std::vector<Tracks>& to = key == TrackEditKey::undo ? edits.redone : edits.undone;
        if(from.empty())
        {
            edits.refusal = key == TrackEditKey::undo ? "nothing to undo" : "nothing to redo";
            break;
        }
        to.push_back(edits.tracks);
        edits.tracks = from.back();
        from.pop_back();
        result.changed = true;
        break;
    }
    }
    // Undoing a new track can leave the cursor past the last column: on column 2 of three tracks,
    // it goes to 1.
    clampCursor(edits);
    result.moved = edits.row != rowBefore;
    return result;
}

void typeIntoTrack(TrackEdits& edits, const std::string& text)
{
    for(char ch : text)
    {
        // The cast is needed because the character functions are undefined for negative values,
        // which bytes above 127 have where char is signed.
        const bool fits = edits.naming ? std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'
                                       : std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-';
        if(fits && edits.typed.size() < 32)
            edits.typed += ch;
        else
            edits.refusal = edits.naming ? "a track's name takes letters, digits and _"
                                         : "a value takes digits, . and - (N names a new track)";
    }
}

// The cursor stays where it was unless the new tracks are too few for it, and a text being typed
// is kept.
void replaceTracks(TrackEdits& edits, const Tracks& tracks)
{
    keepForUndo(edits);
    edits.tracks = tracks;
    clampCursor(edits);
}
