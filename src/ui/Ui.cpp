/*
 * Builds widgets out of nodes, images and labels. Rect makes a node on the UI layer, Img and Text
 * put a component on it, and Icon, Plate, Button and Stars are assembled from those. The shared
 * sprites are made on first use and kept in one cache beside the art functions handed in, so
 * SetArt belongs before the first widgets and Stop clears both. The safe-area functions work
 * through anchors, as fractions of the parent.
 */
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/SafeArea.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"
#include "shared/Palette.h"
#include "ui/PressFeedback.h"

namespace lumo::Ui {
namespace {

constexpr int CutSize = 64;
// The corner cuts reach about 18 pixels in, so a border of 24 keeps them whole when the sprite is
// sliced and stretched.
constexpr float CutBorder = 24;
constexpr float CutPixelsPerUnit = 100;

struct Cache {
    Art art;
    AssetRef<Sprite> fill, frame, glow, white;
    AssetRef<Texture> plainWhite;
    bool warnedArt = false;
};

Cache& C() {
    static Cache c;
    return c;
}

Sprite* WholeSprite(Texture* t, const char* name, std::array<float, 4> border = {}) {
    return Sprite::Create(t, {0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())}, {0.5f, 0.5f},
                          CutPixelsPerUnit, border, name);
}

// A plain white texture for when no art was handed in (tests, tools).
Texture* PlainWhite() {
    Cache& c = C();
    if (!c.plainWhite) {
        Texture* t = Texture::Create(4, 4, FilterMode::Bilinear, "UiWhite");
        for (Color32& p : t->MutablePixels()) p = {255, 255, 255, 255};
        t->Apply();
        c.plainWhite = t;
    }
    return c.plainWhite.Get();
}

// Falls back to plain white both when no function was handed in and when it returns null. The note
// is logged once until Stop resets the cache.
Texture* ArtTexture(const std::function<Texture*()>& f) {
    if (f) {
        if (Texture* t = f()) return t;
    }
    if (!C().warnedArt) {
        Log::Info("[UI] no art handed in; plain white stands in for icons and glows");
        C().warnedArt = true;
    }
    return PlainWhite();
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

lumo::Label* FindLabel(const Node* n) {
    for (const auto& ch : n->Children()) {
        if (ch->IsDestroyed()) continue;
        if (auto* l = ch->GetComponent<lumo::Label>()) return l;
        if (auto* l = FindLabel(ch.get())) return l;
    }
    return nullptr;
}

}  // namespace

// Glow and White keep the sprite from their first use, so art has to be handed in before then to
// show there; icons are asked for on each call.
void SetArt(Art art) { C().art = std::move(art); }

void PlaySound(std::string_view name) {
    if (C().art.playSound) C().art.playSound(name);
}

Color Hex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6) return {0, 0, 0, 0};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = HexDigit(hex[static_cast<size_t>(i)]);
        if (v[i] < 0) return {0, 0, 0, 0};
    }
    // Joins two digits into a channel: "7C" is 7 x 16 + 12 = 124, or about 0.486.
    auto ch = [&](int i) { return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.0f; };
    return {ch(0), ch(2), ch(4), 1};
}

Color A(Color c, float a) {
    c.a = a;
    return c;
}

Color Towards(Color c, Color d, float t, bool withAlpha) {
    auto mix = [t](float a, float b) { return Lerp(a, b, t); };
    return {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), withAlpha ? mix(c.a, d.a) : c.a};
}

// These are set while the program starts, and the order of that between source files is not fixed,
// so a global in another file must not copy one of them in its own initialiser.
const Color Bg = Hex("05060F");
const Color Panel = Hex("0A0F24");
const Color Cyan = Color::FromBytes(Palette::Cyan);
const Color Magenta = Color::FromBytes(Palette::Magenta);
const Color Yellow = Color::FromBytes(Palette::Yellow);
const Color Orange = Color::FromBytes(Palette::Orange);
const Color Green = Color::FromBytes(Palette::Green);
const Color Purple = Color::FromBytes(Palette::Purple);
const Color Red = Color::FromBytes(Palette::Red);
const Color Steel = Color::FromBytes(Palette::Steel);
const Color Gold = Color::FromBytes(Palette::Gold);
const Color Blue = Color::FromBytes(Palette::Blue);
const Color Muted = Hex("7C8AB8");

SdfFont* Font() {
    static const std::string resource = "Fonts/Display SDF.ttf";
    if (Resources::Exists(resource))
        if (SdfFont* f = SdfFont::Load(Resources::Root() + "/" + resource)) return f;
    return SdfFont::Default();
}

bool FontHasAll(std::string_view text) {
    const SdfFont* f = Font();
    return f && TextLayout::FontHasAll(*f, text);
}

// Takes c as the distance inside the shape, the nearest of four edges and two diagonals, and turns
// it into a soft-edged alpha. With row 0 at the bottom, d1 cuts the bottom right corner and d2 the
// top left: in row 0 the alpha is 0.5 at x = 45 and 0 at x = 46.
std::vector<Color32> CutPixels(bool outline) {
    std::vector<Color32> px(static_cast<size_t>(CutSize * CutSize));
    for (int y = 0; y < CutSize; ++y) {
        for (int x = 0; x < CutSize; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float e = static_cast<float>(std::min({x, 63 - x, y, 63 - y})) + 0.5f;
            const float d1 = (fy - fx + 45) * 0.7071f + 0.5f;
            const float d2 = (fx - fy + 45) * 0.7071f + 0.5f;
            const float c = std::min({e, d1, d2});
            float alpha = std::clamp(c, 0.0f, 1.0f);
            // Fades the inside out to leave a line: c of 0.5, 1.5, 2.5, 3.5 and 4.5 gives alpha
            // 0.5, 1, 1, 0.5 and 0.
            if (outline) alpha *= std::clamp(4 - c, 0.0f, 1.0f);
            px[static_cast<size_t>(y * CutSize + x)] = Color{1, 1, 1, alpha}.ToBytes();
        }
    }
    return px;
}

Sprite* Cut(bool outline) {
    Texture* t = Texture::Create(CutSize, CutSize, FilterMode::Bilinear, outline ? "UiFrame" : "UiFill");
    t->SetPixels32(CutPixels(outline));
    t->Apply();
    return WholeSprite(t, outline ? "Frame" : "Fill", {CutBorder, CutBorder, CutBorder, CutBorder});
}

Sprite* Fill() {
    if (!C().fill) C().fill = Cut(false);
    return C().fill.Get();
}

Sprite* Frame() {
    if (!C().frame) C().frame = Cut(true);
    return C().frame.Get();
}

Sprite* Glow() {
    if (!C().glow) C().glow = WholeSprite(ArtTexture(C().art.dot), "Glow");
    return C().glow.Get();
}

Sprite* White() {
    if (!C().white) C().white = WholeSprite(ArtTexture(C().art.white), "White");
    return C().white.Get();
}

RectTransform* Rect(const std::string& name, Parent parent) {
    Node* n = Node::Create(name, parent.node);
    n->SetLayer(Layer);
    return n->AddComponent<RectTransform>();
}

RectTransform* Place(Parent c, Vec2 anchor, Vec2 pos, Vec2 size) {
    RectTransform* rt = RectOf(c.node);
    if (!rt) return nullptr;
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

RectTransform* Stretch(Parent c, float inset) {
    RectTransform* rt = RectOf(c.node);
    if (!rt) return nullptr;
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({inset, inset});
    rt->SetOffsetMax({-inset, -inset});
    return rt;
}

// Images let the pointer through by default, so decoration does not take clicks; Button and
// GrowHitArea switch it on for theirs.
Image* Img(Parent parent, const std::string& name, Sprite* sprite, Color color, bool sliced) {
    RectTransform* rt = Rect(name, parent);
    auto* img = rt->GetNode()->AddComponent<Image>();
    img->SetSprite(sprite);
    img->color = color;
    img->type = sliced ? ImageType::Sliced : ImageType::Simple;
    img->raycastTarget = false;
    return img;
}

Image* Icon(Parent parent, const std::string& icon, float size, Color color) {
    Sprite* s = C().art.icon ? C().art.icon(icon) : nullptr;
    Image* img = Img(parent, icon, s ? s : White(), color, false);
    RectOf(img->GetNode())->SetSizeDelta({size, size});
    return img;
}

namespace {
float& Scale() {
    static float scale = 1;
    return scale;
}
}  // namespace

void SetTextScale(float scale) { Scale() = std::clamp(scale, 1.0f, MaxTextScale); }

float TextScale() { return Scale(); }

lumo::Label* Text(Parent parent, const std::string& value, float size, Color color, TextAnchor align) {
    RectTransform* rt = Rect("Text", parent);
    auto* l = rt->GetNode()->AddComponent<lumo::Label>();
    l->font = Font();
    l->fontSize = size;
    if (Scale() > 1) {
        // Larger where the box has room, never smaller than the size the layout was made for.
        l->autoSize = true;
        l->fontSizeMin = size;
        l->fontSizeMax = size * Scale();
    }
    l->color = color;
    l->alignment = align;
    l->bold = true;
    l->italic = true;
    l->wordWrap = false;
    l->overflow = TextOverflow::Overflow;
    l->characterSpacing = 4;
    l->raycastTarget = false;
    l->text = value;
    return l;
}

// The fill is the plate's own node and the frame its stretched child, so the returned rect moves
// and sizes both. The fill colour is Panel moved 8 percent towards the accent.
RectTransform* Plate(Parent parent, const std::string& name, Color accent, float fillAlpha) {
    Image* fill = Img(parent, name, Fill(), A(Towards(Panel, accent, 0.08f), fillAlpha), true);
    Image* frame = Img(fill, "Frame", Frame(), accent, true);
    Stretch(frame, 0);
    return RectOf(fill->GetNode());
}

lumo::Button* Button(Parent parent, const std::string& label, Color accent, std::function<void()> onClick,
                     float fontSize, bool solid) {
    RectTransform* plate = Plate(parent, "Btn " + label, accent, 0.92f);
    Node* n = plate->GetNode();
    auto* fill = n->GetComponent<Image>();
    // Img turned this off; the plate is what the pointer has to hit, since frame and text let it
    // through.
    fill->raycastTarget = true;
    if (solid) fill->color = {accent.r * 0.4f, accent.g * 0.4f, accent.b * 0.4f, 0.96f};
    auto* button = n->AddComponent<lumo::Button>();
    if (!label.empty()) {
        const Color c = solid ? Color{1, 1, 1, 1} : Towards(accent, {1, 1, 1, 1}, 0.35f, true);
        lumo::Label* text = Text(n, label, fontSize, c, TextAnchor::MiddleCenter);
        Stretch(text, 0);
        // Replaces the limits set by Text: a long label may shrink to 20 to fit the plate, where
        // plain text would keep its size.
        text->autoSize = true;
        text->fontSizeMin = 20;
        text->fontSizeMax = fontSize * Scale();
        text->margins = {14, 2, 14, 2};
    }
    n->AddComponent<PressFeedback>();
    if (onClick) button->onClick.Add(std::move(onClick));
    return button;
}

lumo::Label* Label(const lumo::Button* button) { return button ? FindLabel(button->GetNode()) : nullptr; }

void SetEnabledLook(lumo::Button* button, bool on) {
    if (!button) return;
    Node* n = button->GetNode();
    auto* g = n->GetComponent<CanvasGroup>();
    if (!g) g = n->AddComponent<CanvasGroup>();
    g->alpha = on ? 1.0f : 0.4f;
}

// Values of got below 0 or above 3 behave like 0 and 3. With a size of 100 the stars sit at x =
// -115, 0 and 115.
RectTransform* Stars(Parent parent, int got, float size) {
    RectTransform* row = Rect("Stars", parent);
    for (int i = 0; i < 3; ++i) {
        const Color c = i < got ? Yellow : A(Muted, 0.35f);
        Image* star = Icon(row, "Star", size, c);
        RectTransform* rt = RectOf(star->GetNode());
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetAnchoredPosition({static_cast<float>(i - 1) * size * 1.15f, 0});
    }
    return row;
}

std::string Num(int64_t v) {
    // The magnitude as unsigned, so the most negative value keeps its digits.
    uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits = std::to_string(m);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 has 7 digits, so
        // commas come before indexes 1 and 4, giving 1,234,567. The test on i keeps 123456 from
        // starting with one.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

void GrowHitArea(lumo::Button* button, Vec2 min) {
    RectTransform* rt = button ? RectOf(button->GetNode()) : nullptr;
    if (!rt) return;
    const Vec2 size = rt->SizeDelta();
    // Half of what is missing goes on each side: a button of 100 x 60 with a minimum of 124 x 124
    // gets 12 and 32. An axis already large enough gets 0, so the area does not shrink.
    const Vec2 pad{std::max(0.0f, (min.x - size.x) / 2), std::max(0.0f, (min.y - size.y) / 2)};
    // Under the plate's frame and on the fill's sprite, so it joins the fill's batch: no extra draw call.
    Image* hit = Img(button->GetNode(), "Hit", Fill(), {1, 1, 1, 0}, false);
    hit->raycastTarget = true;
    hit->GetNode()->SetAsFirstSibling();
    RectTransform* hr = Stretch(RectOf(hit->GetNode()), 0);
    hr->SetOffsetMin({-pad.x, -pad.y});
    hr->SetOffsetMax({pad.x, pad.y});
}

// Turns the safe area from pixels into fractions of the screen, so rt's parent has to cover the
// screen. On a 1000 x 2000 screen with 100 pixels cut off at top and bottom, the vertical anchors
// are 0.05 and 0.95. Zero offsets put the edges exactly on them.
void FitSafeArea(RectTransform* rt) {
    const float w = static_cast<float>(Graphics::ScreenWidth()), h = static_cast<float>(Graphics::ScreenHeight());
    if (!rt || w <= 0 || h <= 0) return;
    const lumo::Rect s = SafeArea::Get();
    rt->SetAnchors({s.x / w, s.y / h}, {(s.x + s.width) / w, (s.y + s.height) / h});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
}

void BleedSafeArea(RectTransform* rt) {
    const float w = static_cast<float>(Graphics::ScreenWidth()), h = static_cast<float>(Graphics::ScreenHeight());
    const lumo::Rect s = SafeArea::Get();
    if (!rt || w <= 0 || h <= 0 || s.width <= 0 || s.height <= 0) return;
    // The parent spans s; the screen's corners in the parent's own 0..1 anchor space.
    const float sw = s.width / w, sh = s.height / h, sx = s.x / w, sy = s.y / h;
    // Undoes the fit. With a safe height of 0.9 starting at 0.05, the vertical anchors are -0.05 /
    // 0.9, about -0.056, and 0.95 / 0.9, about 1.056, beyond the parent on both sides.
    rt->SetAnchors({(0 - sx) / sw, (0 - sy) / sh}, {(1 - sx) / sw, (1 - sy) / sh});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
}

void Stop() {
    Scale() = 1;
    Cache& c = C();
    // A fresh cache drops the art, the sprites and the record of the logged note together, so the
    // next use builds the sprites again from whatever art is set by then.
    c = Cache{};
}

}  // namespace lumo::Ui
