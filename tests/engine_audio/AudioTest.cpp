/*
 * Exercises audio clips, sources and the audio system against a fixture that resets the engine's
 * global audio state around a test. Clips come from a synthesized tone or from WAV bytes assembled
 * by hand, so no sound files are needed. Engine time moves in fixed steps through Frames, which
 * lets playback positions be worked out by arithmetic. Most tests run without a device; two open a
 * loopback backend, to read back settings or measure rendered samples, and skip themselves when it
 * cannot be opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Device.h"
#include "engine/audio/Synth.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// An eighth of a second has an exact binary form, so frame times add up without rounding: two
// frames make 0.25 s, eight make 1 s.
constexpr double Step = 0.125;

// The loop, the audio system and the clip cache outlive a fixture object, so they are reset on
// both sides of a test. Files go below dir_, which is made anew for a test and deleted after it.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        Loop::ResetAll();
        AudioSystem::Close();
        AudioClip::ClearCache();
    }
    void TearDown() override {
        Loop::ResetAll();
        AudioSystem::Close();
        AudioClip::ClearCache();
        // Some tests point the content path into dir_, so it is taken back before the folder goes
        // away.
        Application::SetContentPath("");
        fs::remove_all(dir_);
    }
    // The runner is a temporary; the progress lives in the engine, so consecutive calls add up.
    // Frames(2) followed by Frames(8) moves time on by 1.25 s.
    static void Frames(int n) { HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(n)); }

    // Makes a sine clip in memory. A sine of amplitude 0.5 has an RMS of about 0.35, which leaves
    // the loudness test well above its 0.05 threshold.
    static std::shared_ptr<AudioClip> Tone(double seconds, double hz = 440, int rate = 22050) {
        Synth::Mix mix(rate, seconds);
        mix.Add(
            {.wave = Synth::Wave::Sine, .duration = seconds, .frequency = hz, .volume = 0.5f, .release = 0});
        return mix.ToClip("tone");
    }

    // Builds a WAV file byte by byte so that a test can get single fields wrong. Without the extra
    // chunk the layout is fixed: the format size sits at byte 16, the format body at 20 to 35, the
    // data tag at 36 and samples from 44. Tests that patch or cut the result rely on these
    // offsets. A declaredData of 0 means the real size, so a false size of zero cannot be asked
    // for.
    static std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits,
                                         std::vector<std::uint8_t> data, std::uint32_t declaredData = 0,
                                         bool extraChunk = false) {
        std::vector<std::uint8_t> b;
        b.reserve(64 + data.size());  // also keeps GCC 12's -Wstringop-overflow false alarm away
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
        };
        // WAV numbers are little-endian, low byte first: 22050 is 0x5622 and goes out as 22 56 00
        // 00 in hex.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto u16 = [&](std::uint16_t v) {
            b.push_back(static_cast<std::uint8_t>(v));
            b.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        tag("RIFF");
        // The RIFF size stays 0 in these files, so the accepted cases also show that decoding does
        // not depend on it.
        u32(0);
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(static_cast<std::uint16_t>(format));
        u16(static_cast<std::uint16_t>(channels));
        u32(static_cast<std::uint32_t>(rate));
        // Bytes per second, then bytes per frame: 16-bit mono at 22050 Hz gives 44100 and 2.
        u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
        u16(static_cast<std::uint16_t>(channels * bits / 8));
        u16(static_cast<std::uint16_t>(bits));
        if (extraChunk) {  // an odd-sized chunk before the samples, padded to even
            tag("LIST");
            // The size counts the 3 real bytes and not the padding. A reader that skips just 3
            // lands on the pad byte and misses the data tag after it.
            u32(3);
            b.insert(b.end(), {'a', 'b', 'c', 0});
        }
        tag("data");
        u32(declaredData ? declaredData : static_cast<std::uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }

    fs::path dir_;
};

// Root mean square, used as loudness. An empty buffer counts as silence, which avoids a division
// by zero.
double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST_F(AudioTest, WavRoundTripKeepsTheSamples) {
    auto clip = Tone(0.25);
    auto bytes = clip->EncodeWav();
    std::string problem;
    auto back = AudioClip::DecodeWav(bytes, "back", problem);
    ASSERT_TRUE(back) << problem;
    // Samples are compared exactly, since encoding and decoding must not change them.
    EXPECT_EQ(back->data(), clip->data());
    EXPECT_EQ(back->channels(), 1);
    EXPECT_EQ(back->frequency(), 22050);
    // 0.25 s at 22050 Hz is 5512.5 frames. A clip holds whole frames, so its length can be off by
    // half a frame, about 0.00002 s.
    EXPECT_NEAR(back->length(), 0.25f, 1e-4f);
}

TEST_F(AudioTest, WavParsingAcceptsGoodFilesAndExplainsBadOnes) {
    // Four 16-bit samples, 1 to 4. They make four mono frames or two stereo frames, which is where
    // the expected counts come from.
    const std::vector<std::uint8_t> four{1, 0, 2, 0, 3, 0, 4, 0};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t frames;   // 0: refused
        const char* problem;  // part of the problem text
        // Set when the clip must load but with a warning. Refused cases do not look at it.
        bool truncated = false;
    };
    // Entries 2 and 7 are patched by index below, so a new case belongs after them or the indices
    // must change. The mid-frame case has 6 bytes at 4 bytes per stereo frame: one whole frame is
    // kept, the 2 left over are dropped, and no warning is expected.
    std::vector<Case> cases = {
        {"mono", Wav(1, 1, 22050, 16, four), 4, ""},
        {"stereo after an odd chunk", Wav(1, 2, 44100, 16, four, 0, true), 2, ""},
        {"extensible", {}, 4, ""},
        {"data cut short", Wav(1, 1, 22050, 16, four, 100), 4, "", true},
        {"data cut mid-frame", Wav(1, 2, 22050, 16, {1, 0, 2, 0, 3, 0}), 1, ""},
        {"empty", {}, 0, "not a RIFF/WAVE"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, 0, "not a RIFF/WAVE"},
        {"header only", Wav(1, 1, 22050, 16, four), 0, "format chunk is cut short"},
        {"8-bit", Wav(1, 1, 22050, 8, four), 0, "8-bit"},
        {"float", Wav(3, 1, 22050, 16, four), 0, "not PCM"},
        {"six channels", Wav(1, 6, 22050, 16, four), 0, "6 channels"},
        {"rate zero", Wav(1, 1, 0, 16, four), 0, "sample rate"},
        {"no samples", Wav(1, 1, 22050, 16, {}), 0, "holds no samples"},
    };
    // WAVE_FORMAT_EXTENSIBLE with a PCM sub-format.
    {
        auto& b = cases[2].bytes;
        b = Wav(0xFFFE, 1, 22050, 16, four);
        // The format body grows from 16 to 40 bytes, matching the 24 bytes inserted below. If the
        // two disagreed, the reader would look for the next chunk in the wrong place.
        b[16] = 40;  // fmt size
        std::vector<std::uint8_t> ext{22, 0, 16, 0,    0, 0,    0, 0, 1,    0, 0,    0,
                                      0,  0, 0,  0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B};
        // Byte 36 is where the 16-byte format body ends, so the extension lands between it and the
        // data tag.
        b.insert(b.begin() + 36, ext.begin(), ext.end());
    }
    // The 24 bytes are 12 of RIFF header, 8 of chunk header and 4 of the 16 body bytes that the
    // chunk promises.
    cases[7].bytes.resize(24);  // RIFF, WAVE and half of the format chunk
    {
        // No data chunk at all.
        auto b = Wav(1, 1, 22050, 16, {});
        // Cuts right before the data tag, leaving a complete format chunk and nothing after it.
        b.resize(36);
        cases.push_back({"no data", b, 0, "no data chunk"});
        // A chunk claiming more than the file holds.
        auto c = Wav(1, 1, 22050, 16, {});
        c.resize(36);
        // The chunk's body starts at byte 44 and claims 0xFFFFFFFF bytes. Added up in 32 bits the
        // end would wrap round to 43, so the reader has to compare the size with what is left.
        c.insert(c.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
        cases.push_back({"huge chunk", c, 0, "no data chunk"});
    }
    for (const auto& c : cases) {
        std::string problem, warning;
        auto clip = AudioClip::DecodeWav(c.bytes, "x", problem, &warning);
        // A refused case must give no clip and a reason containing the expected text. An accepted
        // one must warn exactly when truncated is set.
        if (c.frames == 0) {
            EXPECT_FALSE(clip) << c.what;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        } else {
            // An assert and not an expect, because the next line dereferences the clip.
            ASSERT_TRUE(clip) << c.what << ": " << problem;
            EXPECT_EQ(clip->samples(), c.frames) << c.what;
            EXPECT_EQ(warning.empty(), !c.truncated) << c.what << ": " << warning;
        }
    }
}

TEST_F(AudioTest, ClipsLoadFromTheContentFolderAndBadFilesAreLogged) {
    fs::create_directories(dir_ / "content" / "sounds");
    Application::SetContentPath((dir_ / "content").string());
    ASSERT_TRUE(Tone(0.1)->SaveWav((dir_ / "content" / "sounds" / "beep.wav").string()));
    {
        // The inner scope closes the stream, so the bytes are on disk before Load reads them.
        std::ofstream bad(dir_ / "content" / "sounds" / "bad.wav", std::ios::binary);
        // The length is given because the text holds zero bytes, at which a plain string write
        // would stop.
        bad.write("RIFF\x04\0\0\0WAVEjunk", 16);
    }
    LogCapture log;
    auto clip = AudioClip::Load("sounds/beep.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "beep");
    // Compares pointers: the second load must hand out the same clip object, not an equal copy.
    EXPECT_EQ(AudioClip::Load("sounds/beep.wav"), clip);  // cached
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());

    EXPECT_FALSE(AudioClip::Load("sounds/bad.wav"));
    EXPECT_TRUE(log.Contains("sounds/bad.wav", LogLevel::Error));
    EXPECT_FALSE(AudioClip::Load("sounds/missing.wav"));
    EXPECT_TRUE(log.Contains("missing.wav' cannot be read", LogLevel::Error));
    // A path that climbs out of the content folder is turned down with a message of its own, apart
    // from the one for a missing file.
    EXPECT_FALSE(AudioClip::Load("../outside.wav"));
    EXPECT_TRUE(log.Contains("refused", LogLevel::Error));
}

// Walks one source through play, pause, loop, one-shots and deactivation with no device open, so
// the source must keep its own clock. The steps build on each other, so changing a frame count
// shifts the times expected later.
TEST_F(AudioTest, SourcesKeepPlaybackStateWithoutADevice) {
    LogCapture log;
    EXPECT_FALSE(AudioSystem::Open(AudioBackend::None));
    EXPECT_FALSE(AudioSystem::HasDevice());
    EXPECT_EQ(log.Lines().size(), 1u);

    auto* go = GameObject::Create("Speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Tone(0.5);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 1e-6f);  // the frame it started in does not count
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    // A full second, twice the clip's length, passes while paused, and the position must not move.
    Frames(8);
    EXPECT_NEAR(src->time(), 0.25f, 1e-6f);
    src->UnPause();
    Time::SetTimeScale(0);  // audio runs on real time
    // The position goes from 0.25 to 0.625 s, past the 0.5 s end. Had the zero time scale applied,
    // the clip would still be playing.
    Frames(3);
    EXPECT_FALSE(src->isPlaying());
    Time::SetTimeScale(1);

    src->loop = true;
    src->pitch = 2;
    src->Play();
    Frames(9);  // 1.125 s of clip at double speed
    EXPECT_TRUE(src->isPlaying());
    // Nine frames at pitch 2 cover 9 * 0.125 * 2 = 2.25 s of clip. That is four rounds of 0.5 s
    // and 0.25 s into the fifth.
    EXPECT_NEAR(src->time(), 0.25f, 1e-5f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);

    src->pitch = 1;
    src->PlayOneShot(Tone(0.25));
    src->PlayOneShot(Tone(1.0));
    EXPECT_EQ(src->oneShotsPlaying(), 2u);
    // Half a second ends the 0.25 s one-shot and leaves the 1 s one running.
    Frames(4);
    EXPECT_EQ(src->oneShotsPlaying(), 1u);
    EXPECT_FALSE(src->isPlaying());  // one-shots are not the source's own clip

    // Deactivating the object stops it; a disabled source refuses to play.
    src->Play();
    // Stops the source's own clip and the one-shot still running, with no frame in between.
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->oneShotsPlaying(), 0u);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(log.Contains("cannot play while it is disabled", LogLevel::Warning));

    // Play on awake starts when the object becomes active.
    auto* other = GameObject::Create("Jingle");
    // Deactivated before the source is added, so that adding it starts nothing. Play on awake is
    // not set here; the test relies on it being the default.
    other->SetActive(false);
    auto* jingle = other->AddComponent<AudioSource>();
    jingle->clip = Tone(1);
    EXPECT_FALSE(jingle->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(jingle->isPlaying());

    // Destroying a playing source is harmless.
    GameObject::Destroy(other);
    // Frames after the destruction give the engine the chance to trip over the removed source.
    Frames(2);
    // Looks at errors alone, since the refused Play above has logged a warning on purpose.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

// A failed open must leave sources usable: they keep their playback state while backend queries
// report nothing and loopback rendering returns no samples.
TEST_F(AudioTest, AMissingDeviceMeansSilenceAndOneLogLine) {
    LogCapture log;
    EXPECT_FALSE(AudioSystem::Open(AudioBackend::Default, "no such audio device"));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("runs silent"), std::string::npos);

    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(0.5);
    src->Play();
    Frames(2);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FALSE(AudioSystem::QueryBackend(*src).exists);
    EXPECT_TRUE(AudioSystem::RenderLoopback(64).empty());
    // Still the one line from Open: playing and querying without a device add no further messages.
    EXPECT_EQ(log.Lines().size(), 1u);
}

// Open is not called here. Playing in headless mode must neither need a device nor bring one up.
TEST_F(AudioTest, HeadlessStartsSilentByItself) {
    Application::SetHeadless(true);
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(0.5);
    src->Play();
    EXPECT_FALSE(AudioSystem::HasDevice());
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, SpatialSettingsReachTheBackend) {
    if (!AudioSystem::Open(AudioBackend::Loopback)) GTEST_SKIP() << "OpenAL has no loopback device here";
    auto* ear = GameObject::Create("Camera");
    ear->transform().SetPosition({0, 0, 5});
    ear->AddComponent<AudioListener>();

    auto* go = GameObject::Create("Radio");
    go->transform().SetPosition({3, 1, 20});
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Tone(2);
    src->spatialBlend = 1;
    src->minDistance = 10;
    src->maxDistance = 100;
    src->volume = 0.8f;
    src->pitch = 1.5f;
    src->loop = true;
    src->Play();
    // One frame carries the settings and both positions to the backend, where they are read back.
    Frames(1);
    auto st = AudioSystem::QueryBackend(*src);
    ASSERT_TRUE(st.exists);
    EXPECT_TRUE(st.playing);
    EXPECT_FALSE(st.params.relative);
    EXPECT_NEAR(st.params.position.x, 3, 1e-5f);
    EXPECT_NEAR(st.params.position.z, 20, 1e-5f);
    EXPECT_FLOAT_EQ(st.params.referenceDistance, 10);
    EXPECT_FLOAT_EQ(st.params.maxDistance, 100);
    EXPECT_FLOAT_EQ(st.params.rolloff, 1);
    EXPECT_FLOAT_EQ(st.params.gain, 0.8f);
    EXPECT_FLOAT_EQ(st.params.pitch, 1.5f);
    EXPECT_TRUE(st.params.looping);
    EXPECT_NEAR(st.listenerPosition.z, 5, 1e-5f);

    // Moves and setting changes follow on the next frame; a 2D source sits at the listener.
    go->transform().SetPosition({0, 0, 50});
    src->spatialBlend = 0;
    // The backend gets 10 here, the minimum distance, in place of 1.
    src->maxDistance = 1;  // never below the minimum
    Frames(1);
    st = AudioSystem::QueryBackend(*src);
    EXPECT_TRUE(st.params.relative);
    EXPECT_FLOAT_EQ(st.params.rolloff, 0);
    EXPECT_FLOAT_EQ(st.params.maxDistance, 10);
    src->Stop();
    // No frame runs in between, so Stop has to reach the backend at once.
    EXPECT_FALSE(AudioSystem::QueryBackend(*src).playing);
}

TEST_F(AudioTest, LoopbackHearsPlayingSourcesFallingOffWithDistance) {
    if (!AudioSystem::Open(AudioBackend::Loopback)) GTEST_SKIP() << "OpenAL has no loopback device here";
    GameObject::Create("Camera")->AddComponent<AudioListener>();
    auto* go = GameObject::Create("Speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Tone(5, 440, 44100);
    src->spatialBlend = 1;
    src->minDistance = 10;
    src->maxDistance = 1000;

    // Measures the level at one distance. The frame must come after the move so that the backend
    // has the new position, and the first block is thrown away so that the fade-in does not lower
    // the result.
    auto loudnessAt = [&](float distance) {
        go->transform().SetPosition({0, 0, distance});
        src->Play();
        Frames(1);
        AudioSystem::RenderLoopback(4096);  // past the backend's fade-in
        return Rms(AudioSystem::RenderLoopback(8192));
    };
    // 10 is the minimum distance, where the level is not yet reduced. Comparing the two as a ratio
    // cancels the clip's own loudness.
    const double near = loudnessAt(10);
    const double far = loudnessAt(40);
    EXPECT_GT(near, 0.05);
    // Inverse distance: 10 / 40 of the level.
    EXPECT_NEAR(far / near, 0.25, 0.06);

    src->Stop();
    // Discards the block right after Stop, which may still hold the end of the sound.
    AudioSystem::RenderLoopback(4096);
    EXPECT_LT(Rms(AudioSystem::RenderLoopback(4096)), 1e-4);
}

TEST_F(AudioTest, VibrationOnTheDesktopIsCountedAndLoggedOnce) {
    LogCapture log;
    // The counter runs for the whole process, so the test compares with its starting value.
    const auto before = Device::VibrationCount();
    Device::Vibrate();
    Device::Vibrate();
    EXPECT_EQ(Device::VibrationCount(), before + 2);
    // At most one and not exactly one: the line may already have been logged earlier in the
    // process.
    EXPECT_LE(log.Lines().size(), 1u);
}

TEST_F(AudioTest, PrefabsConfigureSourcesAndTheirClips) {
    fs::create_directories(dir_ / "content" / "sounds");
    fs::create_directories(dir_ / "content" / "prefabs");
    Application::SetContentPath((dir_ / "content").string());
    // Drops what Resources may hold from an earlier content folder before the new one is used.
    Resources::Reload();
    ASSERT_TRUE(Tone(0.5)->SaveWav((dir_ / "content" / "sounds" / "hum.wav").string()));
    // The stream is a temporary and closes at the end of this statement, so the prefab is complete
    // on disk before it is read.
    std::ofstream(dir_ / "content" / "prefabs" / "Radio.json") << R"({
        "name": "Radio",
        "components": [
            {"type": "AudioSource", "fields": {"clip": "sounds/hum.wav", "loop": true, "volume": 0.5,
                                               "spatialBlend": 1, "minDistance": 4, "maxDistance": 40}},
            {"type": "AudioListener"}
        ]
    })";
    // Comes before instantiation, since the prefab names its components by type text.
    RegisterAudioComponents();
    LogCapture log;
    GameObject* radio = Resources::InstantiatePrefab("prefabs/Radio");
    ASSERT_NE(radio, nullptr);
    auto* src = radio->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(src->clip);
    EXPECT_EQ(src->clip->name, "hum");
    // No frame has run yet, so instantiation itself must have set the clip and started it.
    EXPECT_TRUE(src->isPlaying());  // play on awake
    EXPECT_TRUE(src->loop);
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
    EXPECT_FLOAT_EQ(src->BackendParams().referenceDistance, 4.0f);
    EXPECT_FLOAT_EQ(src->BackendParams().rolloff, 1.0f);
    EXPECT_EQ(AudioSystem::ActiveListener(), radio->GetComponent<AudioListener>());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
    // TearDown deletes the folder, so nothing loaded from it should be left for later tests.
    Resources::Reload();
}

}  // namespace
