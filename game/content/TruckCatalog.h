// Every truck of the garage in index order, read from trucks.json. A missing
// or broken file logs an error and gives the built-in line-up; a broken entry
// logs and takes the built-in look of its index. The garage always has
// kTruckCount trucks: missing entries are filled from the built-in line-up,
// surplus ones are dropped (logged).
#pragma once
#include <string>
#include <vector>

#include "game/content/TruckSpec.h"

namespace td {

class TruckCatalog {
public:
    static constexpr int kTruckCount = 40;

    // Reads `path`; never fails (falls back as described above).
    static TruckCatalog load(const std::string& path);
    // The built-in line-up of kTruckCount distinct trucks.
    static TruckCatalog builtIn();
    static TruckSpec builtInTruck(int index);

    int count() const { return static_cast<int>(trucks_.size()); }
    const TruckSpec& truck(int index) const;  // index clamped into range
    const std::vector<TruckSpec>& trucks() const { return trucks_; }
    bool fromFile() const { return fromFile_; }

private:
    std::vector<TruckSpec> trucks_;
    bool fromFile_ = false;
};

}  // namespace td
