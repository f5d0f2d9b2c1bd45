// The panel's widgets, over the studio's controls.
#include "studio/panel.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h> // ClearActiveID: Enter gives the keyboard back

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/music.h"
#include "core/scenes.h"
#include "core/settings.h"
#include "studio/audio.h"
#include "studio/build_thread.h"
#include "studio/controls.h"
#include "studio/events.h"
#include "studio/gpu_timers.h"
#include "studio/music_jobs.h"
#include "studio/size_report_panel.h"
#include "studio/sources.h"
#include "studio/timeline_edit.h"
#include "studio/track_editor.h"
#include "studio/window.h"

namespace {

constexpr double secondsPerBeat = 60.0 / beatsPerMinute;

constexpr int focusFrames = 4; // the most the time field may take to get the keyboard

const ImU32 kaleidoscopeColour = IM_COL32(90, 200, 160, 255), cardColour = IM_COL32(230, 230, 230, 200),
            loopColour = IM_COL32(250, 220, 60, 255);
const ImU32 sceneColours[] = {IM_COL32(180, 70, 140, 255), IM_COL32(60, 120, 190, 255), IM_COL32(200, 130, 40, 255),
                              IM_COL32(170, 40, 40, 255)};

char typedTime[32] = "0";
ImGuiID timeFieldId;
// Frames left for the time field to take the keyboard after the key that asks for it (0: not asked). ImGui gives
// it the keyboard a frame after the request; until then the keys wait.
int framesToFocusTimeField;

// A value the strip can drag: a scene's start, a title card's fade or a kaleidoscope window's edge, in its band of
// the strip.
struct Handle {
    TimelineEdit edit;      // seconds: where it stands now
    double lowest, highest; // where it may go, demo seconds
    float top, bottom;      // its band, pixels below the strip's top
    std::string name;       // "the start of Blood Cells"
};

// The handles of the production in use (none before the studio has read it).
std::vector<Handle> timelineHandles()
{
    std::vector<Handle> handles;
    const Production* production = productionInUse();
    if(!production) return handles;
    const double row = 60.0 / production->tempo.value / timelineRowsPerBeat(), length = production->length.value;
    for(int scene = 1; scene < sceneCount; ++scene)
        handles.push_back({{TimelineValue::sceneStart, scene, showTimes.sceneStarts[scene]},
                           showTimes.sceneStarts[scene - 1] + row,
                           (scene + 1 < sceneCount ? showTimes.sceneStarts[scene + 1] : length) - row,
                           0,
                           22,
                           std::string("the start of ") + scenes[scene].name});
    const auto& windows = production->kaleidoscopeWindows;
    for(size_t i = 0; i < windows.size(); ++i)
    {
        const double blends = 2 * (windows[i].fullStart.value - windows[i].start.value);
        const std::string name = "kaleidoscope window " + std::to_string(i + 1);
        handles.push_back({{TimelineValue::windowStart, int(i), windows[i].start.value},
                           i > 0 ? windows[i - 1].end.value : 0,
                           windows[i].end.value - blends,
                           25,
                           35,
                           "the start of " + name});
        handles.push_back({{TimelineValue::windowEnd, int(i), windows[i].end.value},
                           windows[i].start.value + blends,
                           i + 1 < windows.size() ? windows[i + 1].start.value : length,
                           25,
                           35,
                           "the end of " + name});
    }
    const auto& cards = production->titleCards;
    for(size_t i = 0; i < cards.size(); ++i)
    {
        // As the file writes it (card STRING), and which of its cards it is.
        const std::string name =
            "card " + std::to_string(cards[i].string) + " (the file's card " + std::to_string(i + 1) + ")";
        handles.push_back({{TimelineValue::cardFadeIn, int(i), cards[i].fadeIn.value},
                           0,
                           cards[i].fadeOut.value - row,
                           38,
                           44,
                           "the fade-in of " + name});
        handles.push_back({{TimelineValue::cardFadeOut, int(i), cards[i].fadeOut.value},
                           cards[i].fadeIn.value + row,
                           length - 0.5,
                           38,
                           44,
                           "the fade-out of " + name});
    }
    return handles;
}

// Where a dragged handle lands: on the nearest row within its limits.
double handleTarget(const Handle& handle, double seconds)
{
    const double bpm = productionInUse()->tempo.value, row = 60.0 / bpm / timelineRowsPerBeat();
    double target = snapToRow(std::clamp(seconds, handle.lowest, handle.highest), bpm);
    if(target < handle.lowest) target += row;
    if(target > handle.highest) target -= row;
    return target;
}

std::string describedTarget(const Handle& handle, double seconds)
{
    const double beats = seconds * productionInUse()->tempo.value / 60.0;
    char text[160];
    std::snprintf(text, sizeof text, "%s to %.3f s (beat %g, row %d)", handle.name.c_str(), seconds, beats,
                  int(std::lround(beats * timelineRowsPerBeat())));
    return text;
}

// The handle being dragged (-1 none) and where it is now.
int draggedHandle = -1;
double draggedTo;

// The whole demo as a strip: scenes, kaleidoscope windows, title cards, the loop and the position. A click or a
// drag seeks; a drag from the edge of a scene, a window or a card's fade moves it, on rows, into the production.
void timelineStrip(double now)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x, height = 54.0f;
    ImGui::InvisibleButton("timeline", ImVec2(width, height));
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const double mouseSeconds = std::clamp(double(mouse.x - origin.x) / width, 0.0, 1.0) * demoLength;
    const auto x = [&](double seconds) { return origin.x + float(seconds / demoLength) * width; };
    const std::vector<Handle> handles = timelineHandles();
    // The handle under the mouse: within a few pixels of it, in its band.
    int underMouse = -1;
    float nearest = 5.0f;
    for(size_t i = 0; i < handles.size(); ++i)
    {
        const float distance = std::fabs(x(handles[i].edit.seconds) - mouse.x);
        if(mouse.y >= origin.y + handles[i].top && mouse.y <= origin.y + handles[i].bottom && distance < nearest)
            underMouse = int(i), nearest = distance;
    }
    if(ImGui::IsItemActivated()) draggedHandle = underMouse;
    if(draggedHandle >= int(handles.size())) draggedHandle = -1;
    if(ImGui::IsItemActive() && draggedHandle < 0) seekToSeconds(mouseSeconds);
    if(draggedHandle >= 0)
    {
        const Handle& handle = handles[size_t(draggedHandle)];
        draggedTo = handleTarget(handle, mouseSeconds);
        if(ImGui::IsItemDeactivated())
        {
            if(draggedTo != handle.edit.seconds)
            {
                TimelineEdit edit = handle.edit;
                edit.seconds = draggedTo;
                editTimeline(edit, describedTarget(handle, draggedTo));
            }
            draggedHandle = -1;
        }
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    for(int row = 0; row < sceneCount; ++row)
    {
        const double start = showTimes.sceneStarts[row],
                     end = row + 1 < sceneCount ? showTimes.sceneStarts[row + 1] : demoLength;
        draw->AddRectFilled(ImVec2(x(start), origin.y), ImVec2(x(end), origin.y + 22), sceneColours[row % 4]);
        draw->PushClipRect(ImVec2(x(start), origin.y), ImVec2(x(end), origin.y + 22), true);
        draw->AddText(ImVec2(x(start) + 3, origin.y + 4), IM_COL32_WHITE, scenes[row].name);
        draw->PopClipRect();
    }
    // Besides the scenes, from the production: the post pass's kaleidoscope windows and the fade-in and fade-out
    // centres of the title cards and credits.
    if(const Production* production = productionInUse())
    {
        for(const ProductionWindow& window : production->kaleidoscopeWindows)
            draw->AddRectFilled(ImVec2(x(window.start.value), origin.y + 25),
                                ImVec2(x(window.end.value), origin.y + 35), kaleidoscopeColour);
        for(const ProductionCard& card : production->titleCards)
            draw->AddRectFilled(ImVec2(x(card.fadeIn.value), origin.y + 38),
                                ImVec2(x(card.fadeOut.value), origin.y + 44), cardColour);
    }
    if(studio.loopOn)
        draw->AddRectFilled(ImVec2(x(std::min(studio.loopMarks[0], studio.loopMarks[1])), origin.y + 46),
                            ImVec2(x(std::max(studio.loopMarks[0], studio.loopMarks[1])), origin.y + height),
                            loopColour);
    for(double mark : studio.loopMarks)
        if(mark >= 0) draw->AddLine(ImVec2(x(mark), origin.y + 44), ImVec2(x(mark), origin.y + height), loopColour);
    draw->AddLine(ImVec2(x(now), origin.y - 2), ImVec2(x(now), origin.y + height + 2), IM_COL32_WHITE, 2.0f);
    const int shown = draggedHandle >= 0 ? draggedHandle : ImGui::IsItemHovered() ? underMouse : -1;
    if(shown >= 0)
    {
        const Handle& handle = handles[size_t(shown)];
        const double at = draggedHandle >= 0 ? draggedTo : handle.edit.seconds;
        draw->AddLine(ImVec2(x(at), origin.y + handle.top - 2), ImVec2(x(at), origin.y + handle.bottom + 2),
                      loopColour, 3.0f);
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if(draggedHandle >= 0)
            ImGui::SetTooltip("%s\n(snaps to rows, %d a beat; Ctrl+Z undoes)", describedTarget(handle, at).c_str(),
                              timelineRowsPerBeat());
        else
            ImGui::SetTooltip("drag to move %s (%.3f s)", handle.name.c_str(), handle.edit.seconds);
    }
    else if(ImGui::IsItemHovered())
        ImGui::SetTooltip("%.2f s (click or drag to seek)\nscenes | kaleidoscope | title cards and credits | loop\n"
                          "drag an edge to move it",
                          mouseSeconds);
}

void transportButtons()
{
    if(ImGui::Button("|<")) jumpToScene(-1);
    ImGui::SameLine();
    if(ImGui::Button("-10")) seekBy(-10);
    ImGui::SameLine();
    if(ImGui::Button("-1")) seekBy(-1);
    ImGui::SameLine();
    if(ImGui::Button(settings.paused ? "Play " : "Pause")) togglePlay();
    ImGui::SameLine();
    if(ImGui::Button("+1")) seekBy(1);
    ImGui::SameLine();
    if(ImGui::Button("+10")) seekBy(10);
    ImGui::SameLine();
    if(ImGui::Button(">|")) jumpToScene(1);

    ImGui::SetNextItemWidth(90);
    if(framesToFocusTimeField == focusFrames)
    {
        ImGui::SetWindowFocus(); // a request for the keyboard holds only in the focused window
        ImGui::SetKeyboardFocusHere();
    }
    // The old time is selected: what is typed takes its place.
    const bool entered = ImGui::InputText("##time", typedTime, sizeof typedTime,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    timeFieldId = ImGui::GetItemID();
    if(framesToFocusTimeField > 0) framesToFocusTimeField = ImGui::IsItemActive() ? 0 : framesToFocusTimeField - 1;
    if(entered)
    {
        seekToSeconds(std::atof(typedTime));
        ImGui::ClearActiveID(); // the keys are the studio's again
    }
    ImGui::SameLine();
    if(ImGui::Button("Go to time")) seekToSeconds(std::atof(typedTime));

    float speed = float(currentTransport().speed);
    ImGui::SetNextItemWidth(200);
    if(ImGui::SliderFloat("speed", &speed, 0.25f, 2.0f, "%.2fx")) setSpeed(speed);

    if(ImGui::Button("Mark A")) setLoopMark(0);
    ImGui::SameLine();
    if(ImGui::Button("Mark B")) setLoopMark(1);
    ImGui::SameLine();
    bool loop = studio.loopOn;
    if(ImGui::Checkbox("loop", &loop)) toggleLoop();
    ImGui::SameLine();
    char marks[2][16] = {"-", "-"};
    for(int i = 0; i < 2; ++i)
        if(studio.loopMarks[i] >= 0) std::snprintf(marks[i], sizeof marks[i], "%.3f", studio.loopMarks[i]);
    ImGui::TextDisabled("%s .. %s s", marks[0], marks[1]);

    int scene = settings.sceneSelected ? settings.sceneIndex : 0;
    ImGui::SetNextItemWidth(200);
    if(ImGui::Combo("scene", &scene, sceneChoices.entries, sceneChoices.count)) chooseScene(scene);
}

// Each pass's GPU time over the last seconds, a small graph each.
void passGraphs()
{
    constexpr float graphHeight = 36;
    const PassTimes passes = latestPassTimes();
    if(!passes.measured)
    {
        // In the graphs' place, so that the strip below stays where it is once they come.
        const ImVec2 place = ImGui::GetCursorPos();
        ImGui::TextDisabled(passes.available ? "GPU pass times: waiting for the first"
                                             : "GPU pass times: the driver has no timer queries");
        ImGui::SetCursorPos(place);
        return ImGui::Dummy(ImVec2(1, graphHeight));
    }
    const PassHistory history = passHistory();
    const char* names[] = {"scene", "post", "overlay"};
    const double latest[] = {passes.sceneMs, passes.postMs, passes.overlayMs};
    const float graphWidth = (ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().ItemSpacing.x) / 3;
    for(int pass = 0; pass < 3; ++pass)
    {
        const std::vector<float>& times = history.milliseconds[pass];
        const float most = times.empty() ? 1.0f : std::max(*std::max_element(times.begin(), times.end()), 0.1f);
        char label[64];
        std::snprintf(label, sizeof label, "%s %.1f ms", names[pass], latest[pass]);
        if(pass > 0) ImGui::SameLine();
        ImGui::PlotLines(("##" + std::string(names[pass])).c_str(), times.data(), int(times.size()), 0, label, 0.0f,
                         most * 1.1f, ImVec2(graphWidth, graphHeight));
        if(ImGui::IsItemHovered())
            ImGui::SetTooltip("GPU time of the %s pass over the last %.0f s: up to %.1f ms", names[pass],
                              history.seconds, most);
    }
}

// What is wrong in the sources: the first line of each error with the line of the file it names, the lines that go
// on about it folded.
void problemList()
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    int id = 0;
    for(const std::vector<FoldedLine>& problem : sourceProblemsFolded())
        for(const FoldedLine& line : problem)
        {
            ImGui::PushID(id++);
            ImGui::TextWrapped("%s", line.line.c_str());
            if(!line.sourceText.empty())
            {
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.85f, 0.85f, 0.85f, 1.0f));
                ImGui::TextWrapped("%5d | %s", line.lineNumber, line.sourceText.c_str());
                ImGui::PopStyleColor();
            }
            if(!line.details.empty() && ImGui::TreeNode("more", "%d more line(s)", int(line.details.size())))
            {
                for(const std::string& detail : line.details) ImGui::TextWrapped("%s", detail.c_str());
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
    ImGui::PopStyleColor();
}

// Mute, solo and gain of each song track, heard from the stems; a line says when the mix is not the song's.
void trackMixer()
{
    const TrackGains heard = gainsOf(studio.trackMixes);
    if(!heard.asWritten())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.3f, 1.0f));
        ImGui::TextWrapped("The stems play: a track is muted, soloed or at another gain (M still writes the song as "
                           "written)");
        ImGui::PopStyleColor();
    }
    if(!ImGui::CollapsingHeader("Song tracks: mute, solo, gain")) return;
    ImGui::TextDisabled("F1-F12 mute tracks 0-11, Shift+F1-F12 solo; stems %.0f MB", double(stemBytes()) / 1e6);
    for(int t = 0; t < soundPrograms.trackCount; ++t)
    {
        TrackMix mix = size_t(t) < studio.trackMixes.size() ? studio.trackMixes[size_t(t)] : TrackMix{};
        ImGui::PushID(t);
        if(ImGui::Checkbox("M", &mix.muted)) toggleTrackMute(t);
        ImGui::SameLine();
        if(ImGui::Checkbox("S", &mix.soloed)) toggleTrackSolo(t);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120);
        if(ImGui::SliderFloat("##gain", &mix.gain, 0.0f, 2.0f, "gain %.2f")) setTrackGain(t, mix.gain);
        ImGui::SameLine();
        const std::vector<int>& instruments = playingSong().instruments; // none until the song source is read
        char name[64];
        if(soundPrograms.drumTrack[t])
            std::snprintf(name, sizeof name, "track %d: drums", t);
        else if(size_t(t) < instruments.size())
            std::snprintf(name, sizeof name, "track %d: instrument %d", t, instruments[size_t(t)]);
        else
            std::snprintf(name, sizeof name, "track %d", t);
        if(heard.gain[t] == 0.0f)
            ImGui::TextDisabled("%s", name);
        else
            ImGui::TextUnformatted(name);
        ImGui::PopID();
    }
    if(ImGui::Button("Every track at its default")) resetTrackMixes();
}

} // namespace

void startPanel()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // the panel starts where it always starts
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(studioWindow(), studioGlContext());
    ImGui_ImplOpenGL3_Init("#version 130");
}

bool panelTakes(const SDL_Event& event)
{
    if(trackEditorTakes(event)) return true;
    // The time field has the keyboard while it is active (io.WantTextInput comes a frame late, after the keys).
    const bool typing = timeFieldId != 0 && ImGui::GetActiveID() == timeFieldId;
    // The letter of a key that puts the keyboard into a field must not land in it.
    if(event.type == SDL_TEXTINPUT && !typing) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if(event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT) return typing;
    if(event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL) return ImGui::GetIO().WantCaptureMouse;
    return false;
}

void focusTypedTime()
{
    framesToFocusTimeField = focusFrames;
}

bool panelAwaitsKeys()
{
    return framesToFocusTimeField > 0;
}

void drawPanel(double frameSeconds)
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if(studio.panelShown)
    {
        // Along the window's right edge, whatever its size: the picture is fitted beside it.
        const PanelPlace place = panelPlace(true);
        ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(place.width, place.height), ImGuiCond_Always);
        ImGui::Begin("vantrel studio", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        const double now = songSecondsNow();
        const TimelinePoint point = timelineAt(now, settings.sceneSelected, settings.sceneIndex, settings.demoEnd);
        const double beat = now / secondsPerBeat;
        ImGui::Text("song time %.3f s%s", now, settings.paused ? "  (paused)" : "");
        if(point.scene != demoOver)
            ImGui::Text("%s%s, scene time %.3f s", sceneDefinition(point.scene).name,
                        settings.sceneSelected ? " alone" : "", double(point.sceneTime));
        const std::string note = sceneTimeNote(now);
        if(!note.empty())
        {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.3f, 1.0f));
            ImGui::TextWrapped("%s", note.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::Text("beat %.2f: bar %d, quarter %d", beat, int(beat) + 1, int(std::fmod(beat, 1.0) * 4) + 1);
        ImGui::Text("frame %.1f ms%s", frameSeconds * 1000, studio.actualPixels ? ", picture at 1:1 pixels (Z)" : "");
        passGraphs();
        timelineStrip(now);
        ImGui::BeginDisabled(!canUndoEdit());
        if(ImGui::Button("Undo (Ctrl+Z)")) undoEdit();
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(!canRedoEdit());
        if(ImGui::Button("Redo (Ctrl+Y)")) redoEdit();
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::TextDisabled("drag an edge on the strip");
        transportButtons();

        if(ImGui::Button("Picture (P)")) requestPicture();
        ImGui::SameLine();
        if(ImGui::Button("Music WAV (M)")) writeMusic();
        ImGui::SameLine();
        if(ImGui::Button("Reload all (R)")) studio.reloadRequested = true;
        if(studio.lastFile.empty())
            ImGui::TextDisabled("files go to %s", studio.exportDirectoryShown.c_str());
        else
            ImGui::TextDisabled("wrote %s", studio.lastFile.c_str());

        const SoundtrackProgress music = soundtrackProgress();
        if(music.rendering)
        {
            char label[96];
            std::snprintf(label, sizeof label, "%s: block %d of %d", music.what.c_str(), music.blocksDone,
                          music.blocksToDo);
            ImGui::ProgressBar(float(music.blocksDone) / float(music.blocksToDo), ImVec2(-1, 0), label);
        }
        const RebuildStatus rebuild = rebuildStatus();
        if(!rebuild.target.empty())
            ImGui::TextWrapped(rebuild.superseded
                                   ? "%s: ending a superseded compile (%.0f s), which the driver cannot stop"
                                   : "%s: compiling (%.0f s); the programs in use draw meanwhile",
                               rebuild.target.c_str(), rebuild.seconds);
        if(rebuild.waiting > 0) ImGui::TextDisabled("%d more rebuild(s) waiting", rebuild.waiting);
        problemList();
        trackMixer();
        if(ImGui::CollapsingHeader("Events"))
            for(const std::string& event : studioEvents()) ImGui::TextWrapped("%s", event.c_str());
        sizeReportSection();
        if(ImGui::CollapsingHeader("Keys"))
            ImGui::Text("Space play/pause   Left/Right -1/+1 s (Shift: 10 s)\n"
                        "PageUp/PageDown previous/next scene   Home start\n"
                        "G type a time   A/B loop marks   L loop on/off\n"
                        "-/= slower/faster   Backspace 1x   Tab hide the panel\n"
                        "0 all scenes, 1-%d one scene alone\n"
                        "Z the picture at 1:1 pixels or fitted\n"
                        "Ctrl+Z/Ctrl+Y undo/redo an edit of the timeline\n"
                        "P picture (PNG)   M soundtrack (WAV)   R reload all\n"
                        "F1-F12 mute song tracks 0-11, Shift+F1-F12 solo them\n"
                        "T track editor (Esc: the keys back)",
                        lastSceneKey);
        ImGui::End();
        drawTrackEditor();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
