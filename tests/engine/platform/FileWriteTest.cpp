#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/FileWrite.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(FileWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    char tmpl[] = "/tmp/truckduel-write-XXXXXX";
    fs::path dir = ::mkdtemp(tmpl);
    const fs::path target = dir / "photo.png";
    std::ofstream(target) << "old photo";
    const std::string fresh(100000, 'n');
    ASSERT_TRUE(eng::writeFileAtomically(target.string(),
                                         {reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size()}));
    EXPECT_EQ(slurp(target), fresh);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that cannot take the file: false, one line, nothing written.
    eng::LogCapture log;
    const std::string bad = (target / "inside.png").string();  // below a regular file
    EXPECT_FALSE(eng::writeFileAtomically(bad, {reinterpret_cast<const uint8_t*>(fresh.data()), 3}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(slurp(target), fresh);
    fs::remove_all(dir);
}

}  // namespace
