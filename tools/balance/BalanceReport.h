// Turns the balance CSV into a report: gnuplot draws the plots as PNG, and
// one self-contained HTML page shows them (embedded) with the tables of
// levels that a truck cannot win, cannot finish on one tank, or where the
// opponent always or never wins, each driver side by side.
#pragma once
#include <string>
#include <vector>

#include "tools/balance/BalanceRace.h"

namespace balance {

struct ReportFiles {
    std::string html;               // report.html
    std::vector<std::string> plots; // PNG files
};

// Reads every valid row of `csvPath` (a header and bad lines are skipped).
std::vector<RaceRow> readRows(const std::string& csvPath);

// Writes the plots and report.html into `outDir`. False (with a line on
// stderr) when gnuplot cannot be run or a file cannot be written.
bool writeReport(const std::vector<RaceRow>& rows, const std::string& outDir, ReportFiles& files);

}  // namespace balance
