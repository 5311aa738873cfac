#pragma once
#include <memory>
#include <string>

namespace lumo {

class Node;

// A widget tree described by a data file under the assets folder, loaded by name:
// "UI/TarvoSdkGiftCode" reads UI/TarvoSdkGiftCode.ui.json. Each node has a name, an optional
// "rect" (anchorMin, anchorMax, pivot, pos, size), optional components ("image" with colour,
// sprite and slice border, "label", "button", "textField" naming its text and placeholder
// children, "group") and "children"; an "open" entry plays an opening animation (scale and fade
// from given values, on unscaled time) each time the tree is instantiated. Code finds the parts
// by their names, so the layout can change without it.
class WidgetTemplate {
public:
    // Null when the file is missing (quietly) or cannot be read as a template (with a log line).
    static std::shared_ptr<const WidgetTemplate> Load(const std::string& name);

    const std::string& Name() const { return name; }
    // A new tree under parent (a scene root when null); its root carries the template's root name.
    Node* Instantiate(Node* parent) const;

    WidgetTemplate(std::string name, std::string text);

private:
    std::string name;
    std::string text;
};

}  // namespace lumo
