// The track editor's window, keys and files: the edits of studio/track_edits.h drawn with at once, saved to
// shaders/tracks.txt whole after each, and read again when another program saves the file.
#include "studio/track_editor.h"

#include <SDL.h>
#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/clock.h"
#include "common/output_file.h"
#include "compilers/production_compiler.h"
#include "compilers/song_compiler.h"
#include "core/frame.h"
#include "core/settings.h"
#include "core/sync.h"
#include "studio/controls.h"
#include "studio/track_edits.h"

namespace {

constexpr double pollSeconds = 0.25;
constexpr int rowsAround = 12; // shown above and below the cursor

std::string tracksPath, songPath, productionPath;
TrackEdits edits;
bool shown, hasKeyboard, focusRequested, unfocusRequested;
bool dropNextText;       // the text SDL sends for a key that was a command (N, I) is not typed
std::string fileProblem; // why the file as it stands now is not what the editor shows
std::string lastEvent;
int lastPlayheadRow = -1;
double lastPoll;

// What tells a file's versions apart: its time, size and inode (a rename puts a new one in place).
struct FileStamp {
    bool exists = false;
    long long seconds = 0, nanoseconds = 0, size = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path)
{
    struct stat info;
    if(stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size, (long long)info.st_ino};
}
FileStamp tracksStamp, songStamp, productionStamp;

// The tracks as the core draws with them.
struct LiveTracks {
    std::vector<std::vector<SyncKey>> keys;
    std::vector<SyncTrack> list;
    SyncTrackSet set = {8, nullptr, 0};
} live;

struct LiveMusic {
    std::vector<std::vector<NoteStart>> notes;
    std::vector<SongTrackNotes> tracks;
    MusicData data = {true, nullptr, 0};
} liveMusic;

void say(const std::string& message)
{
    std::printf("vantrel-studio: tracks: %s\n", message.c_str());
    std::fflush(stdout);
    lastEvent = message;
}

void useTracks()
{
    const Tracks& tracks = edits.tracks;
    live.keys.assign(tracks.tracks.size(), {});
    live.list.clear();
    for(size_t t = 0; t < tracks.tracks.size(); ++t)
    {
        for(const TrackKey& key : tracks.tracks[t].keys)
            live.keys[t].push_back(
                {key.row, std::strtof(key.value.c_str(), nullptr), SyncInterpolation(key.interpolation)});
        live.list.push_back({tracks.tracks[t].name.c_str(), live.keys[t].data(), int(live.keys[t].size())});
    }
    live.set = {tracks.rowsPerBeat, live.list.data(), int(live.list.size())};
    syncTracks = &live.set;
}

void save()
{
    const std::string text = tracksText(edits.tracks);
    OutputFile file(tracksPath);
    if(!file.ok() || !file.write(text.data(), text.size()) || !file.commit())
    {
        fileProblem = "the tracks are not saved: " + file.error();
        say(fileProblem);
        return;
    }
    fileProblem.clear();
    tracksStamp = stampOf(tracksPath);
    say("saved shaders/tracks.txt");
}

// The tracks file as it stands: put in use when it reads, else said with its line.
bool readTracks(bool undoable)
{
    Tracks tracks;
    SourceProblem problem;
    if(!compileTracks(tracksPath, tracks, problem))
    {
        fileProblem = "shaders/tracks.txt:" + std::to_string(problem.line) + ": " + problem.message +
                      " (the tracks before it stay)";
        say(fileProblem);
        return false;
    }
    fileProblem.clear();
    if(undoable)
        replaceTracks(edits, tracks);
    else
        edits.tracks = tracks;
    useTracks();
    return true;
}

// The music data of the tree's song, at the production's tempo.
void readSong()
{
    Production production;
    CompiledSong song;
    SourceProblem problem;
    if(!compileProduction(productionPath, production, problem) ||
       !compileSong(songPath, songTiming(production), song, problem))
        return; // the studio's song reload says why; the notes before stay
    liveMusic.notes.assign(song.noteStarts.size(), {});
    liveMusic.tracks.clear();
    for(size_t t = 0; t < song.noteStarts.size(); ++t)
    {
        for(const SongNoteStart& note : song.noteStarts[t])
        {
            const PackedNoteStart packed = packedNoteStart(note);
            liveMusic.notes[t].push_back(
                {(unsigned short)packed.tick, (unsigned char)packed.pitch, (unsigned char)packed.velocity});
        }
        liveMusic.tracks.push_back({liveMusic.notes[t].data(), int(liveMusic.notes[t].size())});
    }
    liveMusic.data = {true, liveMusic.tracks.data(), int(liveMusic.tracks.size())};
    musicData = &liveMusic.data;
}

void pollFiles()
{
    const double now = monotonicSeconds();
    if(now - lastPoll < pollSeconds) return;
    lastPoll = now;
    const FileStamp tracks = stampOf(tracksPath);
    if(!(tracks == tracksStamp))
    {
        tracksStamp = tracks;
        if(readTracks(true)) say("shaders/tracks.txt changed outside the studio: read again");
    }
    const FileStamp song = stampOf(songPath), production = stampOf(productionPath);
    if(!(song == songStamp) || !(production == productionStamp))
    {
        songStamp = song;
        productionStamp = production;
        readSong();
    }
}

// Demo seconds of the frame at the playhead, and its row.
double playheadSeconds()
{
    return timelineAt(songSecondsNow(), settings.sceneSelected, settings.sceneIndex, settings.demoEnd).frameTime;
}

int playheadRow()
{
    return int(std::floor(songBeatsAt(playheadSeconds()) * edits.tracks.rowsPerBeat));
}

void seekToRow(int row)
{
    double seconds = row / double(edits.tracks.rowsPerBeat) * (60.0 / beatsPerMinute);
    if(settings.sceneSelected) seconds -= sceneDefinition(settings.sceneIndex).startSeconds;
    seekToSeconds(std::max(0.0, seconds));
    lastPlayheadRow = playheadRow();
}

void apply(TrackEditKey key)
{
    const TrackEditResult result = applyTrackKey(edits, key);
    if(result.changed)
    {
        useTracks();
        save();
    }
    if(result.moved) seekToRow(edits.row);
}

bool takeKey(const SDL_KeyboardEvent& key)
{
    const bool control = key.keysym.mod & KMOD_CTRL, shift = key.keysym.mod & KMOD_SHIFT;
    switch(key.keysym.sym)
    {
    case SDLK_UP: apply(TrackEditKey::up); return true;
    case SDLK_DOWN: apply(TrackEditKey::down); return true;
    case SDLK_PAGEUP: apply(TrackEditKey::beatUp); return true;
    case SDLK_PAGEDOWN: apply(TrackEditKey::beatDown); return true;
    case SDLK_LEFT: apply(TrackEditKey::left); return true;
    case SDLK_RIGHT: apply(TrackEditKey::right); return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: apply(TrackEditKey::enter); return true;
    case SDLK_BACKSPACE: apply(TrackEditKey::erase); return true;
    case SDLK_DELETE: apply(TrackEditKey::remove); return true;
    case SDLK_ESCAPE:
        if(edits.typed.empty() && !edits.naming)
        {
            hasKeyboard = false;
            unfocusRequested = true;
        }
        else
            apply(TrackEditKey::cancel);
        return true;
    case SDLK_SPACE:
    case SDLK_TAB: return false; // play and pause, and the panel, as everywhere
    default: break;
    }
    const SDL_Keycode code = key.keysym.sym;
    if(control && code == SDLK_z) apply(shift ? TrackEditKey::redo : TrackEditKey::undo);
    if(control && code == SDLK_y) apply(TrackEditKey::redo);
    if(control || edits.naming) return true; // a name's letters come as text
    if(code == SDLK_n || code == SDLK_i)
    {
        apply(code == SDLK_n ? TrackEditKey::newTrack : TrackEditKey::interpolation);
        dropNextText = true;
        return true;
    }
    // A value's characters come as text; the other keys stay the studio's (P, M, Home, ...).
    return (code >= SDLK_0 && code <= SDLK_9) || (code >= SDLK_KP_1 && code <= SDLK_KP_PERIOD) ||
           code == SDLK_PERIOD || code == SDLK_MINUS || code == SDLK_KP_MINUS;
}

const char* const interpolationMarks[] = {"_", "/", "~", "^"}; // step, linear, smooth, ramp

void grid(int cursorRow, int headRow, double headBeats)
{
    const std::vector<Track>& tracks = edits.tracks.tracks;
    // A table has at most 64 columns: the tracks around the cursor's.
    constexpr int mostShown = 63;
    const int count = int(tracks.size()), columnsShown = std::min(count, mostShown);
    const size_t first = size_t(std::clamp(edits.track - columnsShown / 2, 0, count - columnsShown)),
                 end = first + size_t(columnsShown);
    if(!ImGui::BeginTable("rows", 1 + columnsShown,
                          ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollX))
        return;
    ImGui::TableSetupColumn("row");
    char label[96];
    for(size_t t = first; t < end; ++t)
    {
        // The value at the playhead beside the name.
        std::snprintf(label, sizeof label, "%s %.3f", tracks[t].name.c_str(),
                      double(syncTrackValue(live.list[t], headBeats * edits.tracks.rowsPerBeat)));
        ImGui::TableSetupColumn(label);
    }
    ImGui::TableHeadersRow();
    const int rowsPerBeat = edits.tracks.rowsPerBeat;
    for(int row = std::max(0, cursorRow - rowsAround); row <= cursorRow + rowsAround; ++row)
    {
        ImGui::TableNextRow();
        if(row == headRow) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, IM_COL32(70, 70, 30, 255));
        ImGui::TableSetColumnIndex(0);
        if(row % rowsPerBeat == 0)
            ImGui::Text("%5d  beat %d", row, row / rowsPerBeat);
        else
            ImGui::TextDisabled("%5d", row);
        for(size_t t = first; t < end; ++t)
        {
            ImGui::TableSetColumnIndex(int(t - first) + 1);
            const bool cursor = row == cursorRow && int(t) == edits.track;
            if(cursor) ImGui::TableSetBgColor(ImGuiTableBgTarget_CellBg, IM_COL32(40, 90, 160, 255));
            if(cursor && !edits.naming && !edits.typed.empty())
                ImGui::Text("%s_", edits.typed.c_str());
            else if(const TrackKey* key = keyAt(tracks[t], row))
                ImGui::Text("%s %s", key->value.c_str(), interpolationMarks[key->interpolation]);
            else
            {
                const auto& keys = tracks[t].keys;
                const bool between = !keys.empty() && row > keys.front().row && row < keys.back().row;
                ImGui::TextDisabled(between ? "   :" : "   .");
            }
        }
    }
    ImGui::EndTable();
}

} // namespace

void openTrackEditor(const std::string& root)
{
    tracksPath = root + "/shaders/tracks.txt";
    songPath = root + "/shaders/sound/song.txt";
    productionPath = root + "/shaders/production.txt";
    tracksStamp = stampOf(tracksPath);
    songStamp = stampOf(songPath);
    productionStamp = stampOf(productionPath);
    readTracks(false);
    musicData = &liveMusic.data; // declared: the shaders being edited may read them at any save
    readSong();
    lastPoll = monotonicSeconds();
}

void focusTrackEditor()
{
    shown = true;
    hasKeyboard = true;
    focusRequested = true;
}

bool trackEditorTakes(const SDL_Event& event)
{
    if(!hasKeyboard) return false;
    if(event.type == SDL_TEXTINPUT)
    {
        if(!dropNextText) typeIntoTrack(edits, event.text.text);
        dropNextText = false;
        return true;
    }
    if(event.type == SDL_KEYDOWN) return takeKey(event.key);
    return event.type == SDL_KEYUP;
}

void drawTrackEditor()
{
    pollFiles();
    const int headRow = playheadRow();
    // The cursor follows the music; moved by hand, it takes the music with it (seekToRow).
    if(headRow != lastPlayheadRow)
    {
        edits.row = std::max(0, headRow);
        lastPlayheadRow = headRow;
    }
    if(!shown) return;
    if(unfocusRequested)
    {
        ImGui::SetWindowFocus(nullptr);
        unfocusRequested = false;
    }
    if(focusRequested)
    {
        ImGui::SetNextWindowFocus();
        ImGui::SetNextWindowCollapsed(false);
        focusRequested = false;
    }
    ImGui::SetNextWindowPos(ImVec2(float(settings.width) + 8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(424, 620), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(1); // it lies over the panel
    if(!ImGui::Begin("Tracks (T)", &shown))
    {
        ImGui::End();
        return;
    }
    if(ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && ImGui::IsMouseClicked(0)) hasKeyboard = true;
    if(!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !focusRequested) hasKeyboard = false;
    const double headBeats = songBeatsAt(playheadSeconds());
    ImGui::Text("row %d, beat %.2f, %d rows per beat%s", headRow, headBeats, edits.tracks.rowsPerBeat,
                hasKeyboard ? "" : "   (T: the keys to the tracks)");
    ImGui::TextDisabled("Up/Down row   PgUp/PgDn beat   Left/Right track\n"
                        "digits . - then Enter: a key   Del delete it\n"
                        "I interpolation: _ step, / linear, ~ smooth, ^ ramp\n"
                        "N new track   Ctrl+Z undo   Ctrl+Y redo   Esc the keys back");
    if(edits.naming) ImGui::Text("new track: %s_  (Enter makes it, Esc drops it)", edits.typed.c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    if(!edits.refusal.empty()) ImGui::TextWrapped("%s", edits.refusal.c_str());
    if(!fileProblem.empty()) ImGui::TextWrapped("%s", fileProblem.c_str());
    ImGui::PopStyleColor();
    if(!lastEvent.empty()) ImGui::TextDisabled("%s", lastEvent.c_str());
    if(edits.tracks.tracks.empty())
        ImGui::TextDisabled("no tracks yet: N names a new one");
    else
        grid(edits.row, headRow, headBeats);
    ImGui::End();
}
