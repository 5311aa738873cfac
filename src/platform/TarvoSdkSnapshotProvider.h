#pragma once
#include <string>

namespace lumo::TarvoSDK {

// Base of the game's snapshot provider. Called on the main thread only (the snapshot proxy
// moves the host's calls there); failures are thrown.
class TarvoSdkSnapshotProvider {
public:
    virtual ~TarvoSdkSnapshotProvider() = default;
    virtual std::string BuildSnapshot() = 0;
    virtual void ApplySnapshot(const std::string& dataJson) = 0;
    virtual std::string MigrateSnapshot(const std::string& dataJson) { return dataJson; }
    virtual bool HasPersistableData(const std::string& /*dataJson*/) { return false; }
};

}  // namespace lumo::TarvoSDK
