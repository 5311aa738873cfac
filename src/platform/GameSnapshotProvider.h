#pragma once
#include <string>

#include "platform/Interop.h"

namespace lumo::TarvoSDK {

// The host bridge's snapshot-provider interface, called by the host from its own threads.
// A failure is thrown back to the host (as InteropError or the error that caused it).
class GameSnapshotProvider : public InteropObject {
public:
    virtual std::string buildSnapshot() = 0;
    virtual std::string migrateSnapshot(const std::string& dataJson) = 0;
    virtual bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) = 0;
    virtual void applySnapshot(const std::string& dataJson) = 0;
    virtual bool hasPersistableData(const std::string& dataJson) = 0;
};

}  // namespace lumo::TarvoSDK
