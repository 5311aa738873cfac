#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/gfx/SdfFont.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

// The game's UI kit: the palette, the display font, chamfered plates and the widget builders every
// screen and dialog is made with. Sizes and positions are canvas units. The procedural art
// (icons, the glow dot, the white texture) and the sound of a click live with the presentation,
// which this layer does not know: the application hands them in through SetArt; until it does,
// plain white stand-ins are used and clicks are silent. Stopped by the root's lifetime; tests start clean through the same Stop().
namespace Ui {

// The parent of a new widget: a node or any component of one.
struct Parent {
    Node* node = nullptr;
    Parent(Node* n) : node(n) {}                                  // NOLINT: implicit on purpose
    Parent(const Component* c) : node(c ? c->GetNode() : nullptr) {}  // NOLINT
};

struct Art {
    std::function<Sprite*(std::string_view name)> icon;
    std::function<Texture*()> dot;
    std::function<Texture*()> white;
    std::function<void(std::string_view sound)> playSound;
};
void SetArt(Art art);
void PlaySound(std::string_view name);

// The UI layer every widget is on.
constexpr int Layer = 5;
constexpr float SizeBody = 54;

// "#" + six hex digits (the '#' is optional); anything else gives transparent black.
Color Hex(std::string_view hex);
Color A(Color c, float a);
// c moved t (0 to 1) of the way towards d (red, green, blue; alpha too when withAlpha).
Color Towards(Color c, Color d, float t, bool withAlpha = false);

extern const Color Bg, Panel, Cyan, Magenta, Yellow, Orange, Green, Purple, Red, Steel, Gold, Blue, Muted;

// Cached assets, made on first use.
SdfFont* Font();
// Whether Font() has a glyph for every character of text (others draw as '?').
bool FontHasAll(std::string_view text);
Sprite* Fill();
Sprite* Frame();
Sprite* Glow();
Sprite* White();
// The 64 x 64 chamfered plate: solid, or outline only; its pixels, row 0 at the bottom.
std::vector<Color32> CutPixels(bool outline);
Sprite* Cut(bool outline);

RectTransform* Rect(const std::string& name, Parent parent);
// Anchors both at `anchor`, pivot centred, anchored position and size. Works on any widget.
RectTransform* Place(Parent c, Vec2 anchor, Vec2 pos, Vec2 size);
template <typename T>
T* Place(T* c, Vec2 anchor, Vec2 pos, Vec2 size) {
    Place(Parent(c), anchor, pos, size);
    return c;
}
RectTransform* Stretch(Parent c, float inset);
template <typename T>
T* Stretch(T* c, float inset) {
    Stretch(Parent(c), inset);
    return c;
}
Image* Img(Parent parent, const std::string& name, Sprite* sprite, Color color, bool sliced);
Image* Icon(Parent parent, const std::string& icon, float size, Color color);
// The player's text size (1 to MaxTextScale) for every text made from now on: a text grows up to
// size x scale as far as its box has room and never below size, so layouts hold.
constexpr float MaxTextScale = 1.3f;
void SetTextScale(float scale);
float TextScale();
lumo::Label* Text(Parent parent, const std::string& value, float size, Color color, TextAnchor align);
RectTransform* Plate(Parent parent, const std::string& name, Color accent, float fillAlpha);
lumo::Button* Button(Parent parent, const std::string& label, Color accent, std::function<void()> onClick,
                     float fontSize, bool solid);
// Smallest area, in canvas units, a finger can hit reliably on a phone.
constexpr float MinTouch = 124;
// Lets a small placed button catch the pointer over at least min around its centre, through an
// invisible child "Hit"; the look is unchanged. Call it once the button has its size.
void GrowHitArea(lumo::Button* button, Vec2 min = {MinTouch, MinTouch});
// The first label under the button, inactive ones included; null when it has none.
lumo::Label* Label(const lumo::Button* button);
// Opacity 1 or 0.4 through a group on the button; it stays clickable.
void SetEnabledLook(lumo::Button* button, bool on);
RectTransform* Stars(Parent parent, int got, float size);
// Comma thousands separators, no decimals, whatever the device language.
std::string Num(int64_t v);
void FitSafeArea(RectTransform* rt);
// Anchors rt, a child of a rect fitted to the safe area, so that it covers the whole screen again
// (backgrounds, touch areas); with no insets it is stretched over its parent. Does nothing if the
// screen or its safe area is empty.
void BleedSafeArea(RectTransform* rt);

// Forgets the art handed in and the cached styles.
void Stop();

}  // namespace Ui
}  // namespace lumo
