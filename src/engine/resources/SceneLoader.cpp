/*
 * Loads scenes either within one call or spread over frames; both ways drive the same builder in
 * the order Start, Step until it returns true, Resolve, Activate. An asynchronous load becomes a
 * job in a queue held by one shared state, and Tick, run by the frame loop, moves only the front
 * job forward, by one stage or one batch of objects per frame. The loop system is added by a
 * request that finds none and removed once the queue is empty.
 */
#include "engine/resources/SceneLoader.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"

namespace Engine {

namespace {

struct Job {
    std::shared_ptr<SceneLoadOperation> op;
    std::unique_ptr<detail::SceneBuild> build;
    enum class Stage { Read, Build, Wait } stage = Stage::Read;
    std::uint64_t startFrame = 0;
};

struct LoaderState {
    std::deque<Job> queue;
    // Zero means that no system is registered with the loop.
    Loop::SystemId system = 0;
    int objectsPerFrame = 32;
};
// The state is allocated once and never deleted, so it stays usable while other statics are
// destroyed at exit.
LoaderState& S() {
    static LoaderState* s = new LoaderState();
    return *s;
}

// Sets the result fields before raising completed, so a handler sees the final state. Both callers
// take the job off the queue first, so a handler can queue another load without disturbing this
// one.
void Finish(Job& job, bool failed) {
    auto& op = *job.op;
    op.failed = failed;
    op.progress = 1;
    op.isDone = true;
    op.completed.Invoke(op);
}

std::string FileOf(const std::string& name) {
    return SceneLoader::ScenePath(name) + ".json";
}

std::unique_ptr<detail::SceneBuild> StartBuild(const std::string& name) {
    auto doc = Resources::LoadJsonUncached(SceneLoader::ScenePath(name));
    if (!doc) return nullptr;
    return detail::SceneBuild::Start(name, FileOf(name), std::move(*doc));
}

void Tick();

void StopSystemIfIdle() {
    auto& s = S();
    if (s.queue.empty() && s.system) {
        Loop::RemoveSystem(s.system);
        s.system = 0;
    }
}

// One step of the load at the head of the queue per frame.
void Tick() {
    auto& s = S();
    if (s.queue.empty()) {
        StopSystemIfIdle();
        return;
    }
    // The frame counter went back: the engine was reset (tests) and these loads belong to the old run.
    while (!s.queue.empty() && Time::frameCount() < s.queue.front().startFrame) s.queue.pop_front();
    if (s.queue.empty()) {
        StopSystemIfIdle();
        return;
    }
    Job& job = s.queue.front();
    SceneLoadOperation& op = *job.op;
    switch (job.stage) {
        case Job::Stage::Read:
            job.build = StartBuild(op.sceneName);
            if (!job.build) {
                Debug::LogError("SceneLoader: scene '" + op.sceneName +
                                "' was not loaded; the active scene stays");
                // `job` refers to the front element of the queue, so it is moved out before
                // pop_front destroys that element; `done` then keeps the operation alive through
                // Finish.
                Job done = std::move(job);
                s.queue.pop_front();
                Finish(done, true);
                break;
            }
            job.stage = Job::Stage::Build;
            break;
        case Job::Stage::Build: {
            bool all = job.build->Step(static_cast<size_t>(s.objectsPerFrame));
            // Counting at least one object avoids a division by zero for an empty scene. With 100
            // objects and a budget of 32, the first step gives 0.9 * 32 / 100 = 0.288.
            const size_t total = std::max<size_t>(job.build->total(), 1);
            op.progress =
                0.9f * static_cast<float>(std::min(job.build->built(), total)) / static_cast<float>(total);
            if (all) {
                job.build->Resolve();
                op.progress = 0.9f;
                job.stage = Job::Stage::Wait;
            }
            break;
        }
        case Job::Stage::Wait:
            // A load held back here stays at the head of the queue, so the loads behind it wait
            // too.
            if (!op.allowSceneActivation) break;
            {
                Job done = std::move(job);
                s.queue.pop_front();
                done.build->Activate();
                done.build.reset();
                Finish(done, false);
            }
            break;
    }
    StopSystemIfIdle();
}

}  // namespace

std::string SceneLoader::ScenePath(const std::string& name) {
    return "scenes/" + name;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(const std::string& name) {
    auto& s = S();
    auto op = std::make_shared<SceneLoadOperation>(name);
    s.queue.push_back(Job{op, nullptr, Job::Stage::Read, Time::frameCount()});
    if (!s.system) s.system = Loop::AddSystem(Loop::Phase::EarlyUpdate, "SceneLoader", [] { Tick(); });
    return op;
}

namespace {
// Builds a started scene within this call and makes it the active one.
bool BuildAtOnce(const std::string& name, std::unique_ptr<detail::SceneBuild> build) {
    if (!build) {
        Debug::LogError("SceneLoader: scene '" + name + "' was not loaded; the active scene stays");
        return false;
    }
    while (!build->Step(1024)) {
    }
    build->Resolve();
    build->Activate();
    return true;
}
}  // namespace

// Does not touch the queue: asynchronous loads already waiting there go on afterwards and replace
// this scene when they activate.
bool SceneLoader::LoadScene(const std::string& name) {
    return BuildAtOnce(name, StartBuild(name));
}

bool SceneLoader::LoadSceneFromText(const std::string& name, std::string_view text) {
    const std::string file = name + ".json";
    auto doc = Resources::ParseJson(text, file);
    std::unique_ptr<detail::SceneBuild> build;
    if (doc) build = detail::SceneBuild::Start(name, file, std::move(*doc));
    return BuildAtOnce(name, std::move(build));
}

int SceneLoader::objectsPerFrame() {
    return S().objectsPerFrame;
}
void SceneLoader::SetObjectsPerFrame(int count) {
    // At least 1, since Tick casts the count to an unsigned budget: a negative one would become
    // huge, and zero would leave a build without progress.
    S().objectsPerFrame = std::max(count, 1);
}
bool SceneLoader::isLoading() {
    return !S().queue.empty();
}

// The dropped operations are not finished: isDone stays false and completed is not raised for
// them.
void SceneLoader::CancelAll() {
    auto& s = S();
    s.queue.clear();
    StopSystemIfIdle();
}

}  // namespace Engine
