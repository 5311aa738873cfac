/*
 * Passes the snapshot requests straight on to the CloudSave functions. It keeps no state of its
 * own, so SdkBootstrap can register a fresh instance on every start without losing anything.
 */
#include "platform/LumoVeldrixSnapshotProvider.h"

#include "platform/CloudSave.h"

namespace lumo::TarvoSDK {

std::string LumoVeldrixSnapshotProvider::BuildSnapshot() { return CloudSave::BuildSnapshot(); }
void LumoVeldrixSnapshotProvider::ApplySnapshot(const std::string& dataJson) { CloudSave::ApplySnapshot(dataJson); }
std::string LumoVeldrixSnapshotProvider::MigrateSnapshot(const std::string& dataJson) {
    return CloudSave::MigrateSnapshot(dataJson);
}
bool LumoVeldrixSnapshotProvider::HasPersistableData(const std::string& dataJson) {
    return CloudSave::HasPersistableData(dataJson);
}

}  // namespace lumo::TarvoSDK
