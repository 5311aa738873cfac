/*
 * Builds one tall screen that shows the widgets of the UI kit together, for looking at and for
 * scripts to press. Build gives the kit its pictures, makes the camera and canvas through
 * SceneRoot, then fills a safe-area rect section by section from top to bottom. The sections sit
 * at fixed offsets from the top centre, so one that grows pushes nothing down and those below it
 * have to be moved by hand. The last row of buttons runs the small functions that open the dialog
 * and show the toasts.
 */
#include "driver/UiSheetScene.h"

#include <string>

#include "app/SceneRoot.h"
#include "app/ScreenFit.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextField.h"
#include "ui/CoinToast.h"
#include "ui/Modal.h"
#include "ui/Toast.h"
#include "ui/Ui.h"
#include "view/TexGen.h"

namespace lumo::UiSheet {
namespace {

// The same id goes to CoinToast::Install and to OnChanged in the CREDITS button, so the button
// reports on the id the toast was installed with.
constexpr int CreditId = 1;

// The back key closes the top dialog, as the application root will do.
class BackKey : public Component {
public:
    // GetKeyDown holds for the frame of the press, so keeping Escape down sends one Back and does
    // not run through the whole stack. With no dialog open Top returns null and the key does
    // nothing.
    void Update() override {
        if (Input::GetKeyDown(Key::Escape))
            if (Modal* top = Modal::Top()) top->Back();
    }
};

// The text is left-aligned in a box placed by its middle: at x 0 and width 1000 it starts 500
// units left of the centre line, where the TEXT row starts too. The anchor is the parent's top
// edge, so further down means a more negative y.
Label* Caption(Node* parent, const std::string& text, Vec2 pos, float width = 1000) {
    Label* l = Ui::Text(parent, text, 26, Ui::Muted, TextAnchor::MiddleLeft);
    Ui::Place(l, {0.5f, 1}, pos, {width, 36});
    l->characterSpacing = 10;
    return l;
}

void Swatches(Node* root, float y) {
    struct Swatch {
        const char* name;
        Color c;
    };
    const Swatch palette[] = {{"BG", Ui::Bg},         {"PANEL", Ui::Panel},   {"CYAN", Ui::Cyan},
                              {"MAGENTA", Ui::Magenta}, {"YELLOW", Ui::Yellow}, {"ORANGE", Ui::Orange},
                              {"GREEN", Ui::Green},   {"PURPLE", Ui::Purple}, {"RED", Ui::Red},
                              {"STEEL", Ui::Steel},   {"GOLD", Ui::Gold},     {"BLUE", Ui::Blue},
                              {"MUTED", Ui::Muted}};
    // Thirteen chips 80 apart run from -480 to -480 + 80 * 12 = 480, so the row is centred. The
    // bound is written by hand: one more colour needs it raised, and the start moved left by 40 to
    // stay centred.
    for (int i = 0; i < 13; ++i) {
        const float x = -480 + 80 * static_cast<float>(i);
        Image* chip = Ui::Img(root, palette[i].name, Ui::Fill(), palette[i].c, true);
        Ui::Place(chip, {0.5f, 1}, {x, y}, {70, 70});
        // The BG chip has the colour of the scene's background, so this outline is what sets it
        // off.
        Image* frame = Ui::Img(chip, "Frame", Ui::Frame(), Ui::A(Ui::Steel, 0.5f), true);
        Ui::Stretch(frame, 0);
        Label* name = Ui::Text(root, palette[i].name, 14, Ui::Steel, TextAnchor::MiddleCenter);
        Ui::Place(name, {0.5f, 1}, {x, y - 52}, {80, 24});
        name->characterSpacing = 0;
        // A name's box is as wide as the step between chips, so a long name shrinks from 14
        // towards 9 instead of running into its neighbour.
        name->autoSize = true;
        name->fontSizeMin = 9;
        name->fontSizeMax = 14;
    }
}

void OpenDialog() {
    Modal* m = Modal::Open("SETTINGS", Ui::Steel, {900, 760});
    if (!m) return;
    Label* body = Ui::Text(m->Body, "Sound, music and your account. Back closes this dialog.", 40, {1, 1, 1, 1},
                           TextAnchor::UpperCenter);
    Ui::Place(body, {0.5f, 1}, {0, -270}, {760, 200});
    body->wordWrap = true;
    body->italic = false;
    Button* sound = Ui::Button(m->Body, "SOUND  ON", Ui::Green, nullptr, 46, false);
    Ui::Place(sound, {0.5f, 0}, {-190, 150}, {340, 110});
    // The node's name leaves out the ON or OFF of the caption, so a script path to the button does
    // not depend on the state shown.
    sound->GetNode()->SetName("Toggle SOUND");
    Button* music = Ui::Button(m->Body, "MUSIC  OFF", Ui::Red, nullptr, 46, false);
    Ui::Place(music, {0.5f, 0}, {190, 150}, {340, 110});
    music->GetNode()->SetName("Toggle MUSIC");
}

void ThreeToasts() {
    Toast::Show("Not enough credits", {});
    Toast::Show("Out of stock. Buy more in the shop", {});
    Toast::Show("Redeemed successfully", {});
}

void LongToast() {
    Toast::Show("Network error. Please check your connection and try again. The server did not answer in time, "
                "so nothing was redeemed and your code is still good to use.",
                {});
}

}  // namespace

Node* Build() {
    // Comes before anything is built, since the icons and plates below get their pictures through
    // these functions.
    Ui::SetArt({[](std::string_view name) { return TexGen::Icon(name); }, [] { return TexGen::Dot(); },
                [] { return TexGen::White(); }, nullptr});

    // The sheet draws no screen feel, so the camera is placed by hand where the stage camera would
    // put its post-processing home.
    SceneRoot::Options scene;
    scene.background = Ui::Bg;
    scene.fit = [](Camera& cam) {
        const ScreenFit::Aspect fit =
            ScreenFit::Fit(static_cast<float>(Graphics::ScreenWidth()), static_cast<float>(Graphics::ScreenHeight()));
        cam.rect = fit.viewport;
        cam.orthographicSize = fit.orthographicSize;
        // The orthographic size is half the visible height, so this centre puts the world's origin
        // at the bottom left corner of the view: x is half of ViewWidth, y is half of the height.
        cam.GetNode()->localPosition = {ScreenFit::ViewWidth / 2, fit.orthographicSize, -10};
        if (fit.sideBars) {
            Node* bars = Node::Create("Side Bars");
            auto* side = bars->AddComponent<Camera>();
            side->backgroundColor = {0, 0, 0, 1};
            // With an empty mask this camera draws no objects and just clears to black. Its depth,
            // one below the main camera's, makes it go first, so the main view is drawn over it
            // and black is left at the sides.
            side->cullingMask = 0;
            side->depth = cam.depth - 1;
        }
    };
    scene.canvas = true;
    Node* root = Node::Create("[Sheet]");
    const SceneRoot::Parts parts = SceneRoot::Build(root, scene);
    root->AddComponent<BackKey>();
    RectTransform* screens = parts.screens;
    // The function given here ignores the handler it is passed, so no balance is watched and the
    // CREDITS button has to call OnChanged itself.
    CoinToast::Install(CreditId, [](const CoinToast::Handler&) {});

    Node* sheet = Ui::Stretch(Ui::Rect("Sheet", screens), 0)->GetNode();
    RectTransform* safe = Ui::Rect("SafeArea", sheet);
    Ui::FitSafeArea(safe);
    Node* s = safe->GetNode();

    Label* title = Ui::Text(s, "UI KIT", 110, Ui::Towards(Ui::Cyan, {1, 1, 1, 1}, 0.25f), TextAnchor::MiddleCenter);
    Ui::Place(title, {0.5f, 1}, {0, -110}, {1000, 130});
    title->characterSpacing = 10;
    Label* sub = Ui::Text(s, "EVERY WIDGET  //  ONE SHEET", 30, Ui::Muted, TextAnchor::MiddleCenter);
    Ui::Place(sub, {0.5f, 1}, {0, -190}, {1000, 50});
    sub->characterSpacing = 14;

    Caption(s, "PALETTE", {0, -250});
    Swatches(s, -310);

    Caption(s, "PLATES", {0, -420});
    RectTransform* wallet = Ui::Plate(s, "Wallet", Ui::Gold, 0.8f);
    Ui::Place(wallet, {0.5f, 1}, {-300, -500}, {290, 78});
    Ui::Place(Ui::Icon(wallet, "Coin", 50, Ui::Gold), {0, 0.5f}, {48, 0}, {50, 50});
    Label* coins = Ui::Text(wallet, Ui::Num(1234567), 40, {1, 1, 1, 1}, TextAnchor::MiddleRight);
    Ui::Stretch(coins, 0);
    // The number is right-aligned over the whole plate, so the left margin keeps a long one off
    // the icon: the coin is 50 wide about x 48 and ends at 73, while the text may start at 90.
    coins->margins = {90, 0, 24, 0};
    RectTransform* starsPlate = Ui::Plate(s, "StarsPlate", Ui::Yellow, 0.8f);
    Ui::Place(starsPlate, {0.5f, 1}, {40, -500}, {240, 78});
    Ui::Place(Ui::Icon(starsPlate, "Star", 46, Ui::Yellow), {0, 0.5f}, {46, 0}, {46, 46});
    Label* starText = Ui::Text(starsPlate, "287", 40, {1, 1, 1, 1}, TextAnchor::MiddleRight);
    Ui::Stretch(starText, 0);
    starText->margins = {84, 0, 24, 0};
    RectTransform* card = Ui::Plate(s, "LevelCard", Ui::Cyan, 0.85f);
    Ui::Place(card, {0.5f, 1}, {340, -500}, {300, 78});
    Label* cardText = Ui::Text(card, "BOSS 05", 44, Ui::Towards(Ui::Red, {1, 1, 1, 1}, 0.3f), TextAnchor::MiddleCenter);
    Ui::Stretch(cardText, 0);

    Caption(s, "BUTTONS", {0, -580});
    Button* play = Ui::Button(s, "JACK IN", Ui::Magenta, nullptr, 84, true);
    Ui::Place(play, {0.5f, 1}, {-200, -690}, {560, 150});
    play->GetNode()->SetName("Play");
    // Loops without end, 0.7 s up to 1.04 and 0.7 s back. Unscaled time keeps the pulse going when
    // the time scale is slowed or zero.
    Tweens::Scale(play->GetNode(), {1.04f, 1.04f, 1}, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
    Button* resume = Ui::Button(s, "RESUME", Ui::Cyan, nullptr, 56, false);
    Ui::Place(resume, {0.5f, 1}, {290, -690}, {340, 150});
    Button* locked = Ui::Button(s, "LOCKED", Ui::Green, nullptr, 46, false);
    Ui::Place(locked, {0.5f, 1}, {-330, -850}, {300, 110});
    Ui::SetEnabledLook(locked, false);
    Button* longLabel = Ui::Button(s, "A VERY LONG BUTTON LABEL", Ui::Orange, nullptr, 46, false);
    Ui::Place(longLabel, {0.5f, 1}, {40, -850}, {380, 110});
    struct IconButton {
        const char* icon;
        Color c;
        float x;
    };
    for (const IconButton& ib : {IconButton{"Back", Ui::Cyan, 310}, IconButton{"Gear", Ui::Steel, 440}}) {
        Button* b = Ui::Button(s, "", ib.c, nullptr, 46, false);
        Ui::Place(b, {0.5f, 1}, {ib.x, -850}, {110, 110});
        // These buttons have an empty caption, so they are named after their icon to give script
        // paths something to match.
        b->GetNode()->SetName(ib.icon);
        Ui::Place(Ui::Icon(b, ib.icon, 64, ib.c), {0.5f, 0.5f}, {0, 0}, {64, 64});
    }

    Caption(s, "STARS", {0, -940});
    for (int got = 0; got <= 3; ++got) {
        RectTransform* row = Ui::Stars(s, got, 56);
        Ui::Place(row, {0.5f, 1}, {-375 + 250 * static_cast<float>(got), -1010}, {200, 60});
    }

    Caption(s, "TEXT", {0, -1080});
    const float sizes[] = {24, 36, 54, 72};
    float x = -500;
    for (float size : sizes) {
        Label* t = Ui::Text(s, "Aa " + std::to_string(static_cast<int>(size)), size, {1, 1, 1, 1}, TextAnchor::MiddleLeft);
        // Place takes the middle of the box, so half of its 260 width is added to make x the left
        // edge: -500, -250, 0 and 250 for the four sizes.
        Ui::Place(t, {0.5f, 1}, {x + 130, -1140}, {260, 80});
        x += 250;
    }
    Label* wrap = Ui::Text(s, "Word wrap breaks a paragraph at its spaces and keeps the lines evenly spaced.",
                           36, Ui::Steel, TextAnchor::UpperLeft);
    Ui::Place(wrap, {0.5f, 1}, {-250, -1260}, {480, 150});
    wrap->wordWrap = true;
    wrap->italic = false;
    Label* cut = Ui::Text(s, "Overflow with an ellipsis cuts a text that runs on and on past its last allowed line", 36,
                          Ui::Steel, TextAnchor::UpperLeft);
    Ui::Place(cut, {0.5f, 1}, {265, -1260}, {470, 150});
    cut->wordWrap = true;
    cut->italic = false;
    cut->overflow = TextOverflow::Ellipsis;
    cut->maxVisibleLines = 2;
    // The accented letters and signs are UTF-8 bytes written as escapes. A hex escape takes in
    // each hex digit that follows, so a letter from a to f must not come straight after one; split
    // the literal there.
    Label* accents = Ui::Text(s, "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve \xC3\x85ngstr\xC3\xB6m \xE2\x82\xAC 12 \xE2\x80\xA6", 40,
                              Ui::Yellow, TextAnchor::MiddleCenter);
    Ui::Place(accents, {0.5f, 1}, {0, -1380}, {1000, 60});

    Caption(s, "INPUT", {0, -1440});
    RectTransform* field = Ui::Plate(s, "GiftCode", Ui::Purple, 0.9f);
    Ui::Place(field, {0.5f, 1}, {-140, -1520}, {700, 100});
    // The text field sits on the plate's own node, whose image has to accept pointer hits for a
    // tap to reach the field.
    field->GetNode()->GetComponent<Image>()->raycastTarget = true;
    auto* input = field->GetNode()->AddComponent<TextField>();
    input->characterLimit = 128;
    input->textComponent = Ui::Stretch(Ui::Text(field, "", 44, {1, 1, 1, 1}, TextAnchor::MiddleLeft), 0);
    input->textComponent->italic = false;
    input->textComponent->margins = {30, 0, 30, 0};
    input->textComponent->overflow = TextOverflow::Ellipsis;
    // The hint has the size, alignment and margins of the typed text, so the first letter appears
    // where the hint began; change both together.
    input->placeholder = Ui::Stretch(Ui::Text(field, "Enter a gift code", 44, Ui::A(Ui::Muted, 0.8f), TextAnchor::MiddleLeft), 0);
    input->placeholder->italic = false;
    input->placeholder->margins = {30, 0, 30, 0};
    input->placeholder->GetNode()->SetName("Placeholder");
    Button* claim = Ui::Button(s, "CLAIM", Ui::Purple, nullptr, 46, true);
    Ui::Place(claim, {0.5f, 1}, {340, -1520}, {220, 100});

    Caption(s, "DIALOGS AND TOASTS", {0, -1600});
    struct Action {
        const char* label;
        Color c;
        // A plain function pointer, so an action can capture nothing; the lambda for CREDITS
        // converts because its capture list is empty.
        void (*run)();
    };
    const Action actions[] = {{"DIALOG", Ui::Steel, OpenDialog},
                              {"TOASTS", Ui::Cyan, ThreeToasts},
                              {"LONG TOAST", Ui::Orange, LongToast},
                              {"CREDITS", Ui::Gold, [] { CoinToast::OnChanged(CreditId, CreditId, 1000, 1250); }}};
    for (int i = 0; i < 4; ++i) {
        Button* b = Ui::Button(s, actions[i].label, actions[i].c, actions[i].run, 40, false);
        Ui::Place(b, {0.5f, 1}, {-382 + 255 * static_cast<float>(i), -1690}, {236, 110});
    }
    Label* version = Ui::Text(s, "v0.1  sheet", 24, Ui::A(Ui::Muted, 0.7f), TextAnchor::MiddleCenter);
    Ui::Place(version, {0.5f, 0}, {0, 60}, {600, 30});
    // Relies on SceneRoot hanging the screens layer directly under the canvas's node.
    return parts.screens->GetNode()->Parent();
}

}  // namespace lumo::UiSheet
