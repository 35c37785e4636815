#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "rig/Rig.h"

// What the link tells its owner, on the owner's thread.
struct CRigEvent {
    enum Kind {
        reading,    // the radio's frequency or mode changed (or was read for the first time)
        answering,  // the radio answers, at the start or again after it stopped
        silent,     // the radio does not answer (said once until it answers again)
        tuneFailed  // a frequency to tune to was not taken
    };
    Kind kind = reading;
    CRigReading value;
    std::string text;  // why, for silent and tuneFailed
};

// One radio on a thread of its own: opens it, reads it at the poll interval, hands each
// changed reading over through post (the owner's way onto its own thread), notices a radio
// that stops answering, tries it again in the background and takes it up again when it answers.
// The thread touches nothing but the radio; what it posts reaches the receiver only while the
// link exists.
class CRigLink {
public:
    using Work = std::function<void()>;
    using Post = std::function<void(Work)>;
    using Receiver = std::function<void(const CRigEvent&)>;
    using RigFactory = std::function<std::unique_ptr<IRig>()>;

    // How long the link waits before it tries a radio that does not answer again.
    static constexpr std::chrono::milliseconds kRetryInterval{1000};
    // How long stopping waits for the thread; a radio call that takes longer is left to end on
    // its own (it owns all it uses), so that closing the program never waits on a radio.
    static constexpr std::chrono::milliseconds kStopWait{250};

    // post must hand the work to another thread, never run it at once.
    CRigLink(RigFactory factory, std::chrono::milliseconds pollInterval, Post post,
             Receiver receiver);
    ~CRigLink();
    CRigLink(const CRigLink&) = delete;
    CRigLink& operator=(const CRigLink&) = delete;

    // Asks the radio to tune there; returns at once, the thread does it before its next read.
    void Tune(long long hz);

private:
    struct CShared;
    static void Run(const std::shared_ptr<CShared>& shared);

    std::shared_ptr<CShared> m_shared;
    // Whose receiver the posted work calls: gone with the link.
    std::shared_ptr<Receiver> m_receiver;
};
