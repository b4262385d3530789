#pragma once
#include <filesystem>

#include "engine/core/Random.h"
#include "support/GameProcess.h"

namespace StartupTest {

namespace fs = std::filesystem;

// A new process of the game with the shipped content and a seeded generator.
class StartupFixture : public TestSupport::GameProcessFixture {
protected:
    StartupFixture() : GameProcessFixture("startup") {}

    void NewProcess() override {
        GameProcessFixture::NewProcess();
        Engine::Random::Seed(7);
    }

    // Frames until `done` holds; false when `maxFrames` ran first.
    template <class F>
    bool RunUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runner.RunFrames(1);
        }
        return done();
    }
};

}  // namespace StartupTest
