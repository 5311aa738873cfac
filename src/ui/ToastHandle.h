#pragma once
#include <memory>

namespace lumo {

struct ToastEntry;

// Refers to one toast request. Active while its entry exists and has not finished; a request that
// showed nothing gives a handle that is never active.
class ToastHandle {
public:
    ToastHandle() = default;
    explicit ToastHandle(std::weak_ptr<ToastEntry> e) : entry(std::move(e)) {}
    bool IsActive() const;
    // A queued toast leaves the queue; a visible one not yet fading out starts fading now.
    void Close();

private:
    std::weak_ptr<ToastEntry> entry;
};

}  // namespace lumo
