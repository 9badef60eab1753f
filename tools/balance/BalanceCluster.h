// Balance sweeps split over many machines: a stable split of the race matrix
// into shards, each shard's rows in a file of its own, the merge of those
// files into one races.csv, and the Slurm job array that runs the shards and
// the merge job that waits for them.
#pragma once
#include <string>
#include <vector>

#include "tools/balance/BalanceRace.h"

namespace balance {

// Shard `index` of `count`: every count-th race of the matrix, starting at
// race `index` (so each shard gets a fair share of short and long levels).
struct Shard {
    int index = 0;
    int count = 1;
};

// "K/N" with 0 <= K < N.
bool parseShard(const std::string& text, Shard& out);
std::vector<RaceJob> shardJobs(const std::vector<RaceJob>& matrix, Shard s);

// <out>/shards/shard-K-of-N.csv once the shard has run to its end; the rows
// of a shard still running (or stopped) are in the same name + ".partial".
std::string shardFile(const std::string& out, Shard s, bool complete);

// One race's cell of the matrix: level, truck, upgrade, driver and seed.
std::string jobKey(const RaceJob& job);

// A row as it stands in a CSV file, with the race it belongs to.
struct CsvLine {
    RaceJob job;
    std::string line;
};

// The whole lines of a CSV file that parse as rows (a header, a line cut
// short by a crash and bad lines are left out).
std::vector<CsvLine> readCsvLines(const std::string& path);

// Writes `lines` to `path` in the matrix's order, header first, through a
// temporary file renamed over `path`. False with `error` on a row that is
// not in the matrix, a cell that comes twice, or a file that cannot be written.
bool writeInMatrixOrder(const std::vector<RaceJob>& matrix, const std::vector<CsvLine>& lines, const std::string& path,
                        std::string& error);

// Joins every shard file under <dir>/shards (complete and partial) into
// <dir>/races.csv. Returns 0 when every cell of the matrix is there, 3 when
// some are missing (races.csv holds the rest, the missing cells are listed on
// stderr), 1 when a cell comes twice or a row is not in the matrix (nothing
// is written then).
int mergeShards(const std::vector<RaceJob>& matrix, const std::string& dir);

// What the Slurm submission needs.
struct SlurmPlan {
    int shards = 8;               // array tasks, one shard each
    int cpusPerTask = 4;          // cores per array task (worker processes per shard)
    int timeLimitMinutes = 60;    // per array task
    std::string partition;        // empty: the cluster's default partition
    bool dryRun = false;          // print the scripts and the sbatch calls, submit nothing
    bool resume = false;          // submit only the shards whose complete file is missing
    std::string binary;           // absolute path of this tool
    std::string content;          // absolute path of the game's content
    std::string out;              // absolute path of the shared output folder
    std::vector<std::string> matrixArgs;  // the matrix as options, the same for every task and the merge
};

// Writes <out>/slurm/races.sbatch and merge.sbatch and submits them with
// sbatch (the merge after the array, afterok). Returns the exit status.
int submitSlurm(const SlurmPlan& plan, const std::vector<RaceJob>& matrix);

}  // namespace balance
