// Reading designer data out of JSON with validation at the boundary: every
// read takes a fallback, and a missing, mistyped or out-of-range value logs
// one error line naming the file and field, then uses the fallback.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace td {

class JsonFields {
public:
    // `where` names the file and entry in log lines ("trucks.json trucks[3]").
    JsonFields(const nlohmann::json& object, std::string where);

    const nlohmann::json& json() const { return obj_; }
    const std::string& where() const { return where_; }
    bool has(std::string_view key) const;

    // Numbers outside [min, max] are rejected (logged) in favour of the fallback.
    float number(std::string_view key, float fallback, float min, float max) const;
    int integer(std::string_view key, int fallback, int min, int max) const;
    bool flag(std::string_view key, bool fallback) const;
    // Empty strings are rejected when `allowEmpty` is false.
    std::string text(std::string_view key, std::string_view fallback, bool allowEmpty = false) const;
    // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] with components 0..1.
    eng::Color color(std::string_view key, eng::Color fallback) const;
    // [x, y, z] in metres (any finite value).
    eng::Vec3 vec3(std::string_view key, eng::Vec3 fallback) const;
    // A nested object (null json when absent or not an object, logged when mistyped).
    JsonFields child(std::string_view key) const;

    static bool parseColor(const nlohmann::json& j, eng::Color& out);

private:
    void reject(std::string_view key, std::string_view why) const;
    const nlohmann::json* find(std::string_view key) const;

    const nlohmann::json& obj_;
    std::string where_;
};

// Reads a whole JSON file; false (and an error line) when it is missing or
// not valid JSON. `out` is left null then.
bool readJsonFile(const std::string& path, nlohmann::json& out);

}  // namespace td
