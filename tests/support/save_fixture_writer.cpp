// Writes a player's saved files (tests/support/SaveFixtures.h) into a folder,
// so that another CPU's build can be checked reading them:
//   save_fixture_writer tests/game/state/saves/<cpu>
#include <cstdio>
#include <filesystem>

#include "tests/support/SaveFixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_fixture_writer <folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    std::filesystem::remove(std::string(argv[1]) + "/" + savefix::kPrefsFile, ec);
    if (!savefix::write(argv[1])) {
        std::fprintf(stderr, "save_fixture_writer: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
