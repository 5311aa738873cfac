#pragma once
#include <functional>
#include <string>

namespace lumo {

// Files the player takes away or hands over where the platform has a way (the browser: a download
// and a file picker). A host that can installs its backend; without one nothing is offered and
// the calls do nothing. Main thread only: a picked file is delivered by the host at the start of a
// frame, never from inside the platform's own event.
namespace FileExchange {

struct Backend {
    std::function<void(const std::string& name, const std::string& bytes)> save;
    std::function<void()> pick;  // opens the picker; the host answers with Picked, then Deliver
};
void SetBackend(Backend backend);
bool Available();

void Save(const std::string& name, const std::string& bytes);
// done runs with the bytes of the file the player picks (never when the player cancels).
void Pick(std::function<void(const std::string& bytes)> done);

// The host's side: the picked file's bytes, then, at the start of a frame, their delivery.
void Picked(std::string bytes);
void Deliver();

}  // namespace FileExchange
}  // namespace lumo
