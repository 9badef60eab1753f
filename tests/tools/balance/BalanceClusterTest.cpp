/*
 * Checks the splitting, merging and submitting of balance sweeps without running a race or a
 * cluster job. A small made-up matrix is cut into shards, rows printed by RaceRow itself are
 * written as shard files into a temporary folder, and the merge result is read back with the same
 * reader the merge uses. The Slurm test stays in dry-run mode and looks for the expected lines in
 * the captured output. Each test that touches files owns a Folder, which is emptied before and
 * removed after it.
 */
#include "tools/balance/BalanceCluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace balance;

namespace {

// The order is driver, then level, then seed, with seeds counted from 1. matrix(2, 1) gives holder
// on levels 0 and 1, then median on levels 0 and 1; the tests below rely on these positions.
std::vector<RaceJob> matrix(int levels, int seeds) {
    std::vector<RaceJob> jobs;
    for (Driver d : {Driver::Holder, Driver::Median})
        for (int l = 0; l < levels; ++l)
            for (int s = 1; s <= seeds; ++s) jobs.push_back({l, 3, 0.5f, d, static_cast<uint64_t>(s)});
    return jobs;
}

// Only the cell and the winner are set. The other columns print their defaults, which is enough
// for the line to parse as a row.
std::string row(const RaceJob& j) {
    RaceRow r;
    r.job = j;
    r.winner = "player";
    return r.csv();
}

struct Folder {
    // The process id and the test name keep tests that run at the same time in separate folders.
    // This is set before the constructor body uses it.
    fs::path dir = fs::temp_directory_path() / ("balance-cluster-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::remove_all(dir), fs::create_directories(dir / "shards"); }
    ~Folder() { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // merge reads it.
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / "shards" / name) << text; }
};

}  // namespace

TEST(BalanceShard, ParsesOnlyAnIndexBelowTheCount) {
    // Indices count from 0, which makes "3/4" the last shard of four and "4/4" one too many.
    const struct { const char* text; bool ok; int k, n; } cases[] = {
        {"0/1", true, 0, 1}, {"3/4", true, 3, 4}, {"4/4", false, 0, 0}, {"-1/4", false, 0, 0},
        {"1/0", false, 0, 0}, {"1", false, 0, 0}, {"1/4x", false, 0, 0}, {"a/4", false, 0, 0}, {"", false, 0, 0}};
    for (const auto& c : cases) {
        Shard s;
        EXPECT_EQ(parseShard(c.text, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(s.index == c.k && s.count == c.n) << c.text;
        }
    }
}

TEST(BalanceShard, EveryRaceIsInExactlyOneShardOfNearlyEqualSize) {
    const std::vector<RaceJob> all = matrix(5, 3);  // 30 races
    // 4 and 7 do not divide 30, so their shards differ by one race (8, 8, 7, 7 for 4). With 31
    // shards the last one is empty, which must work too.
    for (int n : {1, 4, 7, 30, 31}) {
        // A multiset keeps repeats, so a race handed to two shards shows up with a count of 2.
        std::multiset<std::string> seen;
        size_t smallest = all.size(), largest = 0;
        for (int k = 0; k < n; ++k) {
            const std::vector<RaceJob> part = shardJobs(all, {k, n});
            smallest = std::min(smallest, part.size());
            largest = std::max(largest, part.size());
            for (const RaceJob& j : part) seen.insert(jobKey(j));
        }
        EXPECT_EQ(seen.size(), all.size()) << n;
        for (const RaceJob& j : all) EXPECT_EQ(seen.count(jobKey(j)), 1u) << n << " " << jobKey(j);
        EXPECT_LE(largest - smallest, 1u) << n;
    }
}

TEST(BalanceMerge, JoinsShardsInTheMatrixOrderWhateverOrderTheyFinishedIn) {
    Folder f;
    const std::vector<RaceJob> all = matrix(2, 2);  // 8 races
    std::string a = RaceRow::csvHeader() + "\n", b = a;
    // Rows are added from last to first, odd positions to a and even ones to b, which is how
    // shardJobs deals them to shards 1 and 0 of 2.
    for (int i = 7; i >= 0; --i) (i % 2 ? a : b) += row(all[static_cast<size_t>(i)]) + "\n";
    f.write("shard-0-of-2.csv", b);
    // The tail has no newline after it, so readCsvLines never takes it as a line.
    f.write("shard-1-of-2.csv.partial", a + "0,3,0.5");  // a row cut short by a crash is left out
    ASSERT_EQ(mergeShards(all, f.dir.string()), 0);
    const std::vector<CsvLine> merged = readCsvLines((f.dir / "races.csv").string());
    ASSERT_EQ(merged.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(merged[i].line, row(all[i]));
}

TEST(BalanceMerge, ReportsMissingRacesAndRefusesDuplicatesOrForeignRows) {
    Folder f;
    const std::vector<RaceJob> all = matrix(2, 1);  // 4 races
    const std::string head = RaceRow::csvHeader() + "\n";
    // Positions 0 and 2 are what shard 0 of 2 holds, so the races at 1 and 3 are missing. The rows
    // that exist are still written, hence the two lines read back.
    f.write("shard-0-of-2.csv", head + row(all[0]) + "\n" + row(all[2]) + "\n");
    EXPECT_EQ(mergeShards(all, f.dir.string()), 3) << "two races missing";
    EXPECT_EQ(readCsvLines((f.dir / "races.csv").string()).size(), 2u);

    // The merge goes by the rows and not by the K and N in the file name, so this row collides
    // with the one in shard-0-of-2.
    f.write("shard-0-of-4.csv", head + row(all[2]) + "\n");  // the same race from another split
    // Removes the result of the merge above, so that the check below speaks only about the refused
    // one.
    fs::remove(f.dir / "races.csv");
    EXPECT_EQ(mergeShards(all, f.dir.string()), 1);
    EXPECT_FALSE(fs::exists(f.dir / "races.csv")) << "nothing is written when a race comes twice";

    // With the duplicate gone, the next refusal can only come from the foreign row. The matrix has
    // seed 1 alone, so seed 9 is outside it.
    fs::remove(f.dir / "shards" / "shard-0-of-4.csv");
    RaceJob other = all[0];
    other.seed = 9;
    f.write("shard-1-of-2.csv", head + row(other) + "\n");
    EXPECT_EQ(mergeShards(all, f.dir.string()), 1) << "a row from another matrix";
}

TEST(BalanceSlurm, DryRunWritesAnArrayOfTheShardsAndAMergeAfterIt) {
    Folder f;
    SlurmPlan p;
    p.shards = 4;
    p.dryRun = true;
    p.binary = "/opt/td/balance";
    p.content = "/opt/td/content";
    p.out = f.dir.string();
    p.matrixArgs = {"--levels", "0,1"};
    testing::internal::CaptureStdout();
    ASSERT_EQ(submitSlurm(p, matrix(2, 1)), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Paths and matrix options are expected in single quotes, but the task id in double quotes,
    // because the shell has to fill it in when the job runs.
    for (const char* want : {"#SBATCH --array=0-3", "#SBATCH --cpus-per-task=4", "--shard \"${SLURM_ARRAY_TASK_ID}/4\"",
                             "'/opt/td/balance' --content '/opt/td/content'", "'--levels' '0,1'", "--merge '",
                             "--dependency=afterok:"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;

    // Resuming: shards 0 and 2 are done, so only 1 and 3 run again.
    f.write("shard-0-of-4.csv", RaceRow::csvHeader() + "\n");
    // A file with just a header counts as done: submitSlurm asks whether the complete file exists
    // and does not read it.
    f.write("shard-2-of-4.csv", RaceRow::csvHeader() + "\n");
    // One capture spans both calls. The refused call prints to stderr and returns before it prints
    // a script, so the array line found below comes from the resumed one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(submitSlurm(p, matrix(2, 1)), 1) << "rows already there need --resume";
    p.resume = true;
    EXPECT_EQ(submitSlurm(p, matrix(2, 1)), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("#SBATCH --array=1,3"), std::string::npos);
}
