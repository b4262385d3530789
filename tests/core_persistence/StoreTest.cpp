/*
 * Tests the save storage from the bottom up: hex text, then encryption and hashing with keys from
 * the settings, then the key-value store built on both. The store is kept as a single hex record
 * in the engine preferences. Its plain entries stay readable by name, while encrypted ones are
 * filed under the hash of their name with cipher text as the value. The store is reached through
 * static calls, so tests that check loading use Restart to make the next access read the saved
 * record again.
 */
#include "Support.h"

using namespace Data;
using SaveTest::StoreTest;

namespace {

TEST(CryptoHex, ConvertsBothWaysAndRefusesBadText) {
    // Two digits make one byte: 0a is 10 and ff is 255.
    EXPECT_EQ(Crypto::ConvertFromHex("0aff"), (Crypto::Bytes{10, 255}));
    EXPECT_EQ(Crypto::ConvertToHex({0, 1, 171, 255}), "0001abff");
    EXPECT_TRUE(Crypto::ConvertFromHex("").empty());
    try {
        Crypto::ConvertFromHex("abc");
        FAIL();
    } catch (const CryptoError& e) {
        EXPECT_STREQ(e.what(), "The binary key cannot have an odd number of digits");
    }
    // All of these have an even length, so it is the characters that get them refused. "0A" is
    // among them because only lower-case digits are accepted.
    for (const char* bad : {"0A", "zz", "0 ", "g0"})
        EXPECT_THROW(Crypto::ConvertFromHex(bad), CryptoError) << bad;
}

using CryptoTest = StoreTest;

TEST_F(CryptoTest, CipherAndHashUseTheKeySettings) {
    Crypto::Bytes plain = Crypto::SerializeToBytes(std::string("secret progress"));
    auto sealed = Crypto::Encrypt(plain);
    ASSERT_TRUE(sealed);
    // The cipher works in blocks of 16 bytes, so the sealed size is a multiple of 16 whatever the
    // length of the text.
    EXPECT_EQ(sealed->size() % 16, 0u);
    EXPECT_NE(*sealed, plain);
    EXPECT_EQ(*Crypto::Decrypt(sealed), plain);
    // No input gives no output, and empty bytes decrypt to empty bytes; neither counts as an
    // error.
    EXPECT_FALSE(Crypto::Encrypt(std::nullopt));
    EXPECT_TRUE(Crypto::Decrypt(Crypto::Bytes{})->empty());
    std::string hash = Crypto::SHA256("usersave_main");
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Another key (from the environment, as a player's build may set it) gives another cipher text
    // that the first key cannot open.
    setenv("CARTS_SAVE_B_KEY", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1);
    // The changed environment takes effect on this very call, with no ResetKeys in between.
    auto other = Crypto::Encrypt(plain);
    unsetenv("CARTS_SAVE_B_KEY");
    EXPECT_NE(*other, *sealed);
    EXPECT_THROW(Crypto::Decrypt(other), CryptoError);

    // A malformed key names the setting, never its value.
    Engine::Settings::Override("save.b_key", "NOT-A-KEY-0123");
    try {
        Crypto::Encrypt(plain);
        FAIL();
    } catch (const CryptoError& e) {
        EXPECT_NE(std::string(e.what()).find("save.b_key"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("NOT-A-KEY"), std::string::npos);
    }
    Engine::Settings::ClearOverrides();
    Engine::Settings::Override("save.security_key", "abc");
    // SHA256 already succeeded above with a good key, so the keys are reset before the call that
    // has to meet the malformed one.
    Crypto::ResetKeys();
    EXPECT_THROW(Crypto::SHA256("x"), CryptoError);
}

using SavePrefsTest = StoreTest;

TEST_F(SavePrefsTest, FirstStartHasOnlyTheReservedEntries) {
    SavePrefs::Init();
    EXPECT_EQ(SavePrefs::Version(), 0);
    EXPECT_TRUE(SavePrefs::HasKey("version"));
    EXPECT_TRUE(SavePrefs::HasKey("globalversion"));
    EXPECT_FALSE(SavePrefs::HasKey("anything"));
    // The reserved entries are plain, so looking for the same name as an encrypted entry finds
    // nothing.
    EXPECT_FALSE(SavePrefs::HasKey("version", true));
    EXPECT_EQ(SavePrefs::Entries().size(), 2u);
}

TEST_F(SavePrefsTest, EncryptedEntriesHideKeysAndValues) {
    SavePrefs::SetString("usersave_main", "{\"Name\":\"Player#1234\"}", true);
    EXPECT_EQ(SavePrefs::GetString("usersave_main", "", true), "{\"Name\":\"Player#1234\"}");
    EXPECT_TRUE(SavePrefs::HasKey("usersave_main", true));
    EXPECT_FALSE(SavePrefs::HasKey("usersave_main"));
    // New entries go to the end of the list, so back() is the one just written.
    const auto& [key, value] = SavePrefs::Entries().back();
    EXPECT_EQ(key, Crypto::SHA256("usersave_main"));
    ASSERT_TRUE(std::holds_alternative<Nrbf::Bytes>(value));
    EXPECT_EQ(std::get<Nrbf::Bytes>(value).size() % 16, 0u);

    SavePrefs::SetInt("coins", 5, true);
    SavePrefs::SetFloat("speed", 1.5f, true);
    // 1 << 40 does not fit into 32 bits, so a value cut to an int on the way would show up here.
    SavePrefs::Set<std::int64_t>("big", std::int64_t{1} << 40, true);
    EXPECT_EQ(SavePrefs::GetInt("coins", 0, true), 5);
    EXPECT_EQ(SavePrefs::GetFloat("speed", 0, true), 1.5f);
    EXPECT_EQ(SavePrefs::Get<std::int64_t>("big", 0, true), std::int64_t{1} << 40);
    // The wrong type of an encrypted value is an error for the caller.
    EXPECT_THROW(SavePrefs::GetInt("usersave_main", 0, true), Nrbf::Error);
}

TEST_F(SavePrefsTest, PlainEntriesKeepTheirTypes) {
    SavePrefs::SetInt("tutorial", 3);
    SavePrefs::SetFloat("volume", 0.25f);
    SavePrefs::SetString("name", "x");
    // A stored null counts as an entry: reading "none" gives nullopt and not the default, which is
    // kept for names that are absent, such as "missing".
    SavePrefs::SetString("none", std::nullopt);
    SavePrefs::Set<std::string>("generic", "g");
    EXPECT_EQ(SavePrefs::GetInt("tutorial"), 3);
    EXPECT_EQ(SavePrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(SavePrefs::GetString("name"), "x");
    EXPECT_EQ(SavePrefs::GetString("none", "default"), std::nullopt);
    EXPECT_EQ(SavePrefs::GetString("missing", "default"), "default");
    EXPECT_EQ(SavePrefs::Get<std::string>("generic", ""), "g");
    // The generic Set stores even a plain string as serialized bytes, unlike SetString, so the two
    // kinds of entry are not interchangeable in the record.
    EXPECT_TRUE(std::holds_alternative<Nrbf::Bytes>(SavePrefs::Entries().back().second));
    // A plain entry of the wrong type raises SavePrefsError, whereas an encrypted one raises
    // Nrbf::Error.
    EXPECT_THROW(SavePrefs::GetInt("name"), SavePrefsError);
    EXPECT_THROW(SavePrefs::GetString("tutorial"), SavePrefsError);
}

TEST_F(SavePrefsTest, VersionCountsChangesNotSaves) {
    SavePrefs::Init();
    for (const char* key : {"k0", "k1", "k2", "k3"}) SavePrefs::SetInt(key, 1);
    SavePrefs::SetString("s", "v", true);
    SavePrefs::DeleteKey("k0", false);
    SavePrefs::DeleteKey("absent", false);
    SavePrefs::DeleteKey("s", true);
    SavePrefs::SetFloat("f", 1);
    SavePrefs::VersionIncr();
    // Four SetInt, one SetString, three DeleteKey, one SetFloat and one VersionIncr make 10.
    // Deleting the absent key counts too, and Save adds nothing.
    EXPECT_EQ(SavePrefs::Version(), 10);
    EXPECT_TRUE(SavePrefs::Save());
    EXPECT_EQ(SavePrefs::Version(), 10);
    EXPECT_FALSE(SavePrefs::HasKey("s", true));
}

TEST_F(SavePrefsTest, RecordSurvivesARestart) {
    SavePrefs::SetInt("tutorial", 7);
    SavePrefs::SetString("usersave_x", "text", true);
    ASSERT_TRUE(SavePrefs::Save());
    Restart();
    SavePrefs::Init();
    EXPECT_EQ(SavePrefs::GetInt("tutorial"), 7);
    EXPECT_EQ(SavePrefs::GetString("usersave_x", "", true), "text");
    // One step for each of the two Set calls; neither saving nor loading moves the counter.
    EXPECT_EQ(SavePrefs::Version(), 2);
    EXPECT_TRUE(SavePrefs::DamagedCopy().empty());

    SavePrefs::DeleteAll();
    EXPECT_FALSE(SavePrefs::HasKey("tutorial"));
    EXPECT_EQ(SavePrefs::Version(), 0);
    // DeleteAll also removes the stored record from the preferences, without waiting for a Save.
    EXPECT_FALSE(Engine::Preferences::HasKey("SavePrefsData"));
}

TEST_F(SavePrefsTest, DamagedRecordIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Dropping 10 digits from this text keeps the length even, so the "truncated" case is valid
    // hex and fails only when the record is read. The lone text is well formed too, but the store
    // needs a dictionary.
    std::string valid = Crypto::ConvertToHex(Nrbf::WriteDictionary({{"version", std::int64_t{3}}}));
    for (const Case& c :
         {Case{"odd length", "abc"}, Case{"not hex", "zz00"}, Case{"upper case", "0A0B"},
          Case{"truncated", valid.substr(0, valid.size() - 10)}, Case{"another format", "7b7d"},
          Case{"a lone text", Crypto::ConvertToHex(Nrbf::WriteValue(std::string("x")))}}) {
        SCOPED_TRACE(c.what);
        Restart();
        // Writes straight to the preferences, past SavePrefs, which is how a damaged record gets
        // in. The Restart that follows makes Init load it.
        Engine::Preferences::SetString("SavePrefsData", c.text);
        ASSERT_TRUE(Engine::Preferences::Save());
        Restart();
        // The capture must exist before Init, since the warning that names the copy is logged
        // while loading.
        Engine::LogCapture log;
        SavePrefs::Init();
        EXPECT_EQ(SavePrefs::Entries().size(), 2u);
        EXPECT_EQ(SavePrefs::Version(), 0);
        ASSERT_FALSE(SavePrefs::DamagedCopy().empty());
        EXPECT_EQ(SaveTest::ReadFile(SavePrefs::DamagedCopy()), c.text);
        EXPECT_TRUE(log.Contains(SavePrefs::DamagedCopy(), Engine::LogLevel::Warning));
        // The next save replaces the record; the copy stays.
        SavePrefs::SetInt("fresh", 1);
        EXPECT_TRUE(SavePrefs::Save());
        EXPECT_EQ(SaveTest::ReadFile(SavePrefs::DamagedCopy()), c.text);
    }
}

TEST_F(SavePrefsTest, RecordWithoutCounterStillTakesChanges) {
    Engine::Preferences::SetString("SavePrefsData",
                                   Crypto::ConvertToHex(Nrbf::WriteDictionary({{"a", std::int32_t{1}}})));
    Engine::Preferences::Save();
    Restart();
    SavePrefs::SetInt("b", 2);
    EXPECT_EQ(SavePrefs::GetInt("a"), 1);
    // The missing counter is taken as 0, so the first change makes it 1. The other reserved entry
    // is not added to a record that was loaded without it.
    EXPECT_EQ(SavePrefs::Version(), 1);
    EXPECT_FALSE(SavePrefs::HasKey("globalversion"));
}

}  // namespace
