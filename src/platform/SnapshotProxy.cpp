/*
 * Carries the host's snapshot calls to the main thread and brings back the result. Each method
 * packs its work into a lambda that owns the provider pointer, copies of the arguments and a
 * shared result where there is one, then waits in OnMainThread.
 */
#include "platform/SnapshotProxy.h"

#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/SdkTiming.h"
#include "progress/MiniJson.h"

namespace lumo::TarvoSDK {
namespace {

// Joins the message with that of the exception nested directly inside it. When nothing is nested,
// rethrow_if_nested simply returns and the plain message is used. With outer "a" and inner "b",
// OnMainThread reports "buildSnapshot: a: b".
std::string InnerMessage(const std::exception& e) {
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        return std::string(e.what()) + ": " + inner.what();
    } catch (...) {
        return std::string(e.what()) + ": unknown error";
    }
    return e.what();
}

// Runs work on the main thread; what it produces lives in shared state, because after a
// time-out the host thread returns while the work may still be running.
void OnMainThread(const std::string& method, MainThreadDispatcher::Action work) {
    bool done = false;
    try {
        done = MainThreadDispatcher::TryEnqueueBlocking(std::move(work), SdkTiming::Current().dispatchTimeoutMs);
    } catch (const MainThreadDispatcher::DispatchError& e) {
        throw InteropError(method + ": " + InnerMessage(e));
    }
    if (!done) throw InteropError(method + ": main-thread dispatch timed out");
}

}  // namespace

SnapshotProxy::SnapshotProxy(std::shared_ptr<TarvoSdkSnapshotProvider> p) : provider(std::move(p)) {}

std::string SnapshotProxy::buildSnapshot() {
    auto out = std::make_shared<std::string>();
    OnMainThread("buildSnapshot", [p = provider, out] { *out = p->BuildSnapshot(); });
    // Reached only when the work has finished, since a time-out has already thrown, so nothing
    // writes to the result any more.
    if (MiniJson::IsBlank(*out)) throw InteropError("Snapshot provider returned an empty snapshot.");
    return *out;
}

std::string SnapshotProxy::migrateSnapshot(const std::string& dataJson) {
    auto out = std::make_shared<std::string>();
    OnMainThread("migrateSnapshot", [p = provider, out, dataJson] { *out = p->MigrateSnapshot(dataJson); });
    if (out->empty()) throw InteropError("Snapshot migration returned an empty snapshot.");
    return *out;
}

bool SnapshotProxy::tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) {
    auto applied = std::make_shared<bool>(false);
    // Comparison and apply share one dispatched action, so no other main-thread work can change
    // the game between them. The texts must match exactly; a difference in spacing alone answers
    // false and applies nothing.
    OnMainThread("tryApplySnapshot", [p = provider, applied, expectedLocalJson, dataJson] {
        if (p->BuildSnapshot() != expectedLocalJson) return;
        p->ApplySnapshot(dataJson);
        *applied = true;
    });
    return *applied;
}

void SnapshotProxy::applySnapshot(const std::string& dataJson) {
    // A time-out error does not prove that the snapshot was left unapplied, because the work may
    // still finish on the main thread afterwards.
    OnMainThread("applySnapshot", [p = provider, dataJson] { p->ApplySnapshot(dataJson); });
}

bool SnapshotProxy::hasPersistableData(const std::string& dataJson) {
    auto has = std::make_shared<bool>(false);
    OnMainThread("hasPersistableData", [p = provider, has, dataJson] { *has = p->HasPersistableData(dataJson); });
    return *has;
}

}  // namespace lumo::TarvoSDK
