#pragma once
#include "platform/TarvoSdkSnapshotProvider.h"

namespace lumo::TarvoSDK {

// The provider registered with the host: every request goes to CloudSave.
class LumoVeldrixSnapshotProvider : public TarvoSdkSnapshotProvider {
public:
    std::string BuildSnapshot() override;
    void ApplySnapshot(const std::string& dataJson) override;
    std::string MigrateSnapshot(const std::string& dataJson) override;
    bool HasPersistableData(const std::string& dataJson) override;
};

}  // namespace lumo::TarvoSDK
