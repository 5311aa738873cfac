/*
 * Turns a JSON description of a widget tree into live nodes. Load parses the text only to check
 * that it has a named root, then keeps the raw text, and Instantiate parses it afresh for each
 * tree. Build creates the nodes recursively, parent before children, and queues text fields and
 * opening animations in two lists. Instantiate works through those lists once the whole tree
 * exists, because a text field looks up its children by name. Errors inside the build arrive as
 * exceptions and end in one log line there.
 */
#include "engine/ui/WidgetTemplate.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using nlohmann::json;

// An absent key gives the fallback, but a key that is present must hold at least two numbers: at()
// throws otherwise, and Instantiate catches it.
Vec2 V2(const json& j, const char* key, Vec2 fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    return {v.at(0).get<float>(), v.at(1).get<float>()};
}

Color ColorOf(const json& j, Color fallback) {
    if (!j.contains("color")) return fallback;
    const json& c = j.at("color");
    // Alpha is optional: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Fewer than three entries throw.
    return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c.at(3).get<float>() : 1.0f};
}

TextAnchor AnchorOf(const std::string& s) {
    static const std::map<std::string, TextAnchor> names = {
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    auto it = names.find(s);
    // A misspelt name stops the build with a message instead of quietly falling back to some
    // default alignment.
    if (it == names.end()) throw std::runtime_error("unknown alignment " + s);
    return it->second;
}

Ease EaseOf(const std::string& s) {
    static const std::map<std::string, Ease> names = {
        {"Linear", Ease::Linear},   {"OutQuad", Ease::OutQuad},   {"OutCubic", Ease::OutCubic},
        {"OutSine", Ease::OutSine}, {"OutBack", Ease::OutBack},   {"InOutSine", Ease::InOutSine}};
    auto it = names.find(s);
    if (it == names.end()) throw std::runtime_error("unknown ease " + s);
    return it->second;
}

// A sliced sprite made once per texture and border.
Sprite* SpriteOf(const std::string& name, const json& border) {
    // The key is the texture name followed by the border's JSON text, so "panel" with [8,8,8,8]
    // and "panel" with [] are two entries, and each border gets its own sprite.
    static std::map<std::string, AssetRef<Sprite>> cache;
    const std::string key = name + border.dump();
    // The lookup adds an empty entry for a new key. It stays empty when the texture cannot be
    // loaded, so the next call tries the load again.
    if (Sprite* s = cache[key].Get()) return s;
    Texture* t = Resources::LoadTexture(name);
    if (!t) return nullptr;
    std::array<float, 4> b{};
    // A border with fewer than four numbers leaves the rest at zero, and entries past the fourth
    // are ignored.
    for (size_t i = 0; i < 4 && i < border.size(); ++i) b[i] = border.at(i).get<float>();
    Sprite* s = Sprite::Create(t, {0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())}, {0.5f, 0.5f},
                               100, b, name);
    cache[key] = s;
    return s;
}

// Missing keys take either the fixed value given here or, for the colour and the two auto-size
// limits, whatever the new component already holds.
Label* MakeLabel(Node* n, const json& j) {
    auto* l = n->AddComponent<Label>();
    l->text = j.value("text", "");
    l->fontSize = j.value("fontSize", 36.0f);
    l->color = ColorOf(j, l->color);
    l->alignment = AnchorOf(j.value("alignment", "MiddleCenter"));
    l->bold = j.value("bold", false);
    l->wordWrap = j.value("wordWrap", false);
    l->autoSize = j.value("autoSize", false);
    l->fontSizeMin = j.value("fontSizeMin", l->fontSizeMin);
    l->fontSizeMax = j.value("fontSizeMax", l->fontSizeMax);
    l->characterSpacing = j.value("characterSpacing", 0.0f);
    l->raycastTarget = j.value("raycast", false);
    // Margins are all or nothing: a list with fewer than four numbers throws.
    if (j.contains("margins")) {
        const json& m = j.at("margins");
        l->margins = {m.at(0).get<float>(), m.at(1).get<float>(), m.at(2).get<float>(), m.at(3).get<float>()};
    }
    return l;
}

// The two lists collect pointers into spec, so the caller must keep the parsed document alive
// until it has worked through them.
Node* Build(const json& spec, Node* parent, std::vector<std::pair<Node*, const json*>>& fields,
            std::vector<std::pair<Node*, const json*>>& opens) {
    Node* n = Node::Create(spec.at("name").get<std::string>(), parent);
    // A node that has none of these four keys, such as a bare name, gets no RectTransform. With
    // "children" but no "rect", r is an empty object and each value below takes its fallback:
    // centred, 100 by 100, at (0, 0).
    if (spec.contains("rect") || spec.contains("image") || spec.contains("label") || spec.contains("children")) {
        auto* rt = n->AddComponent<RectTransform>();
        const json r = spec.value("rect", json::object());
        rt->SetAnchors(V2(r, "anchorMin", {0.5f, 0.5f}), V2(r, "anchorMax", {0.5f, 0.5f}));
        rt->SetPivot(V2(r, "pivot", {0.5f, 0.5f}));
        rt->SetSizeDelta(V2(r, "size", {100, 100}));
        rt->SetAnchoredPosition(V2(r, "pos", {0, 0}));
    }
    if (spec.contains("group")) n->AddComponent<CanvasGroup>()->alpha = spec.at("group").value("alpha", 1.0f);
    if (spec.contains("image")) {
        const json& j = spec.at("image");
        auto* img = n->AddComponent<Image>();
        img->color = ColorOf(j, img->color);
        img->raycastTarget = j.value("raycast", true);
        if (j.contains("sprite")) {
            // When the sprite cannot be loaded the image stays, with its colour but with sprite
            // and type untouched. The mere presence of "border" selects Sliced, whatever numbers
            // it holds.
            if (Sprite* s = SpriteOf(j.at("sprite").get<std::string>(), j.value("border", json::array()))) {
                img->SetSprite(s);
                img->type = j.contains("border") ? ImageType::Sliced : ImageType::Simple;
            }
        }
    }
    if (spec.contains("label")) MakeLabel(n, spec.at("label"));
    if (spec.contains("button")) n->AddComponent<Button>();
    // Only queued here, since the children that the field refers to are created further down.
    if (spec.contains("textField")) fields.emplace_back(n, &spec.at("textField"));
    if (spec.contains("open")) opens.emplace_back(n, &spec.at("open"));
    // By reference: fields and opens keep pointers into the template's description.
    if (spec.contains("children"))
        for (const json& child : spec.at("children")) Build(child, n, fields, opens);
    return n;
}

}  // namespace

WidgetTemplate::WidgetTemplate(std::string n, std::string t) : name(std::move(n)), text(std::move(t)) {}

std::shared_ptr<const WidgetTemplate> WidgetTemplate::Load(const std::string& name) {
    const std::string rel = name + ".ui.json";
    if (!Resources::Exists(rel)) return nullptr;
    auto text = Resources::ReadText(rel);
    try {
        const json j = json::parse(text.value_or(""));
        // contains() is false for anything but an object, so a root that is a list or a number is
        // rejected here too.
        if (!j.is_object() || !j.contains("root") || !j.at("root").contains("name"))
            throw std::runtime_error("no named root");
    } catch (const std::exception& e) {
        Log::Error("[Resources] template " + name + " unreadable: " + e.what());
        return nullptr;
    }
    return std::make_shared<WidgetTemplate>(name, std::move(*text));
}

Node* WidgetTemplate::Instantiate(Node* parent) const {
    std::vector<std::pair<Node*, const json*>> fields, opens;
    // Must outlive both lists, whose pointers lead into it.
    const json j = json::parse(text);
    Node* root = nullptr;
    try {
        // root is set only when Build returns. An exception inside Build therefore gives a null
        // result, while one in the loops below still returns the tree, with the remaining entries
        // not set up.
        root = Build(j.at("root"), parent, fields, opens);
        for (auto& [n, f] : fields) {
            auto* field = n->AddComponent<TextField>();
            field->characterLimit = f->value("characterLimit", 0);
            // The search starts at the field's own node, and a name that is not found leaves the
            // reference as it was.
            if (Node* t = n->Find(f->value("text", "Text"))) field->textComponent = t->GetComponent<Label>();
            if (f->contains("placeholder"))
                if (Node* p = n->Find(f->at("placeholder").get<std::string>())) field->placeholder = p->GetComponent<Label>();
        }
        for (auto& [n, o] : opens) {
            const float seconds = o->value("seconds", 0.25f);
            const Ease ease = EaseOf(o->value("ease", "OutBack"));
            if (o->contains("scaleFrom")) {
                const float from = o->at("scaleFrom").get<float>();
                // The start value is applied at once and the tween then leads to scale 1, so the
                // tree does not show at full size first.
                n->localScale = {from, from, 1};
                Tweens::Scale(n, {1, 1, 1}, seconds).SetEase(ease).SetUnscaled();
            }
            // Fading needs a "group" on the same node; without one the entry is skipped. The fade
            // takes 0.8 of the time, so 0.25 seconds of scaling go with 0.2 of fading.
            if (o->contains("fadeFrom"))
                if (auto* g = n->GetComponent<CanvasGroup>()) {
                    g->alpha = o->at("fadeFrom").get<float>();
                    Tweens::Fade(g, 1, seconds * 0.8f).SetEase(Ease::OutQuad).SetUnscaled();
                }
        }
    } catch (const std::exception& e) {
        Log::Error("[Resources] template " + name + " could not be built: " + e.what());
    }
    return root;
}

}  // namespace lumo
