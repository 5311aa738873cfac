#pragma once
#include <memory>

#include "platform/GameSnapshotProvider.h"
#include "platform/TarvoSdkSnapshotProvider.h"

namespace lumo::TarvoSDK {

// The provider handed to the host. Each call arrives on a host thread, runs the game's provider
// on the main thread and waits for it at most the dispatch time-out; a time-out, an empty
// snapshot or the provider's own error is thrown back to the host as InteropError.
class SnapshotProxy : public GameSnapshotProvider {
public:
    explicit SnapshotProxy(std::shared_ptr<TarvoSdkSnapshotProvider> provider);

    std::string buildSnapshot() override;
    std::string migrateSnapshot(const std::string& dataJson) override;
    bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) override;
    void applySnapshot(const std::string& dataJson) override;
    bool hasPersistableData(const std::string& dataJson) override;

private:
    std::shared_ptr<TarvoSdkSnapshotProvider> provider;
};

}  // namespace lumo::TarvoSDK
