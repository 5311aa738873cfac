#pragma once
#include <functional>
#include <string>

namespace lumo::TarvoSDK {

// What the SDK package needs of the application root, which implements it. Main thread only.
class AppRoot {
public:
    virtual ~AppRoot() = default;

    virtual void ShowBoot() = 0;
    virtual void ShowHome() = 0;
    virtual bool IsBootScreenShowing() const = 0;

    // A toast with a merge key (toasts sharing a key replace or merge into each other).
    virtual void ShowToast(const std::string& text, const std::string& mergeKey) = 0;
    virtual void HideAllToasts() = 0;

    // Closes the gift-code panel if one is open (it belongs to the application's dialogs).
    virtual void CloseGiftCodePanel() = 0;
    // Marks the back key as consumed in this frame, so the root does not act on it too.
    virtual void MarkBackHandled() = 0;

    // Reads a file packaged with the application. done is called exactly once, on the main
    // thread and never from inside this call: with the text, or with ok false and an error after a
    // failure or when timeoutMs pass first.
    struct FileAnswer {
        bool ok = false;
        std::string text;
        std::string error;
    };
    virtual void ReadPackagedFile(const std::string& relativePath, int timeoutMs,
                                  std::function<void(const FileAnswer&)> done) = 0;
};

}  // namespace lumo::TarvoSDK
