// Every level in index order, read from levels.json. The race needs at
// least kMinLevels (its opponent table reaches level 13 and on); a missing
// or broken file logs an error and gives the built-in levels, a short list
// is filled up from them. Each level is validated on the way in: hills that
// do not fit the track are dropped, and a profile steeper than the trucks
// can climb is flattened to `maxSlope` (logged).
#pragma once
#include <string>
#include <vector>

#include "game/content/LevelSpec.h"

namespace td {

class LevelCatalog {
public:
    static constexpr int kMinLevels = 15;
    static constexpr int kMaxLevels = 100;
    static constexpr int kNightLevel = 10;  // the level the race lights the headlights on

    // maxSlope: steepest rise over run a track may have.
    static LevelCatalog load(const std::string& path, float maxSlope);
    static LevelCatalog builtIn();
    static LevelSpec builtInLevel(int index);

    int count() const { return static_cast<int>(levels_.size()); }
    const LevelSpec& level(int index) const;  // index clamped into range
    const std::vector<LevelSpec>& levels() const { return levels_; }
    bool fromFile() const { return fromFile_; }

    // Drops what does not fit and flattens a too steep profile (logged).
    static void validate(LevelSpec& level, const std::string& where, float maxSlope);

private:
    std::vector<LevelSpec> levels_;
    bool fromFile_ = false;
};

}  // namespace td
