#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace lumo {

// The game's side of the engine's interop with the host platform's code: host objects created
// by class name, their methods called by name with text and boolean arguments, and game objects
// (listeners, providers) handed to the host, which may call them on its own threads.
// Every failure of the other side surfaces as an InteropError.
class InteropError : public std::runtime_error {
public:
    explicit InteropError(const std::string& message) : std::runtime_error(message) {}
};

// Anything that can be passed across: the host's activity, a host object, a game proxy.
class InteropObject {
public:
    virtual ~InteropObject() = default;
};
using InteropRef = std::shared_ptr<InteropObject>;
using InteropValue = std::variant<std::monostate, bool, std::string, InteropRef>;

// An instance of a host class.
class HostObject : public InteropObject {
public:
    // Calls a method by name; an unknown method or a failure inside it throws InteropError.
    virtual InteropValue Call(const std::string& method, const std::vector<InteropValue>& args) = 0;
};

namespace Interop {

using Constructor = std::function<std::shared_ptr<HostObject>()>;

// Makes a host class known by its fully qualified name (the host does this at start).
void RegisterClass(const std::string& className, Constructor construct);
// A new instance made with no arguments; throws InteropError when the class is unknown.
std::shared_ptr<HostObject> New(const std::string& className);

// The host's current activity, handed to the host when it is initialised; throws when none.
InteropRef CurrentActivity();
void SetCurrentActivity(InteropRef activity);

// Result conversions for the game's calls; a result of another kind throws InteropError.
bool AsBool(const InteropValue& v, const std::string& method);
std::string AsString(const InteropValue& v, const std::string& method);

void ResetForTests();

}  // namespace Interop
}  // namespace lumo
