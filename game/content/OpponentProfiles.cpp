/*
 * Supplies the rivals and the status captions, from a JSON file or from built-in tables. load
 * handles the two lists separately: each may be missing or short without affecting the other, and
 * each is topped up by index to its minimum. A rival's missing fields come from the built-in rival
 * at the same position. Only an unreadable file or one whose root is not an object gives the full
 * built-in set.
 */
#include "game/content/OpponentProfiles.h"

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// Takes any index from 0 up, as lists in the file may be longer than the name table. The traits
// repeat at different periods, so rivals sharing a name can still differ: 7 is Kyle with a beard
// and no glasses, 19 is Kyle with glasses and no beard.
OpponentProfile builtInProfile(int i) {
    static const char* const kNames[] = {"Bill", "Lola", "Max", "Nell", "Rico", "Sally",
                                         "Tom", "Kyle", "Ana", "Milo", "Jade", "Gus"};
    static const eng::Color kSkins[] = {{0.96f, 0.8f, 0.66f}, {0.85f, 0.64f, 0.45f}, {0.62f, 0.42f, 0.28f},
                                        {0.4f, 0.26f, 0.17f}};
    static const eng::Color kHair[] = {{0.1f, 0.07f, 0.05f}, {0.55f, 0.3f, 0.1f}, {0.9f, 0.75f, 0.35f},
                                       {0.6f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.55f}};
    OpponentProfile p;
    p.name = kNames[i % 12];
    p.skin = kSkins[i % 4];
    p.hair = kHair[(i * 3) % 5];
    // The 6 must match the number of HairStyle values, which count up from 0 in declaration order.
    p.hairStyle = static_cast<HairStyle>(i % 6);
    p.shirt = eng::Color(0.2f + 0.06f * static_cast<float>(i % 10), 0.3f, 0.8f - 0.05f * static_cast<float>(i % 10));
    p.background = eng::Color(0.9f, 0.5f + 0.04f * static_cast<float>(i % 10), 0.3f);
    p.beard = i % 5 == 2;
    p.glasses = i % 4 == 1;
    return p;
}

// Must hold at least kMinStatuses entries, because load indexes it up to that number when it fills
// a short list.
const char* const kBuiltInStatuses[] = {"ROOKIE", "HILL CLIMBER", "MUD MASTER", "SPEED DEMON",
                                        "CHAMPION", "LEGEND", "UNBEATEN"};

}  // namespace

OpponentProfiles OpponentProfiles::builtIn() {
    OpponentProfiles o;
    for (int i = 0; i < kMinProfiles; ++i) o.profiles_.push_back(builtInProfile(i));
    for (const char* s : kBuiltInStatuses) o.statuses_.push_back(s);
    return o;
}

OpponentProfiles OpponentProfiles::load(const std::string& path) {
    nlohmann::json doc;
    if (!readJsonFile(path, doc) || !doc.is_object()) {
        if (!doc.is_null()) eng::Log::error("content file " + path + " is not an object");
        eng::Log::error("using the built-in rivals");
        return builtIn();
    }
    OpponentProfiles o;
    // Stays true even if both lists turn out to be missing and everything is filled from the
    // built-in tables.
    o.fromFile_ = true;
    if (doc.contains("profiles") && doc["profiles"].is_array()) {
        const auto& list = doc["profiles"];
        for (size_t i = 0; i < list.size(); ++i) {
            std::string where = "opponents.json profiles[" + std::to_string(i) + "]";
            OpponentProfile d = builtInProfile(static_cast<int>(i));
            if (!list[i].is_object()) {
                eng::Log::error(where + " is not an object; using a built-in rival");
                o.profiles_.push_back(d);
                continue;
            }
            JsonFields f(list[i], where);
            OpponentProfile p;
            p.name = f.text("name", d.name);
            if (p.name.size() > static_cast<size_t>(kMaxNameLength)) {
                eng::Log::error(where + ": name longer than " + std::to_string(kMaxNameLength) + " bytes; cut");
                p.name.resize(kMaxNameLength);
            }
            p.skin = f.color("skin", d.skin);
            p.hair = f.color("hair", d.hair);
            // Set before the lookup, which leaves it alone when the name is unknown.
            p.hairStyle = d.hairStyle;
            std::string style = f.text("hairStyle", hairStyleName(d.hairStyle));
            if (!hairStyleFromName(style, p.hairStyle))
                eng::Log::error(where + ": unknown hair style \"" + style + "\"; using the default");
            p.eyes = f.color("eyes", d.eyes);
            p.shirt = f.color("shirt", d.shirt);
            p.background = f.color("background", d.background);
            p.beard = f.flag("beard", d.beard);
            p.glasses = f.flag("glasses", d.glasses);
            o.profiles_.push_back(std::move(p));
        }
    } else {
        eng::Log::error("opponents.json has no \"profiles\" list; using the built-in rivals");
    }
    if (doc.contains("statuses") && doc["statuses"].is_array()) {
        for (const auto& s : doc["statuses"]) {
            // Unlike a bad rival, a bad caption leaves no gap: the ones after it move up.
            if (s.is_string() && !s.get_ref<const std::string&>().empty()) o.statuses_.push_back(s.get<std::string>());
            else eng::Log::error("opponents.json: a status caption is not a text; ignored");
        }
    } else {
        eng::Log::error("opponents.json has no \"statuses\" list; using the built-in captions");
    }
    if (o.profiles_.size() < static_cast<size_t>(kMinProfiles)) {
        if (!o.profiles_.empty())
            eng::Log::error("opponents.json lists fewer than " + std::to_string(kMinProfiles) +
                            " rivals; the missing ones are built in");
        // With nine rivals read, indices 9 to 11 add Milo, Jade and Gus.
        for (int i = static_cast<int>(o.profiles_.size()); i < kMinProfiles; ++i) o.profiles_.push_back(builtInProfile(i));
    }
    if (o.statuses_.size() < static_cast<size_t>(kMinStatuses)) {
        if (!o.statuses_.empty())
            eng::Log::error("opponents.json lists fewer than " + std::to_string(kMinStatuses) +
                            " status captions; the missing ones are built in");
        // Captions are also filled by position: after two from the file come "MUD MASTER" to
        // "LEGEND". The seventh built-in caption is used only by builtIn.
        for (size_t i = o.statuses_.size(); i < static_cast<size_t>(kMinStatuses); ++i)
            o.statuses_.push_back(kBuiltInStatuses[i]);
    }
    return o;
}

}  // namespace td
