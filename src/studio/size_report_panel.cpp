// The size report's section of the panel.
#include "studio/size_report_panel.h"

#include <imgui.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/clock.h"

namespace {

// Shows the text of a report file in a collapsible panel section. Each call first lets the reader
// compare the file's modification time with the one it last read, at most once a second, and the
// text is kept in memory between changes.
const std::string reportPath = std::string(VANTREL_STUDIO_SOURCE_DIR) + "/build-windows-party/size-report.txt";
std::string report;
long long reportTime = -1; // nanoseconds of the file read; -1 none yet
double lastLook = -1;

void readReport()
{
    const double now = monotonicSeconds();
    if(lastLook >= 0 && now - lastLook < 1) return;
    lastLook = now;
    struct stat info;
    const long long time =
        stat(reportPath.c_str(), &info) == 0 ? info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec : -1;
    // A missing file counts as time -1: absent from the start it returns here, deleted later it
    // empties the report.
    if(time == reportTime) return;
    reportTime = time;
    std::ifstream file(reportPath);
    std::ostringstream text;
    text << file.rdbuf();
    report = time < 0 ? "" : text.str();
}

} // namespace

void sizeReportSection()
{
    readReport();
    if(!ImGui::CollapsingHeader("Party build size")) return;
    if(report.empty())
        ImGui::TextDisabled("No party build yet: cmake --build --preset windows-party measures it\n(%s).",
                            reportPath.c_str());
    else
        ImGui::TextUnformatted(report.c_str());
}
