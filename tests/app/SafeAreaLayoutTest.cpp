#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/dialogs/Modals.h"
#include "app/screens/GameScreen.h"
#include "battle/Battle.h"
#include "levels/GateType.h"
#include "engine/core/Node.h"
#include "engine/core/Matrix4.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace lumo {
namespace {

// A notched phone: 66 px under the notch, 51 px over the home indicator (the fixture's screen is 540 x 1170).
constexpr float NotchTop = 66, IndicatorBottom = 51;

class SafeAreaLayout : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SafeArea::SetSimulatedInsets(NotchTop, IndicatorBottom);
    }
    void TearDown() override {
        AppFixture::TearDown();
        SafeArea::ResetForTests();
    }

    // The first active object named name under the screens or the modal layer.
    static Node* Named(const std::string& name) { return Find([&](Node* n) { return n->Name() == name; }); }
    // The first active object whose label reads text.
    static Node* Labelled(const std::string& text) {
        return Find([&](Node* n) {
            const auto* l = n->GetComponent<lumo::Label>();
            return l && l->text == text;
        });
    }
    static Node* Find(const std::function<bool(Node*)>& wanted) {
        const std::function<Node*(Node*)> find = [&](Node* n) -> Node* {
            if (!n->ActiveSelf() || n->IsDestroyed()) return nullptr;
            if (wanted(n)) return n;
            for (int i = 0; i < n->ChildCount(); ++i)
                if (Node* hit = find(n->Child(i))) return hit;
            return nullptr;
        };
        for (Node* under : {App::I->ScreenLayer->GetNode(), App::I->ModalLayer->GetNode()})
            if (Node* n = find(under)) return n;
        return nullptr;
    }

    // The object's rect in screen pixels, its tweened scale included.
    static lumo::Rect OnScreen(Node* n) {
        Canvas* canvas = Canvas::Of(n);
        canvas->UpdateLayout();
        const lumo::Rect r = RectOf(n)->GetRect();
        const Matrix4 toCanvas = canvas->GetNode()->WorldMatrix().Inverse() * n->WorldMatrix();
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y + r.height}}) {
            const Vec3 p = toCanvas.MultiplyPoint({c.x, c.y, 0});
            const Vec2 s = canvas->CanvasToScreen({p.x, p.y});
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    static bool Inside(const lumo::Rect& r, const lumo::Rect& area) {
        constexpr float Slack = 0.5f;  // rounding in the canvas transforms
        return r.x >= area.x - Slack && r.y >= area.y - Slack && r.x + r.width <= area.x + area.width + Slack &&
               r.y + r.height <= area.y + area.height + Slack;
    }

    static bool Covers(const lumo::Rect& r, const lumo::Rect& area) { return Inside(area, r); }

    static std::string Show(const lumo::Rect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }

    // Every named control lies on the safe part; every named background still reaches the edges.
    void ExpectLayout(const std::vector<std::string>& controls, const std::vector<std::string>& backgrounds) {
        const lumo::Rect safe = SafeArea::Get();
        const lumo::Rect screen{0, 0, static_cast<float>(Graphics::ScreenWidth()), static_cast<float>(Graphics::ScreenHeight())};
        for (const std::string& name : controls) {
            Node* n = Named(name);
            ASSERT_NE(n, nullptr) << name;
            EXPECT_TRUE(Inside(OnScreen(n), safe)) << name << " at " << Show(OnScreen(n)) << ", safe " << Show(safe);
        }
        for (const std::string& name : backgrounds) {
            Node* n = Named(name);
            ASSERT_NE(n, nullptr) << name;
            EXPECT_TRUE(Covers(OnScreen(n), screen)) << name << " at " << Show(OnScreen(n));
        }
    }
};

struct ScreenCase {
    const char* name;
    std::function<void()> show;
    std::vector<std::string> controls;     // nearest the notch and the home indicator
    std::vector<std::string> backgrounds;  // full-bleed
};

const std::vector<ScreenCase>& Screens() {
    static const std::vector<ScreenCase> cases = {
        {"home", [] { App::I->ShowHome(); }, {"Play", "Wallet", "Stars", "UPGRADE", "SETTINGS"}, {"Shade"}},
        {"game", [] { App::I->StartLevel(1); }, {"Top", "Pause", "Item0", "Overdrive", "Shield", "Banner"}, {"Pad"}},
        {"boss level", [] { App::I->StartLevel(10); }, {"Top", "Destroyed", "Item2", "Overdrive"}, {"Pad"}},
        {"shop", [] { App::I->ShowHome(), Modals::Shop(nullptr); }, {"Body", "Close"}, {"Dim"}},
    };
    return cases;
}

TEST_F(SafeAreaLayout, ControlsStayOffTheNotchAndTheHomeIndicator) {
    Launch();
    for (const ScreenCase& c : Screens()) {
        SCOPED_TRACE(c.name);
        c.show();
        Frames(2);
        ExpectLayout(c.controls, c.backgrounds);
    }
}

// A screen built before the insets change (a rotation, a window moved to another display) refits.
TEST_F(SafeAreaLayout, ScreensRefitWhenTheSafeAreaChanges) {
    SafeArea::SetSimulatedInsets(0, 0);
    Launch();
    App::I->StartLevel(1);
    Frames(2);
    const float topBefore = OnScreen(Named("Top")).y;
    SafeArea::SetSimulatedInsets(NotchTop, IndicatorBottom);
    Frames(1);
    EXPECT_FLOAT_EQ(OnScreen(Named("Top")).y, topBefore - NotchTop);
    ExpectLayout({"Top", "Item0", "Overdrive"}, {"Pad"});
}

// The boss plate spans the screen's top; while it shows, the chip column and the combo read move
// below it instead of lying over its ends.
TEST_F(SafeAreaLayout, ChipsAndComboClearTheBossPlate) {
    App::Options autoAim;
    autoAim.autoAim = true;
    Launch(autoAim);
    App::I->StartLevel(10);
    auto* game = dynamic_cast<GameScreen*>(App::I->Current);
    ASSERT_NE(game, nullptr);
    game->B()->Grant(GateType::Multi);
    const auto hud = [&] {
        game->B()->combo = 50;
        game->B()->comboTimer = 1;
        game->B()->carry.shield = game->B()->carry.maxShield;
        Frames(1);
        return std::array<lumo::Rect, 3>{OnScreen(Named("Chip0")), OnScreen(Labelled("x50")), OnScreen(Labelled("COMBO"))};
    };
    const auto before = hud();
    for (int f = 0; f < 1500 && !Named("Boss"); ++f) {
        game->B()->carry.shield = game->B()->carry.maxShield;
        Frames(1, 0.05f);
    }
    ASSERT_NE(Named("Boss"), nullptr) << "the boss never arrived";
    const lumo::Rect plate = OnScreen(Named("Boss"));
    const auto after = hud();
    const auto overlaps = [](const lumo::Rect& a, const lumo::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (size_t i = 0; i < after.size(); ++i) {
        // The chip and the combo figure sat on the plate's place; the word under the figure moves with it.
        if (i < 2) {
            EXPECT_TRUE(overlaps(before[i], plate)) << "item " << i << " lay over the plate's place before it came";
        }
        EXPECT_FALSE(overlaps(after[i], plate)) << "item " << i << " at " << Show(after[i]) << ", plate " << Show(plate);
    }
}

}  // namespace
}  // namespace lumo
