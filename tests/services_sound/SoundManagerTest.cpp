/*
 * Checks SoundManager from its first creation to the shipped sound files. Sounds are looked up by
 * name in SoundList and played on a pool of AudioSources; a source is active while in use and is
 * switched off again after its clip. Volumes and vibration are kept in the preferences, which
 * Restart closes and reopens to imitate another run of the game. Time passes only through Frames,
 * so the return of a source can be placed exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Device.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/tween/Tween.h"
#include "make_sounds.h"
#include "services/sound/SoundManager.h"

using namespace Engine;
using Kelvara::SoundList;
using Kelvara::SoundManager;
using Kelvara::SoundName;
namespace fs = std::filesystem;

namespace {

// A power of two, so frame times add up without rounding: 8 frames are exactly one second.
constexpr double Step = 0.125;

// Process-wide state such as the manager, the clip cache and the sound list is cleared before and
// after each test, and the preferences live in a folder named after the process id, so parallel
// processes don't share it.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sound_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        Application::SetContentPath("");
        Preferences::Close();
        Preferences::Open();
        Reset();
    }
    void TearDown() override {
        Reset();
        Preferences::Close();
        fs::remove_all(dir_);
    }
    // Resetting the loop removes the scene objects, the manager among them, so the next Instance()
    // builds a new one. The sound list, clip cache and resources go too, because one test points
    // them at a different content folder.
    static void Reset() {
        Loop::ResetAll();
        Tween::KillAll();
        Tween::ManualUpdate(0, 0);
        AudioSystem::Close();
        SoundList::Reset();
        AudioClip::ClearCache();
        Resources::Reload();
    }
    static void Frames(int n) { HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(n)); }
    // A new run of the game: the scene objects are gone and the preferences come back from disk.
    static SoundManager* Restart() {
        // Pointers to the old manager and its sources are dead after this line. Callers must go on
        // with the returned one.
        Loop::ResetAll();
        Preferences::Close();
        Preferences::Open();
        return SoundManager::Instance();
    }

    fs::path dir_;
};

TEST_F(SoundManagerTest, FreshInstallHasFullVolumesNoVibrationAndTwentyIdleSources) {
    LogCapture log;
    SoundManager* sm = SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(log.Contains("SoundManager instanced from scratch."));
    EXPECT_EQ(sm->gameObject()->name, "SoundManager");
    EXPECT_FLOAT_EQ(sm->SoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sm->MusicVolume(), 1.0f);
    EXPECT_FALSE(sm->Vibration());

    ASSERT_EQ(sm->Sources.Count(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        // Idle means that the source's object is inactive. The number in the name is the index in
        // the pool, which also holds for sources added later.
        AudioSource* s = sm->Sources.items[i];
        EXPECT_EQ(s->gameObject()->name, "AudioSource" + std::to_string(i));
        EXPECT_FALSE(s->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(s->minDistance, 10.0f);
        EXPECT_FLOAT_EQ(s->maxDistance, 1000.0f);
    }
    // The music source is separate from the 20 in the pool, so effects can't take it.
    ASSERT_NE(sm->MusicSource, nullptr);
    EXPECT_EQ(sm->MusicSource->gameObject()->name, "MusicSource");
    EXPECT_TRUE(sm->MusicSource->loop);
    EXPECT_FALSE(sm->MusicSource->isPlaying());
    EXPECT_EQ(SoundManager::Instance(), sm);
}

TEST_F(SoundManagerTest, SettingsAreStoredAndComeBackOnTheNextRun) {
    SoundManager* sm = SoundManager::Instance();
    sm->SetSoundVolume(0.3f);
    sm->SetMusicVolume(0.6f);
    sm->SetVibration(true);
    // -1 is never a valid setting, so a key that was not written fails the check instead of
    // passing as a default.
    EXPECT_FLOAT_EQ(Preferences::GetFloat("soundLevel", -1), 0.3f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("musicLevel", -1), 0.6f);
    EXPECT_EQ(Preferences::GetInt("vibration", -1), 1);
    for (AudioSource* s : sm->Sources.items) EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.6f);

    sm = Restart();
    EXPECT_FLOAT_EQ(sm->SoundVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sm->MusicVolume(), 0.6f);
    EXPECT_TRUE(sm->Vibration());
    for (AudioSource* s : sm->Sources.items) EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.6f);

    // Switching off must store a 0, not merely remove the key; the -1 default below would show the
    // difference.
    sm->SetVibration(false);
    sm = Restart();
    EXPECT_FALSE(sm->Vibration());
    EXPECT_EQ(Preferences::GetInt("vibration", -1), 0);
}

TEST_F(SoundManagerTest, StoredValuesAreReadAsTheyShouldBe) {
    struct Case {
        int vibration;
        bool on;
        float soundLevel;
        float expectedSound;
    };
    // Only a stored 1 switches vibration on; 2 and -1 count as off. Levels are clamped to 0..1, so
    // 7 becomes 1 and -3 becomes 0.
    const Case cases[] = {
        {0, false, 0.0f, 0.0f}, {1, true, 0.5f, 0.5f}, {2, false, 7.0f, 1.0f}, {-1, false, -3.0f, 0.0f}};
    for (const auto& c : cases) {
        // The previous round's manager goes first, then the raw values are written and saved, so
        // that the manager made by Restart finds them on disk.
        Loop::ResetAll();
        Preferences::SetInt("vibration", c.vibration);
        Preferences::SetFloat("soundLevel", c.soundLevel);
        ASSERT_TRUE(Preferences::Save());
        SoundManager* sm = Restart();
        EXPECT_EQ(sm->Vibration(), c.on) << "stored vibration " << c.vibration;
        EXPECT_FLOAT_EQ(sm->SoundVolume(), c.expectedSound) << "stored level " << c.soundLevel;

        // The count runs on over the whole process, so only the difference belongs to this round.
        const auto before = Device::VibrationCount();
        sm->Vibrate();
        EXPECT_EQ(Device::VibrationCount() - before, c.on ? 1u : 0u);
    }
}

// The object is switched off before the component is added, since adding it to an active object
// would wake it. Without a pool the setter leaves both the flag and the stored key untouched.
TEST_F(SoundManagerTest, VibrationSetterWaitsForThePool) {
    GameObject* go = GameObject::Create("Loose");
    go->SetActive(false);  // not awake: no pool yet
    auto* loose = go->AddComponent<SoundManager>();
    loose->SetVibration(true);
    EXPECT_FALSE(loose->Vibration());
    EXPECT_FALSE(Preferences::HasKey("vibration"));
}

TEST_F(SoundManagerTest, EffectsPlayOnIdleSourcesAndGoBackToThePoolInRealTime) {
    SoundManager* sm = SoundManager::Instance();
    AudioSource* s = sm->Play("ButtonClick");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->gameObject()->activeSelf());
    EXPECT_TRUE(s->isPlaying());
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name, "ButtonClick");
    // Without a position a sound is flat, with blend 0; with one it is fully spatial, with blend
    // 1, and its source is moved there.
    EXPECT_FLOAT_EQ(s->spatialBlend, 0.0f);
    EXPECT_FALSE(s->loop);

    AudioSource* placed = sm->Play(SoundName("Coins"), Vector3{1, 2, 3});
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, s);
    EXPECT_FLOAT_EQ(placed->spatialBlend, 1.0f);
    EXPECT_EQ(placed->gameObject()->transform().position(), (Vector3{1, 2, 3}));

    AudioSource* looping = sm->Play("Error", true);
    ASSERT_NE(looping, nullptr);

    // A paused game (time scale 0) still returns its sources: length + 0.1 s of real time.
    Time::SetTimeScale(0);
    const double coins = placed->clip->length() + 0.1;
    // Rounds up to whole frames and adds one. A clip of 0.3 s would need 0.4 s: 3.2 frames,
    // rounded to 4, plus 1 makes 5, or 0.625 s.
    Frames(static_cast<int>(std::ceil(coins / Step)) + 1);
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_FALSE(placed->gameObject()->activeSelf());
    // A looping sound has no end, so its source is never returned by the timer and still belongs
    // to the pool's 20.
    EXPECT_TRUE(looping->gameObject()->activeSelf());
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_EQ(sm->Sources.Count(), 20u);

    EXPECT_EQ(sm->PlayClick()->clip->name, "ButtonClick");
}

TEST_F(SoundManagerTest, TwentyFiveEffectsInOneFrameGrowThePoolToTwentyFive) {
    SoundManager* sm = SoundManager::Instance();
    sm->SetSoundVolume(0.4f);
    std::set<AudioSource*> used;
    for (int i = 0; i < 25; ++i) {
        AudioSource* s = sm->Play("ShopBuy");
        ASSERT_NE(s, nullptr);
        // No frame runs between the plays, so the sources stay in use. The first 20 plays empty
        // the pool and the other 5 must each add a source.
        EXPECT_TRUE(used.insert(s).second) << "source reused while active at play " << i;
    }
    EXPECT_EQ(sm->Sources.Count(), 25u);
    // The added sources must match the first ones: next number in the name, the current volume of
    // 0.4 instead of the default, and the same distances.
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(sm->Sources.items[i]->gameObject()->name, "AudioSource" + std::to_string(i));
        EXPECT_FLOAT_EQ(sm->Sources.items[i]->volume, 0.4f);
        EXPECT_FLOAT_EQ(sm->Sources.items[i]->minDistance, 10.0f);
    }
    // Once they are done the pool is reused, never shrunk.
    Frames(10);
    // The 10 frames above are 1.25 s, enough for the earlier effects to finish, so these 25 plays
    // find idle sources.
    for (int i = 0; i < 25; ++i) sm->Play("ButtonClick");
    EXPECT_EQ(sm->Sources.Count(), 25u);
}

TEST_F(SoundManagerTest, AReusedSourceIsNotCutShortByItsEarlierPlay) {
    SoundManager* sm = SoundManager::Instance();
    AudioSource* first = sm->Play("ButtonClick");
    // Occupies the other 19 sources, so that `first` is the only idle one when the next sound is
    // played.
    for (int i = 0; i < 19; ++i) sm->Play("Music");
    first->gameObject()->SetActive(false);  // returned early by someone else
    AudioSource* again = sm->Play("Music");
    ASSERT_EQ(again, first);
    // 4 frames are 0.5 s. The return timer started by the click runs out in that time and must not
    // switch off the source, which now plays something else.
    Frames(4);  // past the click's own return time
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_TRUE(again->isPlaying());
}

TEST_F(SoundManagerTest, UnknownNamesWarnAndPlayNothing) {
    SoundManager* sm = SoundManager::Instance();
    LogCapture log;
    EXPECT_EQ(sm->Play("NoSuchSound"), nullptr);
    EXPECT_EQ(sm->Play("NoSuchSound", Vector3{0, 0, 0}), nullptr);
    EXPECT_EQ(sm->Play(std::vector<SoundName>{"NoSuchSound"}), nullptr);
    // One warning from each of the three forms of Play: by name, by name at a place, and by list.
    EXPECT_EQ(log.Count("Sound NoSuchSound doesn't exist", LogLevel::Warning), 3u);
    sm->PlayMusic("NoSuchMusic");
    EXPECT_TRUE(log.Contains("Sound NoSuchMusic doesn't exist", LogLevel::Warning));
    EXPECT_FALSE(sm->MusicSource->isPlaying());
    // A null clip is refused as well, so the result of a failed lookup can be passed on directly.
    EXPECT_EQ(sm->Play(std::shared_ptr<AudioClip>()), nullptr);
    for (AudioSource* s : sm->Sources.items) EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(SoundList::GetSound("NoSuchSound"), nullptr);
}

TEST_F(SoundManagerTest, ArraysPlayNothingTheirOnlyElementOrOneAtRandom) {
    SoundManager* sm = SoundManager::Instance();
    EXPECT_EQ(sm->Play(std::vector<SoundName>{}), nullptr);
    EXPECT_EQ(sm->Play(std::vector<std::shared_ptr<AudioClip>>{}, Vector3{1, 0, 0}), nullptr);
    EXPECT_EQ(sm->Play(std::vector<SoundName>{"Coins"})->clip->name, "Coins");

    // The fixed seed makes the draws repeatable, so whether all the names turn up doesn't change
    // from run to run.
    Random::Seed(7);
    std::set<std::string> seen;
    const std::vector<SoundName> names{"Coins", "ShopBuy", "CashRegister"};
    const std::vector<std::shared_ptr<AudioClip>> clips{SoundList::GetSound("Error"),
                                                        SoundList::GetSound("PopupOpen")};
    // 40 draws from three names and 40 from two clips. Gathering them in one set shows that each
    // element can be chosen, the first and last included.
    for (int i = 0; i < 40; ++i) {
        seen.insert(sm->Play(names)->clip->name);
        AudioSource* placed = sm->Play(clips, Vector3{0, 0, 5});
        seen.insert(placed->clip->name);
        EXPECT_FLOAT_EQ(placed->spatialBlend, 1.0f);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Coins", "ShopBuy", "CashRegister", "Error", "PopupOpen"}));
}

TEST_F(SoundManagerTest, MusicLoopsAtTheMusicVolume) {
    SoundManager* sm = SoundManager::Instance();
    sm->SetMusicVolume(0.25f);
    sm->PlayMusic(SoundName("Music"));
    EXPECT_TRUE(sm->MusicSource->isPlaying());
    EXPECT_EQ(sm->MusicSource->clip->name, "Music");
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.25f);
    // The division drops less than one frame and 4 are added, so at least 3 frames lie beyond the
    // clip's end. Still playing there means that it has looped.
    Frames(static_cast<int>(sm->MusicSource->clip->length() / Step) + 4);
    EXPECT_TRUE(sm->MusicSource->isPlaying());
    sm->SetSoundVolume(0);  // effects only
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.25f);
}

TEST_F(SoundManagerTest, SoundListNamesEveryShippedClip) {
    const std::vector<std::string> expected{"ButtonClick", "ShopBuy",   "Coins",      "CashRegister",
                                            "Error",       "PopupOpen", "PopupClose", "Music"};
    // The comparison is between vectors, so the order of the names counts as well as their
    // presence.
    EXPECT_EQ(SoundList::GetSoundNames(), expected);
    EXPECT_TRUE(SoundList::IsLoaded());
    for (const auto& name : expected) EXPECT_TRUE(SoundList::GetSound(name)) << name;
}

TEST_F(SoundManagerTest, SoundListSkipsBrokenEntries) {
    fs::create_directories(dir_ / "content" / "Kelvara" / "SoundManager");
    fs::create_directories(dir_ / "content" / "sounds");
    // The copy has to come before SetContentPath below, while contentPath() still leads to the
    // shipped sounds.
    fs::copy_file(fs::path(Application::contentPath()) / "sounds" / "Coins.wav",
                  dir_ / "content" / "sounds" / "Coins.wav");
    {
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before anything loads them.
        std::ofstream(dir_ / "content" / "sounds" / "Broken.wav") << "not a wav";
        // One good path, then one entry for each fault: a file that is no wav, a missing file, a
        // number in place of a path, and a repeated path. Only Coins may remain.
        std::ofstream(dir_ / "content" / "Kelvara" / "SoundManager" / "SoundList.json")
            << R"({"AudioClips": ["sounds/Coins.wav", "sounds/Broken.wav", "sounds/Gone.wav", 5, "sounds/Coins.wav"]})";
    }
    Application::SetContentPath((dir_ / "content").string());
    Resources::Reload();
    // The capture starts before the first GetSoundNames(), because the list is loaded on that
    // request and its messages would otherwise be missed.
    LogCapture log;
    EXPECT_EQ(SoundList::GetSoundNames(), (std::vector<std::string>{"Coins"}));
    EXPECT_TRUE(log.Contains("Broken.wav", LogLevel::Error));
    EXPECT_TRUE(log.Contains("Gone.wav", LogLevel::Error));
    EXPECT_TRUE(log.Contains("not a path", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("used twice", LogLevel::Warning));
    SoundManager* sm = SoundManager::Instance();
    EXPECT_NE(sm->Play("Coins"), nullptr);
    EXPECT_EQ(sm->Play("Broken"), nullptr);
}

TEST_F(SoundManagerTest, ShippedSoundsAreCurrentWithTheirRecipes) {
    // Regenerate with tools/make_sounds when this fails after a recipe change.
    const fs::path folder = fs::path(Application::contentPath()) / "sounds";
    for (const auto& made : Tools::MakeGameSounds()) {
        SCOPED_TRACE(made->name);
        auto shipped = AudioClip::LoadWavFile((folder / (made->name + ".wav")).string());
        ASSERT_TRUE(shipped);
        ASSERT_EQ(shipped->frequency(), made->frequency());
        ASSERT_EQ(shipped->channels(), made->channels());
        // Equal sizes are asserted before the loop below, which indexes both clips with the same
        // i.
        ASSERT_EQ(shipped->data().size(), made->data().size());
        // The largest difference between two matching samples, in sample steps. Taking the maximum
        // lets one check cover the whole clip.
        int worst = 0;
        for (size_t i = 0; i < made->data().size(); ++i)
            worst = std::max(worst, std::abs(shipped->data()[i] - made->data()[i]));
        EXPECT_LE(worst, 2);  // rounding of the maths library may differ by a step
        EXPECT_TRUE(SoundList::GetSound(made->name)) << "listed in the SoundList";
    }
    // Adds up all the files in the folder, not only those with a recipe. Together they must stay
    // under 2 MiB, which is 2097152 bytes.
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    EXPECT_LT(bytes, 2u * 1024 * 1024);
}

}  // namespace
