/*
 * Keeps the host classes' constructors by name, together with the current activity, in one
 * registry whose mutex covers each access because the host has threads of its own. Classes and the
 * activity must be set before New and CurrentActivity ask for them, or those throw. AsBool and
 * AsString then turn call results into plain values.
 */
#include "platform/Interop.h"

#include <map>
#include <mutex>

namespace lumo::Interop {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, Constructor> classes;
    InteropRef activity;
};

Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

void RegisterClass(const std::string& className, Constructor construct) {
    std::lock_guard<std::mutex> g(R().lock);
    R().classes[className] = std::move(construct);
}

std::shared_ptr<HostObject> New(const std::string& className) {
    // The constructor is copied out and run after the lock is released; one that itself called New
    // or RegisterClass would otherwise block on this non-recursive mutex.
    Constructor construct;
    {
        std::lock_guard<std::mutex> g(R().lock);
        auto it = R().classes.find(className);
        if (it == R().classes.end()) throw InteropError("class not found: " + className);
        construct = it->second;
    }
    std::shared_ptr<HostObject> object = construct();
    if (!object) throw InteropError("constructor of " + className + " returned nothing");
    return object;
}

InteropRef CurrentActivity() {
    std::lock_guard<std::mutex> g(R().lock);
    if (!R().activity) throw InteropError("no current activity");
    return R().activity;
}

void SetCurrentActivity(InteropRef activity) {
    std::lock_guard<std::mutex> g(R().lock);
    R().activity = std::move(activity);
}

bool AsBool(const InteropValue& v, const std::string& method) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    throw InteropError(method + " did not return a boolean");
}

std::string AsString(const InteropValue& v, const std::string& method) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    // An empty result reads as an empty string, whereas AsBool rejects it.
    if (std::holds_alternative<std::monostate>(v)) return {};
    throw InteropError(method + " did not return a string");
}

void ResetForTests() {
    std::lock_guard<std::mutex> g(R().lock);
    R().classes.clear();
    R().activity.reset();
}

}  // namespace lumo::Interop
