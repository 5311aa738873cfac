#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

// A dialog: a full-screen dim that swallows touches, a centred plate (Body, where callers build
// the content in plate coordinates) with a title and an accent line, an optional close button and
// an opening animation on unscaled time. Open dialogs form a stack, oldest first; the back key acts
// on Top. Dialogs open into the layer given to SetLayer (the application root's modal layer);
// without one Open logs an error and returns null. A dialog whose objects are destroyed some
// other way (its layer went) leaves the stack and still runs OnDispose.
// Stopped by the root's lifetime; tests start clean through the same Stop().
class Modal : public Component {
public:
    RectTransform* Body = nullptr;
    bool Dismissable = true;
    // Runs when the dialog is closed one by one; not by CloseAll.
    std::function<void()> OnClose;
    // Runs whenever the dialog goes away; detaches listeners.
    std::function<void()> OnDispose;

    static Modal* Open(const std::string& title, Color accent, Vec2 size, bool dismissable = true);
    static Modal* Top();
    static const std::vector<Modal*>& Stack();
    static void CloseAll();
    // Close if Dismissable, else nothing.
    void Back();
    // Removes it from the stack, stops the tweens of everything under it (inactive objects too),
    // runs OnDispose then OnClose, and destroys its objects. A second call does nothing.
    void Close();

    static void SetLayer(RectTransform* layer);
    static RectTransform* Layer();

    static constexpr float OpenSeconds = 0.16f;
    static constexpr float OpenScale = 0.1f;

    void OnDestroy() override;
    // Forgets the stack and the layer.
    static void Stop();

private:
    void Dispose();
    bool closed = false;
};

}  // namespace lumo
