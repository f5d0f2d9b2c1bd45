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

#include "core/frame.h"
#include "core/scenes.h"
#include "core/settings.h"
#include "studio/audio.h"
#include "studio/build_thread.h"
#include "studio/controls.h"
#include "studio/gpu_timers.h"
#include "studio/music_jobs.h"
#include "studio/size_report_panel.h"
#include "studio/sources.h"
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

// The whole demo as a strip: scenes, kaleidoscope windows, title cards, the loop and the position. A click or a
// drag seeks.
void timelineStrip(double now)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x, height = 54.0f;
    ImGui::InvisibleButton("timeline", ImVec2(width, height));
    if(ImGui::IsItemActive())
        seekToSeconds(std::clamp(double(ImGui::GetIO().MousePos.x - origin.x) / width, 0.0, 1.0) * demoLength);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto x = [&](double seconds) { return origin.x + float(seconds / demoLength) * width; };
    for(int row = 0; row < sceneCount; ++row)
    {
        const double end = row + 1 < sceneCount ? scenes[row + 1].startSeconds : demoLength;
        draw->AddRectFilled(ImVec2(x(scenes[row].startSeconds), origin.y), ImVec2(x(end), origin.y + 22),
                            sceneColours[row % 4]);
        draw->PushClipRect(ImVec2(x(scenes[row].startSeconds), origin.y), ImVec2(x(end), origin.y + 22), true);
        draw->AddText(ImVec2(x(scenes[row].startSeconds) + 3, origin.y + 4), IM_COL32_WHITE, scenes[row].name);
        draw->PopClipRect();
    }
    // Besides the scenes, from the production: the post pass's kaleidoscope windows and the fade-in and fade-out
    // centres of the title cards and credits.
    for(const KaleidoscopeWindow& window : kaleidoscopeWindows)
        draw->AddRectFilled(ImVec2(x(window.start), origin.y + 25), ImVec2(x(window.end), origin.y + 35),
                            kaleidoscopeColour);
    for(const TimelineSpan& card : titleCardFades)
        draw->AddRectFilled(ImVec2(x(card.start), origin.y + 38), ImVec2(x(card.end), origin.y + 44), cardColour);
    if(studio.loopOn)
        draw->AddRectFilled(ImVec2(x(std::min(studio.loopMarks[0], studio.loopMarks[1])), origin.y + 46),
                            ImVec2(x(std::max(studio.loopMarks[0], studio.loopMarks[1])), origin.y + height),
                            loopColour);
    for(double mark : studio.loopMarks)
        if(mark >= 0) draw->AddLine(ImVec2(x(mark), origin.y + 44), ImVec2(x(mark), origin.y + height), loopColour);
    draw->AddLine(ImVec2(x(now), origin.y - 2), ImVec2(x(now), origin.y + height + 2), IM_COL32_WHITE, 2.0f);
    if(ImGui::IsItemHovered())
        ImGui::SetTooltip("%.2f s (click or drag to seek)\nscenes | kaleidoscope | title cards and credits | loop",
                          (ImGui::GetIO().MousePos.x - origin.x) / width * demoLength);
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
    const bool entered =
        ImGui::InputText("##time", typedTime, sizeof typedTime, ImGuiInputTextFlags_EnterReturnsTrue);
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
        ImGui::SetNextWindowPos(ImVec2(float(settings.width) + 8, 8), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(424, 620), ImGuiCond_FirstUseEver);
        ImGui::Begin("vantrel studio");
        const double now = songSecondsNow();
        const TimelinePoint point = timelineAt(now, settings.sceneSelected, settings.sceneIndex, settings.demoEnd);
        const double beat = now / secondsPerBeat;
        ImGui::Text("song time %.3f s%s", now, settings.paused ? "  (paused)" : "");
        if(point.scene != demoOver)
            ImGui::Text("%s, scene time %.3f s", sceneDefinition(point.scene).name, double(point.sceneTime));
        ImGui::Text("beat %.2f: bar %d, quarter %d", beat, int(beat) + 1, int(std::fmod(beat, 1.0) * 4) + 1);
        const PassTimes passes = latestPassTimes();
        ImGui::Text("frame %.1f ms", frameSeconds * 1000);
        if(passes.measured)
            ImGui::Text("GPU: scene %.1f, post %.1f, overlay %.1f ms", passes.sceneMs, passes.postMs,
                        passes.overlayMs);
        else
            ImGui::TextDisabled(passes.available ? "GPU pass times: waiting for the first"
                                                 : "GPU pass times: the driver has no timer queries");
        timelineStrip(now);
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
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
        for(const std::string& problem : sourceProblems()) ImGui::TextWrapped("%s", problem.c_str());
        ImGui::PopStyleColor();
        if(ImGui::CollapsingHeader("Events"))
            for(const std::string& event : sourceEvents()) ImGui::TextWrapped("%s", event.c_str());
        sizeReportSection();
        if(ImGui::CollapsingHeader("Keys"))
            ImGui::Text("Space play/pause   Left/Right -1/+1 s   Shift: -10/+10 s\n"
                        "PageUp/PageDown previous/next scene   Home start   G type a time\n"
                        "A/B loop marks   L loop on/off   -/= slower/faster   Backspace 1x\n"
                        "0 all scenes, 1-%d one scene alone   Tab hide the panel\n"
                        "P picture (PNG)   M soundtrack (WAV)   R reload everything\n"
                        "T track editor (Esc: the keys back)",
                        lastSceneKey);
        ImGui::End();
        drawTrackEditor();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
