/*
 * Splits a race matrix into shards, joins their result files again and hands the work to Slurm.
 * The submission writes two job scripts that call the balance tool itself: an array with one task
 * per missing shard, and a merge that waits for it. The merge reads the rows of the shard files,
 * matches them to the matrix by the printed text of their cell, and writes them in matrix order
 * through a temporary file. Shards share no state but the output folder, so the tasks and the
 * merge must all be given the same matrix options and shard count.
 */
#include "tools/balance/BalanceCluster.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace balance {

namespace fs = std::filesystem;

namespace {

// Both the complete and the partial file name are built on this, for example shard-1-of-4.
// mergeShards finds the files by the "shard-" at the front.
std::string shardStem(Shard s) {
    return "shard-" + std::to_string(s.index) + "-of-" + std::to_string(s.count);
}

// Runs `argv` (no shell) and returns its exit status, with its standard
// output in `out`; -1 when it cannot be started.
int runCapture(const std::vector<std::string>& argv, std::string& out) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The pipe takes the place of standard output only; error messages of the program still go
        // to the caller's stderr.
        dup2(fd[1], STDOUT_FILENO);
        close(fd[0]);
        close(fd[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which could otherwise be flushed twice. A program that is not found
        // thus reaches the caller as 127.
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // output and would wait for ever.
    close(fd[1]);
    char buf[512];
    // Reads everything before waiting for the child: one that fills the pipe would block, and
    // waiting first would then hang both.
    for (ssize_t got; (got = read(fd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Words of a job script: single-quoted, so the shell takes them as they are.
// Callers only pass paths and options without quotes.
void appendQuoted(std::string& line, const std::string& word) {
    line += " '";
    line += word;
    line += '\'';
}

// The tail goes in unquoted because it may hold variables for the shell to expand. exec replaces
// the script's shell with the tool, so the tool's exit status becomes the job's, which the afterok
// dependency looks at.
std::string commandLine(const SlurmPlan& p, const std::string& tail) {
    std::string line = "exec";
    appendQuoted(line, p.binary);
    line += " --content";
    appendQuoted(line, p.content);
    line += " --out";
    appendQuoted(line, p.out);
    for (const std::string& a : p.matrixArgs) appendQuoted(line, a);
    line += ' ';
    line += tail;
    line += '\n';
    return line;
}

// sbatch stops looking for #SBATCH lines at the first command, so what callers append must put its
// own #SBATCH lines before "set -eu". The log folder has to exist before a job starts; submitSlurm
// creates it.
std::string header(const SlurmPlan& p, const std::string& name, const std::string& log) {
    std::string s = "#!/bin/bash\n#SBATCH --job-name=" + name + "\n#SBATCH --output=" + p.out + "/slurm/logs/" + log +
                    "\n#SBATCH --time=" + std::to_string(p.timeLimitMinutes) + "\n";
    if (!p.partition.empty()) s += "#SBATCH --partition=" + p.partition + "\n";
    return s;
}

// The array indices are the shard indices themselves: task 3 of a plan with 4 shards runs --shard
// "3/4", even when a resumed array lists only a few of them. The worker count follows the cores
// Slurm grants and falls back to the plan's number when that variable is not set.
std::string arrayScript(const SlurmPlan& p, const std::string& indices) {
    return header(p, "truckduel-balance", "races-%A_%a.out") + "#SBATCH --array=" + indices +
           "\n#SBATCH --cpus-per-task=" + std::to_string(p.cpusPerTask) +
           "\n# One shard of the balance matrix per array task; its rows go to shards/ in the output folder.\n"
           "set -eu\n" +
           commandLine(p, "--workers \"${SLURM_CPUS_PER_TASK:-" + std::to_string(p.cpusPerTask) +
                              "}\" --shard \"${SLURM_ARRAY_TASK_ID}/" + std::to_string(p.shards) + "\"");
}

// The merge gets the same matrix options as the shards, since it needs the whole matrix to order
// the rows and to tell which are missing.
std::string mergeScript(const SlurmPlan& p) {
    return header(p, "truckduel-balance-merge", "merge-%j.out") +
           "#SBATCH --cpus-per-task=1\n# Joins the shards' rows into races.csv and draws the report.\nset -eu\n" +
           commandLine(p, "--merge '" + p.out + "'");
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::trunc);
    f << text;
    // Closing before the state is tested makes a failed flush, such as on a full disk, count as a
    // failure.
    f.close();
    return static_cast<bool>(f);
}

// The job id from `sbatch --parsable` ("id" or "id;cluster").
std::string jobId(const std::string& out) {
    std::string id;
    // Stops at the first character that is not a digit: "123;north" gives "123", and output that
    // starts with anything else gives an empty id, which submit treats as a failure.
    for (char c : out) {
        if (c < '0' || c > '9') break;
        id += c;
    }
    return id;
}

// An empty result means failure, whether the program could not run, returned non-zero or printed
// no id. The message is already on stderr by then.
std::string submit(const std::vector<std::string>& argv) {
    std::string out;
    const int rc = runCapture(argv, out);
    const std::string id = rc == 0 ? jobId(out) : "";
    if (id.empty()) std::fprintf(stderr, "balance: %s failed (exit %d): %s\n", argv[0].c_str(), rc, out.c_str());
    return id;
}

// Writes the indices in sbatch's array syntax: 0, 1, 2, 5, 7, 8 becomes "0-2,5,7-8". They must be
// in ascending order, as submitSlurm collects them; an empty list gives an empty string.
std::string ranges(const std::vector<int>& indices) {
    std::string s;
    for (size_t i = 0; i < indices.size();) {
        size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        if (!s.empty()) s += ",";
        s += std::to_string(indices[i]);
        if (j > i) {
            s += '-';
            s += std::to_string(indices[j]);
        }
        i = j + 1;
    }
    return s;
}

}  // namespace

bool parseShard(const std::string& text, Shard& out) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        const int k = std::stoi(text.substr(0, slash), &a);
        const int n = std::stoi(text.substr(slash + 1), &b);
        // stoi stops quietly at the first character it cannot use, so the counts it consumed must
        // cover each side in full. In "1/4x" it uses one of the two characters after the slash,
        // and the text is refused. `out` is written only once all checks pass.
        if (a != slash || b != text.size() - slash - 1 || n < 1 || k < 0 || k >= n) return false;
        out = {k, n};
    } catch (...) {
        // stoi throws on text without a number, such as "a/4" or "", and on numbers too large for
        // an int.
        return false;
    }
    return true;
}

// Shard 1 of 4 over ten races gets positions 1, 5 and 9. The count must be at least 1, since the
// loop steps by it; an index past the end of the matrix gives an empty shard.
std::vector<RaceJob> shardJobs(const std::vector<RaceJob>& matrix, Shard s) {
    std::vector<RaceJob> jobs;
    for (size_t i = static_cast<size_t>(s.index); i < matrix.size(); i += static_cast<size_t>(s.count))
        jobs.push_back(matrix[i]);
    return jobs;
}

std::string shardFile(const std::string& out, Shard s, bool complete) {
    return out + "/shards/" + shardStem(s) + (complete ? ".csv" : ".csv.partial");
}

// Comparing printed text instead of floats lets a race from the matrix match one read back from a
// file: an upgrade of 0.5 is "0.50" in both. A key looks like "0,3,0.50,holder,1". Upgrades that
// print the same with two decimals share a cell.
std::string jobKey(const RaceJob& job) {
    RaceRow r;
    r.job = job;
    const std::string csv = r.csv();  // level,truck,upgrade,driver,seed,... as the rows print them
    size_t cut = 0;
    // Moves to the fifth comma, the one after the seed. Starting the search at position 1 is fine
    // because a row opens with the level's digits.
    for (int commas = 0; commas < 5 && cut != std::string::npos; ++commas) cut = csv.find(',', cut + 1);
    return csv.substr(0, cut);
}

std::vector<CsvLine> readCsvLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<CsvLine> lines;
    // A line counts only when its newline is there, so a row still being written is skipped even
    // if it would parse. A file that cannot be opened gives no lines.
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        CsvLine l;
        l.line = text.substr(start, nl - start);
        RaceRow r;
        // This also drops the header, whose first field is not a number.
        if (!RaceRow::parseCsv(l.line, r)) continue;
        l.job = r.job;
        lines.push_back(std::move(l));
    }
    return lines;
}

bool writeInMatrixOrder(const std::vector<RaceJob>& matrix, const std::vector<CsvLine>& lines, const std::string& path,
                        std::string& error) {
    std::map<std::string, size_t> order;
    for (size_t i = 0; i < matrix.size(); ++i) order.emplace(jobKey(matrix[i]), i);
    // One slot per race, pointing into `lines`, which stays unchanged during the call. A slot
    // already filled reveals a duplicate, and one left null is a missing race, which is skipped
    // when writing and is not an error here.
    std::vector<const std::string*> byCell(matrix.size(), nullptr);
    for (const CsvLine& l : lines) {
        const std::string key = jobKey(l.job);
        const auto it = order.find(key);
        if (it == order.end()) {
            error = "row " + key + " is not in the matrix (other --levels, --trucks, --upgrades, --drivers or --seeds?)";
            return false;
        }
        if (byCell[it->second]) {
            error = "race " + key + " comes twice";
            return false;
        }
        byCell[it->second] = &l.line;
    }
    // The temporary file lies beside the target, so the rename stays within one folder and
    // replaces the old file in one step. A failed write leaves the earlier result as it was.
    const std::string tmp = path + ".tmp";
    std::string text = RaceRow::csvHeader() + "\n";
    for (const std::string* line : byCell)
        if (line) text += *line + "\n";
    if (!writeFile(tmp, text)) {
        error = "cannot write " + tmp;
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) error = "cannot rename " + tmp + ": " + ec.message();
    return !ec;
}

int mergeShards(const std::vector<RaceJob>& matrix, const std::string& dir) {
    std::vector<CsvLine> lines;
    std::error_code ec;
    int files = 0;
    // With the error code given, a missing folder yields an empty loop instead of an exception, so
    // the code is checked after it.
    for (const fs::directory_entry& e : fs::directory_iterator(dir + "/shards", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("shard-", 0) != 0) continue;
        std::vector<CsvLine> got = readCsvLines(e.path().string());
        lines.insert(lines.end(), got.begin(), got.end());
        ++files;
    }
    if (ec) {
        std::fprintf(stderr, "balance: no shards in %s/shards: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::string error;
    // The rows are all checked before the first write, so a refusal leaves an existing races.csv
    // untouched.
    if (!writeInMatrixOrder(matrix, lines, dir + "/races.csv", error)) {
        std::fprintf(stderr, "balance: merge refused: %s\n", error.c_str());
        return 1;
    }
    std::set<std::string> have;
    for (const CsvLine& l : lines) have.insert(jobKey(l.job));
    size_t missing = 0;
    // The count goes up for each missing race, but only the first 20 are listed.
    for (const RaceJob& j : matrix)
        if (!have.count(jobKey(j)) && ++missing <= 20) std::fprintf(stderr, "balance: missing race %s\n", jobKey(j).c_str());
    std::fprintf(stderr, "balance: merged %zu races from %d shard files into %s/races.csv", lines.size(), files,
                 dir.c_str());
    if (missing) std::fprintf(stderr, "; %zu of %zu races are missing", missing, matrix.size());
    std::fprintf(stderr, "\n");
    return missing ? 3 : 0;
}

int submitSlurm(const SlurmPlan& p, const std::vector<RaceJob>& matrix) {
    std::vector<int> todo;
    bool anyShardFile = false;
    for (int k = 0; k < p.shards; ++k) {
        const Shard s{k, p.shards};
        // The complete file's existence alone marks a shard as done. A partial file does not, so
        // its shard runs again on --resume, but it does count as rows already there.
        const bool done = fs::exists(shardFile(p.out, s, true));
        anyShardFile = anyShardFile || done || fs::exists(shardFile(p.out, s, false));
        if (!done) todo.push_back(k);
    }
    if (anyShardFile && !p.resume) {
        std::fprintf(stderr, "balance: %s/shards already holds rows; --resume runs only the missing shards, "
                             "or choose another --out\n", p.out.c_str());
        return 1;
    }
    std::error_code ec;
    // A dry run creates these folders as well; it only leaves out the scripts and the submission.
    fs::create_directories(p.out + "/slurm/logs", ec);
    fs::create_directories(p.out + "/shards", ec);
    const std::string races = p.out + "/slurm/races.sbatch", merge = p.out + "/slurm/merge.sbatch";
    const std::string array = arrayScript(p, ranges(todo)), mergeText = mergeScript(p);
    std::printf("balance: %zu races in %d shards, %zu shard(s) to run%s\n", matrix.size(), p.shards, todo.size(),
                p.resume ? " (resumed)" : "");
    if (p.dryRun) {
        if (!todo.empty()) std::printf("--- %s\n%s", races.c_str(), array.c_str());
        std::printf("--- %s\n%s--- submit:\n", merge.c_str(), mergeText.c_str());
        if (!todo.empty()) std::printf("sbatch --parsable %s\nsbatch --parsable --dependency=afterok:<array job> --kill-on-invalid-dep=yes %s\n",
                                       races.c_str(), merge.c_str());
        else std::printf("sbatch --parsable %s\n", merge.c_str());
        return 0;
    }
    if ((!todo.empty() && !writeFile(races, array)) || !writeFile(merge, mergeText)) {
        std::fprintf(stderr, "balance: cannot write the job scripts in %s/slurm\n", p.out.c_str());
        return 1;
    }
    // The array goes first because the merge's dependency needs its id. When every shard is
    // already done, the id stays empty and the merge is submitted with nothing to wait for.
    std::string arrayId;
    if (!todo.empty() && (arrayId = submit({"sbatch", "--parsable", races})).empty()) return 1;
    std::vector<std::string> mergeCall{"sbatch", "--parsable"};
    if (!arrayId.empty()) {
        mergeCall.push_back("--dependency=afterok:" + arrayId);
        mergeCall.push_back("--kill-on-invalid-dep=yes");  // a failed shard cancels the merge; --resume submits a new one
    }
    mergeCall.push_back(merge);
    const std::string mergeId = submit(mergeCall);
    if (mergeId.empty()) return 1;
    const std::string both = arrayId.empty() ? mergeId : arrayId + "," + mergeId;
    if (!arrayId.empty()) std::printf("balance: race shards: job %s (array %s)\n", arrayId.c_str(), ranges(todo).c_str());
    std::printf("balance: merge: job %s\n", mergeId.c_str());
    std::printf("  follow:  squeue -j %s\n  history: sacct -j %s   (where accounting is on)\n"
                "  logs:    %s/slurm/logs/\n  report:  %s/report.html once job %s has finished\n"
                "  a failed or cancelled shard: rerun the same command with --resume\n",
                both.c_str(), both.c_str(), p.out.c_str(), p.out.c_str(), mergeId.c_str());
    return 0;
}

}  // namespace balance
