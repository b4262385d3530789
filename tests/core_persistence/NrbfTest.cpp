/*
 * Exercises the binary record codec and its text line form in both directions. Values go through
 * the writer and back through the reader, small streams are compared byte by byte, and streams
 * assembled by hand with Stream give the reader layouts it must accept or refuse. Lines turns
 * entries into text, so an expected dictionary can be written as a plain string. Refusals have to
 * arrive as Nrbf::Error, since the checks do not accept another exception type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/persistence/Crypto.h"
#include "core/persistence/Nrbf.h"
#include "core/persistence/RecordText.h"

using namespace Data;
using Nrbf::Bytes;
using Nrbf::Entries;
using Nrbf::Value;

namespace {

const std::string kLib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kDict =
    "System.Collections.Generic.Dictionary`2[[System.String, " + kLib + "],[System.Object, " + kLib + "]]";
const std::string kComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " + kLib + "]]";
const std::string kPair =
    "System.Collections.Generic.KeyValuePair`2[[System.String, " + kLib + "],[System.Object, " + kLib + "]]";

// Writes records by hand, to build renderings our own writer never makes.
struct Stream {
    Bytes b;
    Stream& U8(int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Stream& I32(std::int32_t v) {
        // Low byte first. The value is made unsigned before the shift, so negative ids work too:
        // -4 becomes fc ff ff ff.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& Str(const std::string& s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The length goes out seven bits at a time, low bits first, with the top bit set while
        // more bytes follow. The do-while still writes one zero byte for an empty string.
        do {
            std::uint8_t x = n & 0x7f;
            n >>= 7;
            if (n) x |= 0x80;
            b.push_back(x);
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Stream& Header(int root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    Stream& String(int id, const std::string& s) { return U8(6).I32(id).Str(s); }
    Stream& Ref(int id) { return U8(9).I32(id); }
    Stream& End() { return U8(11); }
    // Root dictionary with typed members, pairs referenced as object 3, comparer as object 2.
    Stream& TypedRoot(int count) {
        U8(4).I32(1).Str(kDict).I32(4).Str("Version").Str("Comparer").Str("HashSize").Str("KeyValuePairs");
        // Member types come first (0 primitive, 3 system class), then the details they need in
        // member order: Int32 for the two numbers, a class name for the two objects.
        U8(0).U8(3).U8(0).U8(3).U8(8).Str(kComparer).U8(8).Str(kPair + "[]");
        // The values follow in the order of the names. Both references point forward, so the graph
        // is complete only once the caller has added Comparer and PairArray under these ids.
        return I32(count).Ref(2).I32(Nrbf::HashSizeFor(static_cast<std::size_t>(count))).Ref(3);
    }
    Stream& Comparer(int id = 2) { return U8(4).I32(id).Str(kComparer).I32(0); }
    // Writes just the head of the array; the caller has to append count pair records after it.
    Stream& PairArray(int count, int id = 3) {
        return U8(7).I32(id).U8(0).I32(1).I32(count).U8(3).Str(kPair);
    }
    // Defines the pair layout under this id: a text key and a value of any type. The caller
    // appends the two member records next.
    Stream& FirstPair(int id) { return U8(4).I32(id).Str(kPair).I32(2).Str("key").Str("value").U8(1).U8(2); }
    // Takes names and types from the earlier class record whose id is meta, so only the two ids
    // are written.
    Stream& NextPair(int id, int meta) { return U8(1).I32(id).I32(meta); }
};

std::string Lines(const Entries& e) {
    std::string out;
    for (auto& [k, v] : e) out += RecordText::Line(k, v) + "\n";
    return out;
}

TEST(Nrbf, WriterRoundTripsEveryValueType) {
    Entries in = {{"i", std::int32_t{-7}},
                  {"l", std::int64_t{1} << 40},
                  {"f", 0.1f},
                  {"s", std::string("tab\there \xc3\xa9")},
                  {"empty", std::string()},
                  {"b", Bytes{0, 1, 254, 255}},
                  {"b0", Bytes{}},
                  {"n", Nrbf::Null{}}};
    Entries out = Nrbf::ReadDictionary(Nrbf::WriteDictionary(in));
    // The joined lines are compared as one text, so the order of the entries has to survive as
    // well.
    EXPECT_EQ(Lines(in), Lines(out));
    for (const Value& v : {Value(std::int32_t{5}), Value(std::int64_t{-5}), Value(2.5f),
                           Value(std::string("x")), Value(Bytes{9})})
        EXPECT_EQ(Nrbf::ReadValue(Nrbf::WriteValue(v)), v) << Nrbf::TypeName(v);
    // Null is fine as a dictionary value, as above, but cannot be written as a lone value.
    EXPECT_THROW(Nrbf::WriteValue(Nrbf::Null{}), Nrbf::Error);
}

TEST(Nrbf, TextValueStreamHasTheDocumentedLayout) {
    // header (root 1, header -1, version 1.0), string record id 1 with a 7-bit length, end record
    EXPECT_EQ(Crypto::ConvertToHex(Nrbf::WriteValue(std::string("5"))),
              "0001000000ffffffff0100000000000000060100000001350b");
    std::string longText(200, 'a');
    // The length starts at offset 22: 17 header bytes, 1 for the record type and 4 for the
    // string's id.
    Bytes b = Nrbf::WriteValue(longText);
    EXPECT_EQ(b[22], 0xc8);  // 200 = 0x48 | 0x80, then 0x01
    EXPECT_EQ(b[23], 0x01);
}

TEST(Nrbf, HashSizeFollowsTheDictionaryGrowth) {
    struct Case {
        std::size_t count;
        std::int32_t size;
    };
    // The cases sit on both sides of the steps: 7 entries still fit size 7, while 8 need 17. Each
    // new size is a prime at or above twice the last, as 7 doubles to 14 and becomes 17.
    for (Case c : {Case{0, 0},
                   {1, 3},
                   {3, 3},
                   {4, 7},
                   {7, 7},
                   {8, 17},
                   {17, 17},
                   {18, 37},
                   {38, 89},
                   {90, 197},
                   {198, 431},
                   {432, 919},
                   {920, 1931},
                   {1932, 4049},
                   {4050, 8419},
                   {8419, 8419},
                   {8420, 17519}})
        EXPECT_EQ(Nrbf::HashSizeFor(c.count), c.size) << c.count;
}

TEST(Nrbf, EmptyDictionaryHasOnlyThreeMembers) {
    Bytes b = Nrbf::WriteDictionary({});
    std::string s(b.begin(), b.end());
    // Without entries the writer leaves the pairs member out altogether, and the reader must take
    // its absence as an empty dictionary.
    EXPECT_EQ(s.find("KeyValuePairs"), std::string::npos);
    EXPECT_TRUE(Nrbf::ReadDictionary(b).empty());
}

TEST(Nrbf, ReaderAcceptsOtherValidRenderings) {
    // Shared strings, ClassWithId, library records, null values, inline and later byte arrays,
    // untyped class records and object arrays: all valid renderings of the same kind of graph.
    Stream s;
    s.Header().TypedRoot(5).Comparer().PairArray(5);
    // This pair carries the full class layout; the four after it point back to it through -4.
    s.FirstPair(-4).String(5, "a").String(6, "shared");
    s.NextPair(-7, -4).String(8, "b").Ref(6);   // a text referenced again
    s.NextPair(-9, -4).String(10, "n").U8(10);  // null
    s.NextPair(-11, -4).String(12, "inline").U8(15).I32(13).I32(2).U8(2).U8(1).U8(2);  // inline byte array
    // It stands between two array elements, so the reader must not count it as one of the five
    // pairs.
    s.U8(12).I32(20).Str("SomeLibrary, Version=1.0");  // a library record in between
    s.NextPair(-14, -4).Ref(6).Ref(15);                // shared key text, later bytes
    // The fifth pair has closed the array, so this is a top-level record again. It supplies object
    // 15, which that pair referred to in advance.
    s.U8(15).I32(15).I32(1).U8(2).U8(0xab).End();
    // "shared" as a key and a value is legal; our dictionary has unique keys, so this one is fine.
    Entries e = Nrbf::ReadDictionary(s.b);
    EXPECT_EQ(Lines(e),
              "a\tSystem.String\tshared\nb\tSystem.String\tshared\nn\tnull\t\ninline\tSystem.Byte[]\t0102\n"
              "shared\tSystem.Byte[]\tab\n");

    // Untyped class records, an object array of pairs, objects defined before they are referenced
    // are all accepted too.
    Stream u;
    u.Header(1);
    u.U8(2).I32(1).Str(kDict).I32(4).Str("Version").Str("Comparer").Str("HashSize").Str("KeyValuePairs");
    // With no declared member types, each number brings its own: record 8, type 8 for Int32, then
    // the value. This gives Version 1 and HashSize 3.
    u.U8(8).U8(8).I32(1).Ref(2).U8(8).U8(8).I32(3).Ref(3);
    u.U8(2).I32(2).Str(kComparer).I32(0);
    u.U8(16).I32(3).I32(1);
    u.U8(2).I32(-4).Str(kPair).I32(2).Str("key").Str("value").String(5, "k").U8(8).U8(9);
    // An Int64 in eight bytes, low byte first: 0x2a is 42.
    for (int i = 0; i < 8; ++i) u.U8(i == 0 ? 0x2a : 0);
    u.End();
    EXPECT_EQ(Lines(Nrbf::ReadDictionary(u.b)), "k\tSystem.Int64\t42\n");
}

TEST(Nrbf, BadStreamsAreRefusedWithAReason) {
    Bytes good =
        Nrbf::WriteDictionary({{"k", std::string("value")}, {"b", Bytes{1, 2, 3}}, {"i", std::int32_t{3}}});
    // Every truncation fails cleanly.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(Nrbf::ReadDictionary(std::span(good.data(), n)), Nrbf::Error) << n;

    // Builds streams that announce far more elements than they hold: 0 is the pair array, 1 a byte
    // array, 2 an Int64 array. In the last, 0x10000000 elements of 8 bytes make 2^31 bytes, one
    // more than a signed 32-bit size can hold.
    auto huge = [](int which) {
        Stream s;
        s.Header().TypedRoot(1).Comparer();
        if (which == 0)
            s.PairArray(0x7fffffff);
        else
            s.PairArray(1).FirstPair(-4).String(5, "k").Ref(6);
        if (which == 1) s.U8(15).I32(6).I32(0x7ffffff0).U8(2);
        if (which == 2) s.U8(15).I32(6).I32(0x10000000).U8(9);
        return s.End().b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::string json = "{\"values\":[1.0]}";
    // The second key is a reference to string 5, so "k" occurs twice although its text is stored
    // once.
    Stream dup;
    dup.Header()
        .TypedRoot(2)
        .Comparer()
        .PairArray(2)
        .FirstPair(-4)
        .String(5, "k")
        .U8(10)
        .NextPair(-6, -4)
        .Ref(5)
        .U8(10)
        .End();
    // The value is well formed, eight bytes of Double, but that is not a type the dictionary
    // supports.
    Stream dbl;
    dbl.Header().TypedRoot(1).Comparer().PairArray(1).FirstPair(-4).String(5, "k").U8(8).U8(6);
    for (int i = 0; i < 8; ++i) dbl.U8(0);
    dbl.End();
    // The root refers to object 3, which never arrives. That differs from an empty dictionary,
    // where the member itself is absent.
    Stream missing;
    missing.Header().TypedRoot(1).Comparer().End();
    Stream notDict;
    notDict.Header().String(1, "text").End();
    Stream trailing;
    trailing.b = good;
    trailing.U8(0);
    Stream deep;
    deep.Header();
    // The single element of each array is the next array, 5000 levels down, which would strain a
    // reader that recurses without a limit.
    for (int i = 0; i < 5000; ++i) deep.U8(16).I32(i + 1).I32(1);
    for (Case c : {Case{"another format", Bytes(json.begin(), json.end())}, Case{"huge pair array", huge(0)},
                   Case{"huge byte array", huge(1)}, Case{"huge int64 array", huge(2)},
                   Case{"duplicate key", dup.b}, Case{"double value", dbl.b},
                   Case{"missing pairs object", missing.b}, Case{"root is a text", notDict.b},
                   Case{"data after the end", trailing.b}, Case{"deep nesting", deep.b}}) {
        // The message is checked along with the type, because a refusal must say why; EXPECT_THROW
        // would see only the type.
        try {
            Nrbf::ReadDictionary(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const Nrbf::Error& e) {
            EXPECT_STRNE(e.what(), "") << c.what;
        }
    }
}

TEST(RecordText, LinesEscapeAndParseBack) {
    Entries in = {{"k\t1", std::string("a\\b\tc\rd\ne")},
                  {"f", 1.0e-7f},
                  {"nan", std::nanf("")},
                  {"b", Bytes{0xde, 0xad}}};
    std::string lines = Lines(in);
    EXPECT_NE(lines.find("k\\t1\tSystem.String\ta\\\\b\\tc\\rd\\ne\n"), std::string::npos);
    EXPECT_NE(lines.find("f\tSystem.Single\t1e-07\n"), std::string::npos);
    EXPECT_NE(lines.find("nan\tSystem.Single\tNaN\n"), std::string::npos);
    std::string hex = RecordText::Encode(lines);
    // The entries went in as k, f, nan, b and come back sorted by key.
    EXPECT_EQ(RecordText::Decode(hex),
              "b\tSystem.Byte[]\tdead\nf\tSystem.Single\t1e-07\nk\\t1\tSystem."
              "String\ta\\\\b\\tc\\rd\\ne\nnan\tSystem.Single\tNaN\n");
    // A lone value has no key, so its line starts with the tab.
    EXPECT_EQ(RecordText::Decode(Crypto::ConvertToHex(Nrbf::WriteValue(std::int32_t{12}))),
              "\tSystem.Int32\t12\n");
    // In order: not a number, an unsupported type, a missing field, an odd count of hex digits, a
    // backslash that escapes nothing, a number beyond Int32, and a key used twice.
    for (const char* bad :
         {"k\tSystem.Int32\tx", "k\tSystem.Double\t1", "only\ttwo", "k\tSystem.Byte[]\tabc",
          "k\tSystem.String\tend\\", "k\tSystem.Int32\t99999999999", "a\tnull\t\na\tnull\t"})
        EXPECT_THROW(RecordText::Encode(bad), Nrbf::Error) << bad;
}

}  // namespace
