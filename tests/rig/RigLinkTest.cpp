#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rig/RigLink.h"

// The link on its own thread against a radio the test scripts, its posts queued here and run by
// the test as the GUI thread would.

namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 5s;

// A radio whose answers the test sets: a reading, or silence; it counts what was asked of it.
struct CScript {
    std::mutex mutex;
    std::condition_variable changed;
    CRigReading reading{7041000, "CW"};
    bool silent = false;
    bool blockReads = false;  // a read waits until the test lets it go
    std::vector<long long> tuned;
    std::atomic<int> opens = 0;
    std::atomic<int> reads = 0;
    std::atomic<bool> destroyed = false;
};

class CScriptedRig final : public IRig {
public:
    explicit CScriptedRig(std::shared_ptr<CScript> script) : m_script(std::move(script)) {}
    ~CScriptedRig() override { m_script->destroyed = true; }
    bool Open() override {
        ++m_script->opens;
        const std::lock_guard lock(m_script->mutex);
        return !m_script->silent;
    }
    void Close() override {}
    bool Read(CRigReading& reading) override {
        std::unique_lock lock(m_script->mutex);
        m_script->changed.wait(lock, [this] { return !m_script->blockReads; });
        ++m_script->reads;
        if (m_script->silent) return false;
        reading = m_script->reading;
        return true;
    }
    bool SetFrequency(long long hz) override {
        const std::lock_guard lock(m_script->mutex);
        m_script->tuned.push_back(hz);
        m_script->reading.hz = hz;
        return true;
    }
    const std::string& Failure() const override { return m_failure; }

private:
    std::shared_ptr<CScript> m_script;
    std::string m_failure = "応答なし";
};

// The GUI thread's queue.
class CQueue {
public:
    CRigLink::Post Post() {
        return [this](CRigLink::Work work) {
            const std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        };
    }
    void RunAll() {
        std::deque<CRigLink::Work> work;
        {
            const std::lock_guard lock(m_mutex);
            work.swap(m_work);
        }
        for (auto& w : work) w();
    }
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            RunAll();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Wait(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            RunAll();
            std::this_thread::sleep_for(1ms);
        }
    }
    std::size_t Pending() {
        const std::lock_guard lock(m_mutex);
        return m_work.size();
    }

private:
    std::mutex m_mutex;
    std::deque<CRigLink::Work> m_work;
};

class RigLinkTest : public ::testing::Test {
protected:
    std::unique_ptr<CRigLink> MakeLink() {
        return std::make_unique<CRigLink>(
            [script = script] { return std::make_unique<CScriptedRig>(script); }, 10ms,
            queue.Post(), [this](const CRigEvent& event) { events.push_back(event); });
    }
    int Count(CRigEvent::Kind kind) const {
        int n = 0;
        for (const CRigEvent& e : events) n += e.kind == kind ? 1 : 0;
        return n;
    }

    std::shared_ptr<CScript> script = std::make_shared<CScript>();
    CQueue queue;
    std::vector<CRigEvent> events;
};

TEST_F(RigLinkTest, AReadingThatDidNotChangeIsPostedOnce) {
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 1; }));
    const int reads = script->reads;
    ASSERT_TRUE(queue.RunUntil([&] { return script->reads >= reads + 5; }));
    queue.RunAll();
    EXPECT_EQ(Count(CRigEvent::reading), 1);
    EXPECT_EQ(Count(CRigEvent::answering), 1);
    EXPECT_EQ(events.back().value, (CRigReading{7041000, "CW"}));
    {
        const std::lock_guard lock(script->mutex);
        script->reading.mode = "CWR";
    }
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 2; }));
    EXPECT_EQ(events.back().value, (CRigReading{7041000, "CWR"}));
}

TEST_F(RigLinkTest, ASilentRadioIsSaidOnceTriedAgainAndTakenUpWhenItAnswers) {
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 1; }));
    {
        const std::lock_guard lock(script->mutex);
        script->silent = true;
    }
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::silent) == 1; }));
    // Tried again in the background, and not said again.
    const int opens = script->opens;
    ASSERT_TRUE(queue.RunUntil([&] { return script->opens >= opens + 2; }));
    queue.RunAll();
    EXPECT_EQ(Count(CRigEvent::silent), 1);
    {
        const std::lock_guard lock(script->mutex);
        script->silent = false;
    }
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::answering) == 2; }));
    // The same reading as before it went silent is posted again: the owner forgot it.
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 2; }));
}

TEST_F(RigLinkTest, ATuneIsDoneBeforeTheNextReadAndShowsInIt) {
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 1; }));
    link->Tune(14074000);
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 2; }));
    EXPECT_EQ(events.back().value.hz, 14074000);
    const std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->tuned, std::vector<long long>{14074000});
}

TEST_F(RigLinkTest, ATuneWhileTheRadioIsSilentIsToldNotKept) {
    {
        const std::lock_guard lock(script->mutex);
        script->silent = true;
    }
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::silent) == 1; }));
    link->Tune(21074000);
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::tuneFailed) == 1; }));
    {
        const std::lock_guard lock(script->mutex);
        script->silent = false;
    }
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 1; }));
    EXPECT_EQ(events.back().value.hz, 7041000);
}

TEST_F(RigLinkTest, WhatWasPostedBeforeTheLinkWentReachesNoOne) {
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return queue.Pending() > 0; }));
    link.reset();
    queue.RunAll();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(queue.RunUntil([&] { return script->destroyed.load(); }));
}

TEST_F(RigLinkTest, StoppingDoesNotWaitForARadioThatHangs) {
    auto link = MakeLink();
    ASSERT_TRUE(queue.RunUntil([&] { return Count(CRigEvent::reading) == 1; }));
    {
        const std::lock_guard lock(script->mutex);
        script->blockReads = true;
    }
    const int reads = script->reads;
    // The thread is inside a read that does not come back until the test lets it.
    queue.Wait(50ms);
    link.reset();
    EXPECT_EQ(script->reads, reads);
    EXPECT_FALSE(script->destroyed);
    {
        const std::lock_guard lock(script->mutex);
        script->blockReads = false;
    }
    script->changed.notify_all();
    // The thread ends on its own, the radio with it; nothing reaches the owner.
    ASSERT_TRUE(queue.RunUntil([&] { return script->destroyed.load(); }));
    queue.RunAll();
    EXPECT_EQ(Count(CRigEvent::reading), 1);
}

}  // namespace
