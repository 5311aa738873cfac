#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Interop.h"

namespace lumo::DesktopSdk {

class HostCore;
class HostWorker;

// The host platform SDK's bridge object on desktop, behind the interop seam. It behaves like a
// real host: it answers from its own threads, after a delay, sometimes never and sometimes
// twice. Sign-in uses the accounts of its settings; cloud snapshots and the gift-code server's
// state (uses, redeemed codes, issued transaction keys) live in its own folder under the data
// folder, so a restart forgets nothing. Its settings are the SDK configuration text.
class DesktopHost : public HostObject {
public:
    DesktopHost();
    ~DesktopHost() override;

    InteropValue Call(const std::string& method, const std::vector<InteropValue>& args) override;

    // Makes the class known to the interop seam under className and sets a desktop activity.
    static void Register(const std::string& className);
    // Joins the threads of hosts already destroyed (their queued work was dropped). The threads
    // of a destroyed host may still finish a call into the game, so this can wait up to the
    // game's dispatch time-out.
    static void JoinRetired();
    // Tasks queued or running on this host's threads.
    int PendingWork() const;

private:
    std::shared_ptr<HostCore> core;
    std::unique_ptr<HostWorker> events;
    std::unique_ptr<HostWorker> cloud;
};

}  // namespace lumo::DesktopSdk
