// Reading the remote configuration document: fields by name, strict types
// at the boundary (one error line per bad key, the rest still applies), and
// answers that are no document at all change nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/garage/Data.h"

namespace {
int errors(const eng::LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == eng::LogLevel::Error;
    return n;
}
}  // namespace

TEST(RemoteConfigData, FieldsByNameUnknownKeysIgnoredMissingKeysUnset) {
    Data d;
    d.rateenable = "yes";
    eng::LogCapture log;
    ASSERT_TRUE(Data::parse(R"({"sornaadsonly": "yes", "popupclosetime": 5, "popupclosedelay": "yes",
                                "adloadcheck": "no", "extra": [1, 2], "loadingadenable": "Yes"})", d));
    EXPECT_EQ(d.sornaadsonly, "yes");
    EXPECT_EQ(d.popupclosetime, 5);
    EXPECT_EQ(d.popupclosedelay, "yes");
    EXPECT_EQ(d.adloadcheck, "no");
    EXPECT_EQ(d.loadingadenable, "Yes");
    EXPECT_FALSE(d.rateenable.has_value());  // missing from the document: unset
    EXPECT_FALSE(d.displaylockedtruck.has_value());
    EXPECT_EQ(errors(log), 0);
}

TEST(RemoteConfigData, WrongTypesCountAsUnsetEachWithOneLine) {
    Data d;
    eng::LogCapture log;
    ASSERT_TRUE(Data::parse(R"({"sornaadsonly": 1, "rateenable": true, "displaylockedtruck": null,
                                "loadingadenable": {"a": "yes"}, "popupclosedelay": ["yes"], "adloadcheck": "yes"})",
                            d));
    EXPECT_FALSE(d.sornaadsonly || d.rateenable || d.displaylockedtruck || d.loadingadenable || d.popupclosedelay);
    EXPECT_EQ(d.adloadcheck, "yes");
    EXPECT_EQ(errors(log), 5);
    EXPECT_TRUE(log.containsSubstring("\"sornaadsonly\" is not a string"));
}

TEST(RemoteConfigData, CloseTimeMustBeAWholeNumberOfSecondsUpTo600) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"600", 600}, {"12.0", 12}, {"-5", 0}, {"1000000000000", 0}, {"601", 0},
        {"2.5", 0}, {"\"30\"", 0}, {"null", 0}, {"1e400", 0},
    };
    for (const auto& [value, expected] : cases) {
        Data d;
        eng::LogCapture log;
        const bool ok = Data::parse(std::string(R"({"popupclosetime": )") + value + "}", d);
        if (std::string(value) == "1e400") {
            EXPECT_FALSE(ok);  // not JSON nlohmann can hold: refused whole
            continue;
        }
        ASSERT_TRUE(ok) << value;
        EXPECT_EQ(d.popupclosetime, expected) << value;
        EXPECT_EQ(errors(log), expected == 0 && std::string(value) != "0" ? 1 : 0) << value;
    }
}

TEST(RemoteConfigData, AnswersThatAreNoDocumentChangeNothing) {
    const std::string cases[] = {"", "{\"sornaadsonly\": \"yes\"", "[{\"sornaadsonly\": \"yes\"}]", "\"yes\"", "42",
                                 "{\"sornaadsonly\": \"y\xff\xfe\"}", "<html>404</html>"};
    for (const std::string& text : cases) {
        Data d;
        d.sornaadsonly = "keep";
        eng::LogCapture log;
        EXPECT_FALSE(Data::parse(text, d)) << text;
        EXPECT_EQ(d.sornaadsonly, "keep") << text;
        EXPECT_EQ(errors(log), 1) << text;
    }
}

// A megabyte of "[" used to cost about 75 MB in the parser: nesting deeper
// than the flat document needs is refused before parsing, brackets inside
// strings do not count, and a document at the limit still reads.
TEST(RemoteConfigData, DeepNestingIsRefusedBeforeParsing) {
    const int limit = Data::kMaxDepth;
    const std::string atLimit = "{\"sornaadsonly\": \"yes\", \"x\": " + std::string(limit - 1, '[') +
                                std::string(limit - 1, ']') + ", \"s\": \"" + std::string(100, '[') + "\"}";
    const std::string cases[] = {std::string(1 << 20, '['), "{\"x\": " + std::string(limit, '[') + std::string(limit, ']') + "}",
                                 "{\"sornaadsonly\": \"yes\", \"x\": " + std::string(limit, '{') + "}"};
    for (const std::string& text : cases) {
        Data d;
        d.sornaadsonly = "keep";
        eng::LogCapture log;
        EXPECT_FALSE(Data::parse(text, d)) << text.substr(0, 40);
        EXPECT_EQ(d.sornaadsonly, "keep");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, "remote configuration: the answer nests deeper than " + std::to_string(limit) +
                                           " levels; nothing changes");
    }
    Data d;
    EXPECT_TRUE(Data::parse(atLimit, d));
    EXPECT_EQ(d.sornaadsonly, "yes");
}
