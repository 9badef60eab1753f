/*
 * Reads race rows back from the CSV and turns them into plot data, a gnuplot script, PNG plots and
 * one HTML page. writeReport drives it: aggregate sums the rows into Tables, writeData and
 * gnuplotScript put the data and the script on disk, runGnuplot draws, and the images are then
 * read back and embedded. That order matters, as each step reads files left by the one before.
 * Tables holds what depends on driver, level and truck; figures that need the upgrade, the margin
 * or the dry tank go back to the rows. Levels count from 0 in the data and from 1 in what is
 * printed.
 */
#include "tools/balance/BalanceReport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace balance {

namespace {

constexpr Driver kDrivers[] = {Driver::Holder, Driver::Careful, Driver::Median};

// Races of one driver, level and truck, with upgrades and seeds pooled: three upgrades with five
// seeds each make 15 races in one cell. wins, losses and unfinished add up to races.
struct Cell {
    int races = 0, wins = 0, losses = 0, unfinished = 0;
    double time = 0, fuel = 0;  // sums over the player's wins
};

using Key = std::tuple<Driver, int, int>;  // driver, level, truck

// Packs three bytes into 24 bits and emits them as four 6-bit characters, padding a short last
// group with '='. The single byte "M" (0x4D) gives v = 0x4D0000, so the indices are 19 and 16 and
// the result is "TQ==".
std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte from 0x80 up would otherwise be
        // sign-extended and spill into the bits of its neighbours.
        uint32_t v = static_cast<uint8_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

// Binary mode keeps PNG bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs gnuplot on a script file, no shell in between.
bool runGnuplot(const std::string& script) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execlp("gnuplot", "gnuplot", script.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp fails. _exit leaves without running the parent's exit handlers
        // or flushing its copied stdio buffers, and the non-zero code makes the parent return
        // false.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Tables {
    std::map<Key, Cell> cells;
    std::set<int> levels, trucks;
    std::set<Driver> drivers;
};

// Groups the rows by driver, level and truck and notes which values occur. The sets are sorted, so
// tables and plots come out in the same order however the rows were ordered in the CSV.
Tables aggregate(const std::vector<RaceRow>& rows) {
    Tables t;
    for (const RaceRow& r : rows) {
        Cell& c = t.cells[{r.job.driver, r.job.level, r.job.truck}];
        ++c.races;
        t.levels.insert(r.job.level);
        t.trucks.insert(r.job.truck);
        t.drivers.insert(r.job.driver);
        if (r.winner == "player") {
            ++c.wins;
            // Time and fuel are summed for wins only, so a mean of them must be divided by wins,
            // not by races.
            c.time += r.playerTime;
            c.fuel += r.fuelLeft;
        } else if (r.winner == "opponent") {
            ++c.losses;
        } else {
            // Any winner other than "player" or "opponent" lands here, which includes the "none"
            // of a race that ran out of time.
            ++c.unfinished;
        }
    }
    return t;
}

// Writes two files per driver: a truck, level and win rate grid for the heat map, and the mean
// time and fuel of the wins by level for the line plots. The column order is fixed by the "using"
// clauses in gnuplotScript, so change both together.
bool writeData(const Tables& t, const std::string& dir) {
    for (Driver d : t.drivers) {
        std::ofstream heat(dir + "/winrate-" + toString(d) + ".dat");
        for (int level : t.levels) {
            for (int truck : t.trucks) {
                auto it = t.cells.find({d, level, truck});
                // A combination without races is written as 0 instead of being left out, so the
                // grid for the image plot has a value at each point.
                const double rate = it == t.cells.end() || it->second.races == 0
                                        ? 0
                                        : static_cast<double>(it->second.wins) / it->second.races;
                heat << truck << ' ' << level + 1 << ' ' << rate << '\n';
            }
            // The blank line ends one row of the grid for gnuplot.
            heat << '\n';
        }
        std::ofstream line(dir + "/bylevel-" + toString(d) + ".dat");
        for (int level : t.levels) {
            int wins = 0;
            double time = 0, fuel = 0;
            for (int truck : t.trucks) {
                auto it = t.cells.find({d, level, truck});
                if (it == t.cells.end()) continue;
                wins += it->second.wins;
                time += it->second.time;
                fuel += it->second.fuel;
            }
            // A level without wins has no mean and is left out, which also avoids dividing by
            // zero. The totals are pooled over trucks, so a truck with more wins weighs more.
            if (wins > 0) line << level + 1 << ' ' << time / wins << ' ' << fuel / wins << '\n';
        }
        if (!heat || !line) return false;
    }
    return true;
}

std::string gnuplotScript(const Tables& t, const std::string& dir) {
    std::ostringstream s;
    s << "set terminal pngcairo size 900,520 font 'DejaVu Sans,11'\n";
    s << "set datafile missing '?'\nset grid\n";
    const int firstTruck = t.trucks.empty() ? 0 : *t.trucks.begin(), lastTruck = t.trucks.empty() ? 0 : *t.trucks.rbegin();
    const int firstLevel = t.levels.empty() ? 1 : *t.levels.begin() + 1, lastLevel = t.levels.empty() ? 1 : *t.levels.rbegin() + 1;
    // Image cells are centred on whole numbers, so half a unit is added on both sides to show the
    // outer ones in full: trucks 0 to 39 give the range -0.5 to 39.5.
    s << "set xrange [" << firstTruck - 0.5 << ":" << lastTruck + 0.5 << "]\n"
      << "set yrange [" << firstLevel - 0.5 << ":" << lastLevel + 0.5 << "]\n";
    for (Driver d : t.drivers) {
        const std::string n = toString(d);
        s << "set output '" << dir << "/winrate-" << n << ".png'\n"
          << "set title 'Player win rate by level and truck (" << n << ")'\n"
          << "set xlabel 'truck'\nset ylabel 'level'\nset cbrange [0:1]\nset cblabel 'win rate'\n"
          << "set palette defined (0 '#b2182b', 0.5 '#f7f7f7', 1 '#2166ac')\nunset key\n"
          << "plot '" << dir << "/winrate-" << n << ".dat' using 1:2:3 with image\n";
    }
    // The ranges set for the heat maps would carry over to the line plots, where x is the level
    // and y is seconds or fuel, so they are released here.
    s << "unset cbrange\nunset cblabel\nset autoscale\nset key outside right\nset xlabel 'level'\n";
    // Draws one curve per driver in a single plot command; column picks the field of the bylevel
    // file, 2 for time and 3 for fuel.
    auto lines = [&](const char* file, const char* title, const char* ylabel, int column) {
        s << "set output '" << dir << "/" << file << ".png'\nset title '" << title << "'\nset ylabel '" << ylabel
          << "'\nplot ";
        bool first = true;
        for (Driver d : t.drivers) {
            s << (first ? "" : ", ") << "'" << dir << "/bylevel-" << toString(d) << ".dat' using 1:" << column
              << " with linespoints lw 2 title '" << toString(d) << "'";
            first = false;
        }
        s << "\n";
    };
    lines("finish-time", "Player finish time of winning races against level", "s", 2);
    lines("fuel-left", "Fuel left at the finish of winning races", "tank (0-100)", 3);
    return s.str();
}

std::string fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// "k/n = p%" of the rows that `in` selects, counting those that `hit`.
template <class In, class Hit>
std::string share(const std::vector<RaceRow>& rows, In&& in, Hit&& hit) {
    int n = 0, k = 0;
    for (const RaceRow& r : rows)
        if (in(r)) ++n, k += hit(r) ? 1 : 0;
    if (n == 0) return "&ndash;";
    // Adding 0.5 before the cut to int rounds to the nearest percent: 2 of 3 gives 66.67 + 0.5, so
    // "67% (2/3)".
    return std::to_string(static_cast<int>(100.0 * k / n + 0.5)) + "% (" + std::to_string(k) + "/" +
           std::to_string(n) + ")";
}

// Rival wins per truck and upgrade in level bands of four, each driver.
void bandTable(std::ostream& h, const Tables& t, const std::vector<RaceRow>& rows) {
    // The upgrade is not part of Key, so this table collects its values from the rows and scans
    // them again for each table cell.
    std::set<float> upgrades;
    for (const RaceRow& r : rows) upgrades.insert(r.job.upgrade);
    const int last = t.levels.empty() ? 0 : *t.levels.rbegin();
    for (Driver d : t.drivers) {
        h << "<h2>Rival wins by truck, upgrade and level band, chance per race (" << toString(d)
          << ")</h2><table><tr><th>truck</th><th>upgrade</th>";
        // Integer division sets the bands: a highest level index of 9 gives bands 0 to 2, headed
        // 1-4, 5-8 and 9-12. The last heading can thus name levels that were not raced.
        for (int b = 0; b <= last / 4; ++b) h << "<th>levels " << 4 * b + 1 << "-" << 4 * b + 4 << "</th>";
        h << "</tr>";
        for (int truck : t.trucks)
            for (float u : upgrades) {
                h << "<tr><td>" << truck << "</td><td>" << fixed(u) << "</td>";
                for (int b = 0; b <= last / 4; ++b)
                    h << "<td>"
                      << share(rows,
                               [&](const RaceRow& r) {
                                   // Exact float comparison works here because u was taken from
                                   // these same rows.
                                   return r.job.driver == d && r.job.truck == truck && r.job.upgrade == u &&
                                          r.job.level / 4 == b;
                               },
                               [](const RaceRow& r) { return r.winner != "player"; })
                      << "</td>";
                h << "</tr>";
            }
        h << "</table>\n";
    }
}

// Lays out levels down and drivers across. pick gets the zero-based level, and its result is
// written unescaped, so it may return markup such as an entity or bold text.
void htmlTable(std::ostream& h, const Tables& t, const char* title, auto&& pick) {
    h << "<h2>" << title << "</h2><table><tr><th>level</th>";
    for (Driver d : t.drivers) h << "<th>" << toString(d) << "</th>";
    h << "</tr>";
    for (int level : t.levels) {
        h << "<tr><td>" << level + 1 << "</td>";
        for (Driver d : t.drivers) h << "<td>" << pick(d, level) << "</td>";
        h << "</tr>";
    }
    h << "</table>\n";
}

}  // namespace

// Each line gets a fresh row, so nothing carries over from the line before. A file that cannot be
// opened gives an empty list.
std::vector<RaceRow> readRows(const std::string& csvPath) {
    std::vector<RaceRow> rows;
    std::ifstream in(csvPath);
    for (std::string line; std::getline(in, line);) {
        RaceRow r;
        if (RaceRow::parseCsv(line, r)) rows.push_back(r);
    }
    return rows;
}

bool writeReport(const std::vector<RaceRow>& rows, const std::string& dir, ReportFiles& files) {
    const Tables t = aggregate(rows);
    if (!writeData(t, dir)) {
        std::fprintf(stderr, "balance: cannot write the plot data in %s\n", dir.c_str());
        return false;
    }
    const std::string script = dir + "/plots.gp";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before gnuplot opens it.
    std::ofstream(script) << gnuplotScript(t, dir);
    if (!runGnuplot(script)) {
        std::fprintf(stderr, "balance: gnuplot failed (is it installed?)\n");
        return false;
    }
    files.plots.clear();
    for (Driver d : t.drivers) files.plots.push_back(dir + "/winrate-" + toString(d) + ".png");
    files.plots.push_back(dir + "/finish-time.png");
    files.plots.push_back(dir + "/fuel-left.png");

    // Lists the trucks whose cell passes the test. A truck without races on that level is skipped,
    // so it is not reported as one that never wins.
    auto trucksWhere = [&](Driver d, int level, auto&& test) {
        std::string out;
        for (int truck : t.trucks) {
            auto it = t.cells.find({d, level, truck});
            if (it != t.cells.end() && test(it->second)) out += (out.empty() ? "" : ", ") + std::to_string(truck);
        }
        return out.empty() ? std::string("&ndash;") : out;
    };
    auto opponentRate = [&](Driver d, int level) {
        int races = 0, losses = 0;
        for (int truck : t.trucks) {
            auto it = t.cells.find({d, level, truck});
            if (it == t.cells.end()) continue;
            races += it->second.races;
            losses += it->second.losses;
        }
        if (races == 0) return std::string("&ndash;");
        const int pct = static_cast<int>(100.0 * losses / races + 0.5);
        std::string s = std::to_string(pct) + "%";
        // The marks compare the counts, not the rounded percentage: 199 losses in 200 races show
        // as 100% but are not marked "always". An unfinished race counts in races and not in
        // losses, so one is enough to prevent that mark.
        if (losses == races) s += " <b>always</b>";
        if (losses == 0) s += " <b>never</b>";
        return s;
    };

    std::ofstream h(dir + "/report.html");
    h << "<!doctype html><html><head><meta charset='utf-8'><title>truckduel balance report</title><style>"
      << "body{font-family:sans-serif;margin:2em;max-width:1000px}table{border-collapse:collapse;margin:1em 0}"
      << "td,th{border:1px solid #bbb;padding:4px 10px;text-align:left}th{background:#eef}img{max-width:100%}"
      << "</style></head><body><h1>truckduel balance report</h1><p>" << rows.size() << " races, "
      << t.levels.size() << " levels, " << t.trucks.size() << " trucks.</p>\n";
    h << "<p>Every figure below is a chance per race: the share of the races of that cell (every truck, upgrade"
         " and seed of the run that falls in it) with the outcome named.</p>\n";
    htmlTable(h, t, "Rival wins per level, chance per race (always / never marked)", opponentRate);
    // Cell does not record the dry tank, so this goes through the rows; dryAt stays negative when
    // the tank never read empty, and 0 or more counts as dry.
    htmlTable(h, t, "Tank ran dry, chance per race (every race counted, won or lost)", [&](Driver d, int level) {
        return share(rows, [&](const RaceRow& r) { return r.job.driver == d && r.job.level == level; },
                     [](const RaceRow& r) { return r.dryAt >= 0; });
    });
    htmlTable(h, t, "Player's wins: the rival's mean time behind at the line (s)", [&](Driver d, int level) {
        double sum = 0;
        int n = 0;
        for (const RaceRow& r : rows)
            if (r.job.driver == d && r.job.level == level && r.winner == "player") sum += r.margin, ++n;
        return n ? fixed(sum / n) : std::string("&ndash;");
    });
    bandTable(h, t, rows);
    htmlTable(h, t, "Trucks that never win the level", [&](Driver d, int level) {
        return trucksWhere(d, level, [](const Cell& c) { return c.wins == 0; });
    });
    for (const std::string& png : files.plots)
        h << "<p><img alt='" << png.substr(png.rfind('/') + 1) << "' src='data:image/png;base64,"
          << base64(readFile(png)) << "'></p>\n";
    h << "</body></html>\n";
    files.html = dir + "/report.html";
    // Stream errors stick, so this one check covers the opening and the writes before it.
    // files.html is already set by then, so callers should go by the return value.
    if (!h) {
        std::fprintf(stderr, "balance: cannot write %s\n", files.html.c_str());
        return false;
    }
    return true;
}

}  // namespace balance
