/*
 * Wraps a JSON object so that settings can be read field by field without exceptions for bad data.
 * The typed reads go through find, return the fallback silently when the key is absent, and call
 * reject to log a value that is present but unusable. child builds a reader for a nested object
 * with a longer path for the log, and readJsonFile supplies the document that the outermost reader
 * refers to.
 */
#include "game/content/JsonFields.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace td {

namespace {
const nlohmann::json& nullJson() {
    // Static because JsonFields keeps a reference: a child made over a local null would dangle
    // once child returned.
    static const nlohmann::json n;
    return n;
}

bool hexDigit(char c, int& v) {
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}
}  // namespace

// Only the path text is owned; the JSON object must outlive this reader and the children made from
// it.
JsonFields::JsonFields(const nlohmann::json& object, std::string where) : obj_(object), where_(std::move(where)) {}

const nlohmann::json* JsonFields::find(std::string_view key) const {
    if (!obj_.is_object()) return nullptr;
    auto it = obj_.find(std::string(key));
    return it == obj_.end() ? nullptr : &*it;
}

bool JsonFields::has(std::string_view key) const { return find(key) != nullptr; }

void JsonFields::reject(std::string_view key, std::string_view why) const {
    eng::Log::error(where_ + ": field \"" + std::string(key) + "\" " + std::string(why) + "; using the default");
}

float JsonFields::number(std::string_view key, float fallback, float min, float max) const {
    const auto* j = find(key);
    if (!j) return fallback;
    if (!j->is_number()) {
        reject(key, "is not a number");
        return fallback;
    }
    double v = j->get<double>();
    // NaN compares false against both limits, so it needs the isfinite test to be refused.
    if (!std::isfinite(v) || v < min || v > max) {
        reject(key, "is out of range");
        return fallback;
    }
    return static_cast<float>(v);
}

int JsonFields::integer(std::string_view key, int fallback, int min, int max) const {
    const auto* j = find(key);
    if (!j) return fallback;
    // The JSON type decides, not the value: 4.0 is stored as a floating-point number and is
    // refused.
    if (!j->is_number_integer()) {
        reject(key, "is not a whole number");
        return fallback;
    }
    // The range test runs on the wide type, so 3000000000 is rejected before the cast to int could
    // change it.
    long long v = j->get<long long>();
    if (v < min || v > max) {
        reject(key, "is out of range");
        return fallback;
    }
    return static_cast<int>(v);
}

bool JsonFields::flag(std::string_view key, bool fallback) const {
    const auto* j = find(key);
    if (!j) return fallback;
    if (!j->is_boolean()) {
        reject(key, "is not true or false");
        return fallback;
    }
    return j->get<bool>();
}

std::string JsonFields::text(std::string_view key, std::string_view fallback, bool allowEmpty) const {
    const auto* j = find(key);
    if (!j) return std::string(fallback);
    // The type test must come first, because get_ref throws on a value that is not a string.
    if (!j->is_string() || (!allowEmpty && j->get_ref<const std::string&>().empty())) {
        reject(key, "is not a usable text");
        return std::string(fallback);
    }
    return j->get<std::string>();
}

bool JsonFields::parseColor(const nlohmann::json& j, eng::Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {1, 1, 1, 1};
        // Each pass reads the two digits after position i, which skips the '#'. "#ff8000" runs
        // with i = 0, 2, 4 and gives 1, 128/255 and 0, while alpha keeps its preset 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = 0, lo = 0;
            if (!hexDigit(s[i + 1], hi) || !hexDigit(s[i + 2], lo)) return false;
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            double v = j[i].get<double>();
            // Written as a negated test so that NaN is refused too.
            if (!(v >= 0 && v <= 1)) return false;
            c[i] = static_cast<float>(v);
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

eng::Color JsonFields::color(std::string_view key, eng::Color fallback) const {
    const auto* j = find(key);
    if (!j) return fallback;
    eng::Color c;
    if (!parseColor(*j, c)) {
        reject(key, "is not a colour");
        return fallback;
    }
    return c;
}

eng::Vec3 JsonFields::vec3(std::string_view key, eng::Vec3 fallback) const {
    const auto* j = find(key);
    if (!j) return fallback;
    if (!j->is_array() || j->size() != 3 || !(*j)[0].is_number() || !(*j)[1].is_number() || !(*j)[2].is_number()) {
        reject(key, "is not a vector [x, y, z]");
        return fallback;
    }
    eng::Vec3 v{(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()};
    // Checked after the narrowing to float, since a number such as 1e300 is finite as a double but
    // not as a float.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        reject(key, "is not finite");
        return fallback;
    }
    return v;
}

JsonFields JsonFields::child(std::string_view key) const {
    const auto* j = find(key);
    std::string where = where_ + "." + std::string(key);
    // An absent section is not logged; its fields then fall back silently as well.
    if (!j) return JsonFields(nullJson(), where);
    if (!j->is_object()) {
        reject(key, "is not an object");
        return JsonFields(nullJson(), where);
    }
    return JsonFields(*j, where);
}

bool readJsonFile(const std::string& path, nlohmann::json& out) {
    out = nullptr;
    std::ifstream in(path);
    if (!in) {
        eng::Log::error("content file " + path + " is missing or unreadable");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The false turns parse exceptions off, so bad text comes back as a discarded value.
    out = nlohmann::json::parse(ss.str(), nullptr, false);
    if (out.is_discarded()) {
        // A discarded value is not null, and GameSettings::load tests for null to avoid logging a
        // second cause.
        out = nullptr;
        eng::Log::error("content file " + path + " is not valid JSON");
        return false;
    }
    return true;
}

}  // namespace td
