/*
 * Feeds JSON values, files and paths to ReadFields, ComponentRegistry and Resources, and checks
 * both the result and the text that reaches the log. ReadFields reports a bad value as a warning
 * and goes on with the rest, while Resources logs an error and returns nothing for a file it
 * cannot give. A LogCapture is created before the calls it watches. The registry, the content path
 * and the cache are reached through static calls, so a change made by one step is seen by the
 * next.
 */
#include <fstream>
#include <functional>

#include "Fixture.h"

using namespace Engine;

namespace Tests {
namespace {

using FieldReaderTest = ResourcesTest;

// A field value as a data asset would give it, what the reader makes of it, and the warning (if any).
struct Case {
    // Has to be well-formed JSON, as nlohmann::json::parse throws otherwise; the problems under
    // test are in the values, not the syntax.
    const char* fields;
    // Runs on a Probe that was fresh before the read, so a refused value shows up as the default,
    // for example speed still 1.
    std::function<bool(const Probe&)> check;
    // Matched as a part of the one warning logged, so a row may leave out the beginning or the
    // tail of the message.
    const char* warning;  // nullptr: none
};

TEST_F(FieldReaderTest, ValuesAndTheirProblems) {
    // An integer field takes a number with no fraction, so 2.0 reads as 2 while 2.5 is refused.
    // The range is that of int: -2147483648 just fits, 3000000000 is above 2147483647. Float
    // fields refuse what a float cannot hold, such as 1e39 against a maximum near 3.4e38. Enum
    // names must match in case, but a number is taken even where the listed names do not cover it,
    // as 7 for Kind::Huge. A colour without an alpha part gets alpha 1.
    const std::vector<Case> cases = {
        {R"({"count": 2.0})", [](const Probe& p) { return p.count == 2; }, nullptr},
        {R"({"count": 2.5})", [](const Probe& p) { return p.count == 0; },
         "field 'count': expected an integer, got 2.5"},
        {R"({"count": 3000000000})", [](const Probe& p) { return p.count == 0; },
         "field 'count': number 3000000000 is out of range"},
        {R"({"count": -2147483648})", [](const Probe& p) { return p.count == -2147483648; }, nullptr},
        {R"({"count": 1e30})", [](const Probe& p) { return p.count == 0; },
         "field 'count': expected an integer"},
        {R"({"speed": 3})", [](const Probe& p) { return p.speed == 3.0f; }, nullptr},
        {R"({"speed": 1e300})", [](const Probe& p) { return p.speed == 1.0f; },
         "field 'speed': number 1e+300 is out of range"},
        {R"({"offset": [0, 1e39, 0]})", [](const Probe& p) { return p.offset == Vector3(0); },
         "field 'offset': number 1e+39 is out of range"},
        {R"({"speed": "fast"})", [](const Probe& p) { return p.speed == 1.0f; },
         "field 'speed': expected a number, got \"fast\""},
        {R"({"flag": 1})", [](const Probe& p) { return !p.flag; },
         "field 'flag': expected true or false, got 1"},
        {R"({"label": 5})", [](const Probe& p) { return p.label == "default"; },
         "field 'label': expected a text, got 5"},
        {R"({"kind": "Big"})", [](const Probe& p) { return p.kind == Kind::Big; }, nullptr},
        {R"({"kind": 7})", [](const Probe& p) { return p.kind == Kind::Huge; }, nullptr},
        {R"({"kind": "big"})", [](const Probe& p) { return p.kind == Kind::Small; },
         "field 'kind': unknown name \"big\" (expected one of Small, Big)"},
        {R"({"kind": true})", [](const Probe& p) { return p.kind == Kind::Small; },
         "field 'kind': expected a name or a number, got true"},
        {R"({"offset": {"x": 1, "z": 2}})", [](const Probe& p) { return p.offset == Vector3(1, 0, 2); },
         nullptr},
        {R"({"offset": [1, 2]})", [](const Probe& p) { return p.offset == Vector3(0); },
         "field 'offset': expected 3 numbers [x, y, z], got a list"},
        {R"({"offset": {"w": 1}})", [](const Probe& p) { return p.offset == Vector3(0); },
         "field 'offset': expected 3 numbers"},
        {R"({"turn": [0, 0, 0, 1]})", [](const Probe& p) { return p.turn == Quaternion(1, 0, 0, 0); },
         nullptr},
        {R"({"turn": {"y": 90}})",
         [](const Probe& p) {
             // A quaternion and its negative are the same rotation, so the absolute dot product is
             // compared; above 0.9999 the two turns lie within about 1.6 degrees. The angles left
             // out count as 0. The list form in the row before gives x, y, z, w, while the
             // constructor takes w first.
             return std::abs(glm::dot(p.turn, QuaternionFromEuler({0, 90, 0}))) > 0.9999f;
         },
         nullptr},
        {R"({"tint": "#00FF00"})", [](const Probe& p) { return p.tint == Vector4(0, 1, 0, 1); }, nullptr},
        {R"({"tint": "00000000"})", [](const Probe& p) { return p.tint == Vector4(0, 0, 0, 0); }, nullptr},
        {R"({"tint": [0.5, 0.5, 0.5]})",
         [](const Probe& p) { return p.tint == Vector4(0.5f, 0.5f, 0.5f, 1); }, nullptr},
        {R"({"tint": "#12345"})", [](const Probe& p) { return p.tint == Vector4(1); },
         "field 'tint': expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#12345\""},
        {R"({"tint": "#GG0000"})", [](const Probe& p) { return p.tint == Vector4(1); },
         "field 'tint': expected a colour"},
        {R"({"list": [1, "x", 3]})",
         [](const Probe& p) {
             // The bad element still takes its place as 0, so the 3 after it keeps index 2, and
             // the warning names the element as list[1].
             return p.list == std::vector<int>{1, 0, 3};
         },
         "field 'list[1]': expected an integer, got \"x\""},
        {R"({"list": 4})", [](const Probe& p) { return p.list.empty(); },
         "field 'list': expected a list, got 4"},
        {R"({"range": {"min": 1, "max": 4}})",
         [](const Probe& p) { return p.range.min == 1 && p.range.max == 4; }, nullptr},
        {R"({"range": [1]})", [](const Probe& p) { return p.range.min == 0; },
         "field 'range': expected [min, max]"},
        {R"({"nested": {"cost": 1, "tags": "a"}})",
         [](const Probe& p) { return p.nested.cost == 1 && p.nested.tags.empty(); },
         "field 'nested.tags': expected a list, got \"a\""},
        {R"({"nested": {"price": 1}})", [](const Probe& p) { return p.nested.cost == 0; },
         "unknown field 'nested.price'"},
        {R"({"nested": []})", [](const Probe& p) { return p.nested.cost == 0; },
         "field 'nested': expected an object {..}, got a list"},
        {R"({"asset": "prefabs/Crate"})", [](const Probe& p) { return p.asset.path == "prefabs/Crate"; },
         nullptr},
        {R"({"asset": "/etc/passwd"})", [](const Probe& p) { return p.asset.empty(); },
         "must be relative to the content folder"},
        {R"({"asset": "a/../../b"})", [](const Probe& p) { return p.asset.empty(); },
         "leaves the content folder"},
        {R"({"asset": "C:\\x"})", [](const Probe& p) { return p.asset.empty(); }, "may not contain"},
        {R"({"other": {"ref": "x"}})", [](const Probe& p) { return !p.other; },
         "field 'other': references are only resolved in scenes and prefabs"},
        {R"({"other": 3})", [](const Probe& p) { return !p.other; }, "field 'other': expected a reference"},
        {R"({"other": null, "target": null})", [](const Probe& p) { return !p.other && !p.target; }, nullptr},
        {R"({"prices": {"milk": 2, "bread": "x"}})",
         [](const Probe& p) {
             // As in the list, the key of a bad value stays with 0 and its neighbour is still
             // read.
             return p.prices == std::map<std::string, int>{{"bread", 0}, {"milk", 2}};
         },
         "field 'prices.bread': expected an integer"},
        {R"({"prices": [1]})", [](const Probe& p) { return p.prices.empty(); },
         "field 'prices': expected an object"},
        {R"({"limit": 2.5})", [](const Probe& p) { return p.limit == 2.5f; }, nullptr},
        {R"({"limit": null})", [](const Probe& p) { return !p.limit; }, nullptr},
        {R"({"limit": "no"})", [](const Probe& p) { return !p.limit; }, "field 'limit': expected a number"},
        {R"({"Count": 1})", [](const Probe& p) { return p.count == 0; }, "test: unknown field 'Count'"},
        {R"([1])", [](const Probe& p) { return p.count == 0; },
         "test: expected the fields as an object {..}, got a list"},
    };
    for (const Case& c : cases) {
        Probe p;
        LogCapture log;
        ReadFields(nlohmann::json::parse(c.fields), p, "test");
        EXPECT_TRUE(c.check(p)) << c.fields;
        auto warnings = log.Texts(LogLevel::Warning);
        if (c.warning) {
            // Guards warnings[0] below. It also ends the whole test, so rows after a failing one
            // do not run.
            ASSERT_EQ(warnings.size(), 1u) << c.fields << "\n" << Dump(log);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << c.fields << "\n" << warnings[0];
            // With start 0, rfind can match only at the first character, which makes this a prefix
            // check for the name given to ReadFields as its third argument.
            EXPECT_EQ(warnings[0].rfind("test", 0), 0u) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << c.fields << "\n" << Dump(log);
        }
    }
}

struct RawAsset {
    std::string name;
    int special = 0;
    // ReadFields calls this with a reader over the JSON object. For special the raw JSON value is
    // fetched and parsed as a number only when it is a string; if it is absent or of another kind,
    // special keeps its 0.
    void Serialize(FieldReader& f) {
        f("name", name);
        // A field with a format of its own.
        if (const nlohmann::json* raw = f.Raw("special"); raw && raw->is_string())
            special = std::stoi(raw->get<std::string>());
    }
};

TEST_F(FieldReaderTest, RawFieldsCountAsRead) {
    RawAsset a;
    LogCapture log;
    ReadFields(nlohmann::json::parse(R"({"name": "n", "special": "12"})"), a, "asset");
    EXPECT_EQ(a.name, "n");
    EXPECT_EQ(a.special, 12);
    // A field that is not asked for is warned about as unknown, so silence here shows that
    // fetching special through Raw marks it as read.
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << Dump(log);
}

TEST_F(FieldReaderTest, RegistryKnowsTypesByName) {
    EXPECT_TRUE(ComponentRegistry::IsRegistered("Probe"));
    EXPECT_FALSE(ComponentRegistry::IsRegistered("Nope"));
    GameObject* go = GameObject::Create("Holder");
    Component* c = ComponentRegistry::AddTo(*go, "Tag");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<Tag*>(c), nullptr);
    EXPECT_EQ(ComponentRegistry::Find(*c), ComponentRegistry::Find("Tag"));
    EXPECT_EQ(ComponentRegistry::AddTo(*go, "Nope"), nullptr);

    // Another name for a type; a clash replaces with a warning.
    ComponentRegistry::Register<Tag>("Label");
    // Entries hang on the name, not the type: Tag can now be found as both Tag and Label.
    EXPECT_EQ(ComponentRegistry::Find("Label")->type, std::type_index(typeid(Tag)));
    LogCapture log;
    ComponentRegistry::Register<Probe>("Label");
    EXPECT_TRUE(log.Contains("the type name 'Label' was registered for another type", LogLevel::Warning));
    EXPECT_EQ(ComponentRegistry::Find("Label")->type, std::type_index(typeid(Probe)));
    // Removes the extra name from the shared registry. Probe stays registered under its own name
    // although Label pointed to it too.
    ComponentRegistry::Unregister("Label");
    EXPECT_FALSE(ComponentRegistry::IsRegistered("Label"));
    EXPECT_TRUE(ComponentRegistry::IsRegistered("Probe"));
}

// ---- Resources ----

using ResourcesFilesTest = ResourcesTest;

TEST_F(ResourcesFilesTest, DataAssetsTextsAndFolders) {
    LogCapture log;
    // LoadJson takes the path without .json and adds it, whereas LoadText below needs the full
    // file name, .tsv included.
    auto a = Resources::LoadJson("data/a");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["value"], 1);
    EXPECT_TRUE(Resources::Exists("data/a"));
    EXPECT_TRUE(Resources::Exists("tables/prices.tsv"));
    EXPECT_FALSE(Resources::Exists("data/zzz"));
    EXPECT_FALSE(Resources::Exists("../engine_resources/content/data/a"));

    auto text = Resources::LoadText("tables/prices.tsv");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "key\tvalue\nmilk\t2\n");

    // The broken third file costs one error and is left out, while the two good ones come back in
    // name order as pairs of path without extension and parsed value.
    auto all = Resources::LoadAllJson("data");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, "data/a");
    EXPECT_EQ(all[1].first, "data/b");
    EXPECT_EQ(all[1].second["value"], 2);
    EXPECT_EQ(log.Count("data/c_broken.json: malformed JSON at line 2, column 1", LogLevel::Error), 1u)
        << Dump(log);
    EXPECT_TRUE(Resources::LoadAllJson("nowhere").empty());
    EXPECT_TRUE(log.Contains("Resources: cannot list 'nowhere': the folder does not exist", LogLevel::Error));
}

TEST_F(ResourcesFilesTest, MissingMalformedAndRefusedPaths) {
    struct Bad {
        std::string path;
        std::string error;
    };
    // The row with the path data fails as a missing data.json because the extension is added to
    // it. The last four rows are refused for the path itself: a climb out of the content folder,
    // an absolute path, a backslash and an empty path.
    const std::vector<Bad> cases = {
        {"data/nope", "Resources: cannot load 'data/nope.json': the file does not exist in "},
        {"data/c_broken", "data/c_broken.json: malformed JSON at line 2, column 1: syntax error"},
        {"data", "Resources: cannot load 'data.json': the file does not exist"},
        {"../content/data/a",
         "Resources: refusing '../content/data/a': asset path \"../content/data/a\" leaves the content "
         "folder"},
        {"/etc/passwd", "Resources: refusing '/etc/passwd'"},
        {"data\\a", "Resources: refusing 'data\\a'"},
        {"", "Resources: refusing '': the path is empty"},
    };
    for (const Bad& b : cases) {
        LogCapture log;
        EXPECT_FALSE(Resources::LoadJson(b.path)) << b.path;
        EXPECT_TRUE(log.Contains(b.error, LogLevel::Error)) << b.path << "\n" << Dump(log);
    }
    LogCapture log;
    EXPECT_FALSE(Resources::LoadText("tables/none.tsv"));
    EXPECT_TRUE(
        log.Contains("Resources: cannot load 'tables/none.tsv': the file does not exist", LogLevel::Error));
    EXPECT_FALSE(Resources::LoadText("../../CMakeLists.txt"));
    EXPECT_TRUE(log.Contains("Resources: refusing '../../CMakeLists.txt'", LogLevel::Error));
}

TEST_F(ResourcesFilesTest, ParseErrorsGiveLineAndColumn) {
    // Columns count from 1 and point at what broke the parse: in the first row the 1 is the sixth
    // character. They count characters, not bytes: in the last row the Cyrillic letter takes two
    // bytes, yet x is at column 7, not 8. The invalid byte 0xFF appears as ? in the message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"a\" 1}", "t: malformed JSON at line 1, column 6: syntax error"},
        {"{\n  \"a\": [1,\n  2,,\n]}", "t: malformed JSON at line 3, column 5"},
        {"", "t: malformed JSON at line 1, column 1"},
        {"{\"a\": 1} x", "t: malformed JSON at line 1, column 10"},
        {"\"\xff\"",
         "t: malformed JSON at line 1, column 2: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte; last read: '\"?'"},
        {"[\"\xd0\xbc\", x]",
         "t: malformed JSON at line 1, column 7: syntax error while parsing value - invalid "
         "literal; last read: '\"\xd0\xbc\", x'"},
    };
    for (auto& [text, error] : cases) {
        LogCapture log;
        EXPECT_FALSE(Resources::ParseJson(text, "t")) << text;
        EXPECT_TRUE(log.Contains(error, LogLevel::Error)) << text << "\n" << Dump(log);
    }
    EXPECT_TRUE(Resources::ParseJson("[1]", "t"));
}

TEST_F(ResourcesFilesTest, CacheHoldsUntilReload) {
    Application::SetContentPath(temp_.string());
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next load.
    auto write = [&](const char* text) { std::ofstream(temp_ / "x.json") << text; };
    write(R"({"v": 1})");
    EXPECT_EQ((*Resources::LoadJson("x"))["v"], 1);
    write(R"({"v": 2})");
    // Still 1: the value comes from the cache though the file now says 2. LoadJsonUncached goes to
    // the file, and Reload makes LoadJson read it anew.
    EXPECT_EQ((*Resources::LoadJson("x"))["v"], 1);
    EXPECT_EQ((*Resources::LoadJsonUncached("x"))["v"], 2);
    Resources::Reload();
    EXPECT_EQ((*Resources::LoadJson("x"))["v"], 2);
    // A failure is not remembered: the file can turn up later.
    EXPECT_FALSE(Resources::LoadJson("y"));
    std::ofstream(temp_ / "y.json") << "[]";
    // No Reload is needed in between. The empty list is a successful result, so this checks that
    // something was loaded, not what it holds.
    EXPECT_TRUE(Resources::LoadJson("y"));
}

}  // namespace
}  // namespace Tests
