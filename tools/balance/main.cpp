// balance: races every level with every truck at chosen upgrade levels,
// headless, in parallel worker processes, writes one CSV row per race and
// draws the report (see the README, "Balance report").
//
//   balance [--levels 0,1,...] [--trucks 0,39] [--upgrades 0.1,0.5,1]
//           [--drivers holder,careful,median] [--seeds N] [--workers N]
//           [--out DIR] [--content DIR] [--report-only]
//           [--shard K/N] [--merge DIR]
//           [--slurm --shards N [--cpus-per-task C] [--time-limit MIN] [--partition P] [--dry-run] [--resume]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tools/balance/BalanceCluster.h"
#include "tools/balance/BalanceRace.h"
#include "tools/balance/BalanceReport.h"

namespace {

volatile sig_atomic_t gInterrupted = 0;
void onInterrupt(int) { gInterrupted = 1; }

struct Options {
    std::vector<int> levels, trucks;  // empty: every level, the content's trucks
    std::vector<float> upgrades;      // empty: content's list
    std::vector<balance::Driver> drivers{balance::Driver::Holder, balance::Driver::Careful, balance::Driver::Median};
    int seeds = 0;                    // 0: content's count
    int workers = 0;                  // 0: one per core
    std::string out = "balance-report";
    std::string content = TRUCKDUEL_CONTENT_DIR;
    bool reportOnly = false;
    bool trace = false;               // one race (the first job) traced on the terminal
    bool shardGiven = false;          // --shard: run one slice of the matrix into its own file
    balance::Shard shard;
    std::string merge;                // --merge DIR: join DIR/shards into DIR/races.csv
    bool slurm = false;               // --slurm: submit the matrix as a Slurm job array
    balance::SlurmPlan plan;
};

template <class T>
bool parseList(const char* s, std::vector<T>& out) {
    out.clear();
    std::string item;
    for (const char* p = s;; ++p) {
        if (*p == ',' || *p == '\0') {
            try {
                size_t used = 0;
                if constexpr (std::is_integral_v<T>) out.push_back(static_cast<T>(std::stoi(item, &used)));
                else out.push_back(static_cast<T>(std::stod(item, &used)));
                if (used != item.size()) return false;
            } catch (...) {
                return false;
            }
            item.clear();
            if (*p == '\0') break;
        } else {
            item += *p;
        }
    }
    return !out.empty();
}

bool plainPath(const std::string& s) { return s.find_first_of("'\"\n\\`$") == std::string::npos; }

int usage() {
    std::fprintf(stderr,
                 "usage: balance [--levels L,..] [--trucks T,..] [--upgrades U,..] [--drivers D,..] [--seeds N]\n"
                 "               [--workers N] [--out DIR] [--content DIR] [--report-only] [--trace]\n"
                 "               [--shard K/N] [--merge DIR]\n"
                 "               [--slurm [--shards N] [--cpus-per-task C] [--time-limit MIN] [--partition P]\n"
                 "                        [--dry-run] [--resume]]\n"
                 "  drivers: holder, careful, median; defaults from content/balance.json\n"
                 "  --trace: run only the first race and print its progress, speed and fuel\n"
                 "  --shard K/N: run every N-th race from the K-th (0 <= K < N) into OUT/shards/\n"
                 "  --merge DIR: join DIR/shards/ into DIR/races.csv and draw the report\n"
                 "  --slurm: submit the shards as a Slurm job array and the merge after it (OUT is shared)\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = v != nullptr;
        if (a == "--report-only") { o.reportOnly = true; continue; }
        if (a == "--trace") { o.trace = true; continue; }
        if (a == "--slurm") { o.slurm = true; continue; }
        if (a == "--dry-run") { o.plan.dryRun = true; continue; }
        if (a == "--resume") { o.plan.resume = true; continue; }
        if (!ok) return false;
        ++i;
        if (a == "--levels") ok = parseList(v, o.levels);
        else if (a == "--trucks") ok = parseList(v, o.trucks);
        else if (a == "--upgrades") ok = parseList(v, o.upgrades);
        else if (a == "--seeds") ok = (o.seeds = std::atoi(v)) > 0;
        else if (a == "--workers") ok = (o.workers = std::atoi(v)) > 0;
        else if (a == "--out") o.out = v;
        else if (a == "--shard") ok = o.shardGiven = balance::parseShard(v, o.shard);
        else if (a == "--merge") o.merge = v;
        else if (a == "--shards") ok = (o.plan.shards = std::atoi(v)) > 0;
        else if (a == "--cpus-per-task") ok = (o.plan.cpusPerTask = std::atoi(v)) > 0;
        else if (a == "--time-limit") ok = (o.plan.timeLimitMinutes = std::atoi(v)) > 0;
        else if (a == "--partition") o.plan.partition = v;
        else if (a == "--content") o.content = v;
        else if (a == "--drivers") {
            o.drivers.clear();
            std::string s = v;
            for (size_t start = 0; start <= s.size();) {
                size_t end = s.find(',', start);
                if (end == std::string::npos) end = s.size();
                balance::Driver d;
                if (!balance::parseDriver(s.substr(start, end - start), d)) return false;
                o.drivers.push_back(d);
                start = end + 1;
            }
        } else ok = false;
        if (!ok) return false;
    }
    if (!o.merge.empty()) o.out = o.merge;
    // The folder's name goes into the plot script and the job scripts: keep it to plain path characters.
    return plainPath(o.out) && plainPath(o.content) && plainPath(o.plan.partition);
}

std::vector<balance::RaceJob> makeJobs(const Options& o, const GameContent& c) {
    std::vector<balance::RaceJob> jobs;
    for (balance::Driver d : o.drivers)
        for (int level : o.levels)
            for (int truck : o.trucks)
                for (float u : o.upgrades)
                    for (int s = 1; s <= o.seeds; ++s)
                        jobs.push_back({level, truck, u, d, static_cast<uint64_t>(s)});
    (void)c;
    return jobs;
}

// A bar redrawn in place on a terminal; a line per tenth elsewhere (logs, CI).
void progress(size_t done, size_t total, double seconds) {
    static const bool tty = isatty(STDERR_FILENO);
    if (!tty && done != total && (total < 10 || done % (total / 10) != 0)) return;
    const double rate = seconds > 0 ? done / seconds : 0;
    const double left = rate > 0 ? (total - done) / rate : 0;
    const int width = 30, filled = total ? static_cast<int>(width * done / total) : width;
    std::fprintf(stderr, "%s[%.*s%.*s] %zu/%zu races  %.1f races/s  %d:%02d left%s", tty ? "\r" : "", filled,
                 "##############################", width - filled, "..............................", done, total,
                 rate, static_cast<int>(left) / 60, static_cast<int>(left) % 60, tty ? " " : "\n");
}

// Worker `k` of `n` runs every n-th job and writes its rows to `fd`, one line each.
[[noreturn]] void worker(const GameContent& content, const std::vector<balance::RaceJob>& jobs, size_t k, size_t n,
                         int fd) {
    signal(SIGINT, SIG_DFL);
    eng::Log::setQuiet(true);
    for (size_t i = k; i < jobs.size(); i += n) {
        const std::string line = balance::runRace(content, jobs[i], content.balance.raceSeconds).csv() + "\n";
        if (write(fd, line.data(), line.size()) < 0) break;  // a short line is written whole (PIPE_BUF)
    }
    _exit(0);
}

// Runs `jobs` in `workers` processes, appending each row to `csv` as it
// arrives. False when Ctrl-C (or a scheduler's SIGTERM) stopped the run.
bool runJobs(const GameContent& content, const std::vector<balance::RaceJob>& jobs, size_t workers, std::ofstream& csv) {
    const size_t n = std::min(jobs.size(), workers);
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return false;
    std::vector<pid_t> pids;
    for (size_t k = 0; k < n; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFd[0]);
            worker(content, jobs, k, n, pipeFd[1]);
        }
        if (pid > 0) pids.push_back(pid);
    }
    close(pipeFd[1]);
    struct sigaction sa{};
    sa.sa_handler = onInterrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    size_t done = 0;
    std::string pending;
    char buf[4096];
    while (true) {
        pollfd p{pipeFd[0], POLLIN, 0};
        if (gInterrupted) break;
        if (poll(&p, 1, 200) <= 0) continue;
        const ssize_t got = read(pipeFd[0], buf, sizeof buf);
        if (got <= 0) break;  // every worker has finished
        pending.append(buf, static_cast<size_t>(got));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            csv << pending.substr(0, nl + 1) << std::flush;  // each row is on disk as soon as it arrives
            pending.erase(0, nl + 1);
            ++done;
        }
        progress(done, jobs.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    close(pipeFd[0]);
    if (gInterrupted)
        for (pid_t pid : pids) kill(pid, SIGTERM);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");
    return !gInterrupted;
}

// The matrix as options, so every array task and the merge see the same one.
std::vector<std::string> matrixArgs(const Options& o) {
    auto join = [](const auto& items, auto text) {
        std::string s;
        for (const auto& i : items) {
            if (!s.empty()) s += ',';
            s += text(i);
        }
        return s;
    };
    auto num = [](float u) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(u));
        return std::string(b);
    };
    return {"--levels", join(o.levels, [](int i) { return std::to_string(i); }),
            "--trucks", join(o.trucks, [](int i) { return std::to_string(i); }),
            "--upgrades", join(o.upgrades, num),
            "--drivers", join(o.drivers, [](balance::Driver d) { return std::string(balance::toString(d)); }),
            "--seeds", std::to_string(o.seeds)};
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// One shard: its rows go to <out>/shards/shard-K-of-N.csv.partial (continued
// where an earlier, stopped run of the same shard left off) and the file
// takes its final name when the last race is in.
int runShard(const Options& o, const GameContent& content, const std::vector<balance::RaceJob>& matrix,
             size_t workers) {
    std::filesystem::create_directories(o.out + "/shards");
    const std::string partial = balance::shardFile(o.out, o.shard, false);
    const std::vector<balance::CsvLine> kept = balance::readCsvLines(partial);
    std::set<std::string> done;
    for (const balance::CsvLine& l : kept) done.insert(balance::jobKey(l.job));
    std::vector<balance::RaceJob> jobs;
    for (const balance::RaceJob& j : balance::shardJobs(matrix, o.shard))
        if (!done.count(balance::jobKey(j))) jobs.push_back(j);
    std::ofstream csv(partial, std::ios::trunc);  // the kept rows again, without a line a crash cut short
    csv << balance::RaceRow::csvHeader() << '\n';
    for (const balance::CsvLine& l : kept) csv << l.line << '\n';
    csv << std::flush;
    std::fprintf(stderr, "balance: shard %d/%d: %zu races to run, %zu kept from an earlier run\n", o.shard.index,
                 o.shard.count, jobs.size(), kept.size());
    if (!jobs.empty() && !runJobs(content, jobs, workers, csv)) {
        std::fprintf(stderr, "balance: interrupted; the rows so far are kept in %s\n", partial.c_str());
        return 130;
    }
    csv.close();
    std::string error;
    const std::vector<balance::CsvLine> lines = balance::readCsvLines(partial);
    if (!csv || !balance::writeInMatrixOrder(matrix, lines, balance::shardFile(o.out, o.shard, true), error)) {
        std::fprintf(stderr, "balance: shard %d/%d: %s\n", o.shard.index, o.shard.count, error.c_str());
        return 1;
    }
    std::filesystem::remove(partial);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return usage();
    GameContent content = loadGameContent(o.content);
    if (!content.balance.enabled) {
        std::fprintf(stderr, "balance: switched off in %s/balance.json (\"enabled\": false)\n", o.content.c_str());
        return 1;
    }
    if (o.levels.empty()) for (int i = 0; i < content.levels.count(); ++i) o.levels.push_back(i);
    if (o.trucks.empty())
        for (int t : content.balance.trucks) if (t < content.trucks.count()) o.trucks.push_back(t);
    if (o.upgrades.empty()) o.upgrades = content.balance.upgradeLevels;
    if (o.seeds == 0) o.seeds = content.balance.seeds;
    for (int l : o.levels) if (l < 0 || l >= content.levels.count()) return usage();
    for (int t : o.trucks) if (t < 0 || t >= content.trucks.count()) return usage();
    std::filesystem::create_directories(o.out);
    const std::string csvPath = o.out + "/races.csv";
    const std::vector<balance::RaceJob> matrix = makeJobs(o, content);
    const size_t workers = o.workers > 0 ? o.workers : std::max(1u, std::thread::hardware_concurrency());

    if (o.trace) {
        eng::Log::setQuiet(true);
        const balance::RaceRow row = balance::runRace(content, matrix.front(), content.balance.raceSeconds, true);
        std::printf("%s\n%s\n", balance::RaceRow::csvHeader().c_str(), row.csv().c_str());
        return 0;
    }
    if (o.slurm) {
        o.plan.binary = absolute("/proc/self/exe");
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) o.plan.binary = self.string();
        o.plan.content = absolute(o.content);
        o.plan.out = absolute(o.out);
        o.plan.matrixArgs = matrixArgs(o);
        return balance::submitSlurm(o.plan, matrix);
    }
    if (o.shardGiven) return runShard(o, content, matrix, workers);
    int status = 0;
    if (!o.merge.empty()) {
        status = balance::mergeShards(matrix, o.merge);
        if (status == 1) return 1;
    } else if (!o.reportOnly) {
        std::ofstream csv(csvPath, std::ios::trunc);
        csv << balance::RaceRow::csvHeader() << '\n' << std::flush;
        if (!runJobs(content, matrix, workers, csv)) {
            std::fprintf(stderr, "balance: interrupted; rows kept in %s\n", csvPath.c_str());
            return 130;
        }
        csv.close();
        std::string error;  // in the matrix's order, as a merged run of shards gives them
        if (!balance::writeInMatrixOrder(matrix, balance::readCsvLines(csvPath), csvPath, error)) {
            std::fprintf(stderr, "balance: %s\n", error.c_str());
            return 1;
        }
    }

    balance::ReportFiles files;
    if (!balance::writeReport(balance::readRows(csvPath), o.out, files)) return 1;
    std::printf("balance: %s\n", files.html.c_str());
    return status;
}
