#include "rig/RigLink.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct CRigLink::CShared {
    RigFactory factory;
    std::chrono::milliseconds poll;
    Post post;
    std::weak_ptr<Receiver> receiver;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<long long> tune;
    // The thread has left its loop: set under mutex, signalled on wake.
    bool ended = false;

    // Held while posting, and by stopping: after the link is gone nothing more is posted.
    std::mutex postMutex;
    bool posting = true;

    void Send(CRigEvent event) {
        const std::lock_guard lock(postMutex);
        if (!posting) return;
        post([receiver = receiver, event = std::move(event)] {
            if (const std::shared_ptr<Receiver> alive = receiver.lock()) (*alive)(event);
        });
    }
    // Waits the time or until stopped or asked to tune; true while the link runs.
    bool Wait(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, time, [this] { return stopping || tune.has_value(); });
        return !stopping;
    }
    bool Stopping() {
        const std::lock_guard lock(mutex);
        return stopping;
    }
};

CRigLink::CRigLink(RigFactory factory, std::chrono::milliseconds pollInterval, Post post,
                   Receiver receiver)
    : m_shared(std::make_shared<CShared>()),
      m_receiver(std::make_shared<Receiver>(std::move(receiver))) {
    m_shared->factory = std::move(factory);
    m_shared->poll = pollInterval;
    m_shared->post = std::move(post);
    m_shared->receiver = m_receiver;
    std::thread([shared = m_shared] { Run(shared); }).detach();
}

CRigLink::~CRigLink() {
    {
        const std::lock_guard lock(m_shared->postMutex);
        m_shared->posting = false;
    }
    std::unique_lock lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->wake.notify_all();
    m_shared->wake.wait_for(lock, kStopWait, [this] { return m_shared->ended; });
}

void CRigLink::Tune(long long hz) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->tune = hz;
    m_shared->wake.notify_all();
}

void CRigLink::Run(const std::shared_ptr<CShared>& shared) {
    std::unique_ptr<IRig> rig = shared->factory();
    bool open = false;
    bool saidSilent = false;
    std::optional<CRigReading> last;
    const auto silent = [&](const std::string& why) {
        open = false;
        last.reset();
        rig->Close();
        if (saidSilent) return;
        saidSilent = true;
        shared->Send({CRigEvent::silent, {}, why});
    };
    while (!shared->Stopping()) {
        if (!open) {
            if (!rig->Open()) {
                silent(rig->Failure());
                if (!shared->Wait(kRetryInterval)) break;
                // A frequency asked for while the radio does not answer is not kept for later.
                std::optional<long long> dropped;
                {
                    const std::lock_guard lock(shared->mutex);
                    dropped.swap(shared->tune);
                }
                if (dropped) shared->Send({CRigEvent::tuneFailed, {}, rig->Failure()});
                continue;
            }
            open = true;
            saidSilent = false;
            shared->Send({CRigEvent::answering, {}, {}});
        }
        std::optional<long long> tune;
        {
            const std::lock_guard lock(shared->mutex);
            tune.swap(shared->tune);
        }
        if (tune && !rig->SetFrequency(*tune))
            shared->Send({CRigEvent::tuneFailed, {}, rig->Failure()});
        CRigReading reading;
        if (!rig->Read(reading)) {
            silent(rig->Failure());
            continue;
        }
        if (reading != last) {
            last = reading;
            shared->Send({CRigEvent::reading, reading, {}});
        }
        if (!shared->Wait(shared->poll)) break;
    }
    rig->Close();
    rig.reset();
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->wake.notify_all();
}
