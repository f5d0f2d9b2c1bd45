// The party build's size report in the studio's panel: what each part costs in the packed program, as the last
// party build measured it (build-windows-party/size-report.txt of the tree the studio was built from).
#pragma once

// A section of the panel with the report, read again whenever a party build has written it anew.
void sizeReportSection();
