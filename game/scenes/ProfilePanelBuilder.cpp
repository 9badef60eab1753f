/*
 * Lays the profile card out in one pass and gives the race controller raw pointers to the parts it
 * needs later: the photo, the name field, the volume slider and the screen itself. Control then
 * runs the other way, as the widgets' callbacks call methods of the controller. They hold the
 * controller's address and not the builder's, so the builder can be a temporary, but the
 * controller must outlive the widgets.
 */
#include "game/scenes/ProfilePanelBuilder.h"

#include <vector>

#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/race/GameControllerScript.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {
constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Color kCard{0.08f, 0.12f, 0.25f, 0.97f};
constexpr eng::Color kGreen{0.15f, 0.7f, 0.25f};
constexpr eng::Color kBlue{0.2f, 0.5f, 0.95f};
constexpr eng::Color kOrange{0.95f, 0.55f, 0.1f};
constexpr eng::Color kGrey{0.35f, 0.38f, 0.45f};
constexpr eng::Color kYellow{1.0f, 0.85f, 0.2f};
constexpr eng::Vec2 kCardSize{760, 520};

// "Music" 1 is the switched-off state: a fresh install plays music, and
// its first press stores 1.
const char* musicCaption(int stored) { return SoundManager::musicOn(stored) ? "MUSIC: ON" : "MUSIC: OFF"; }
}  // namespace

ProfilePanelBuilder::ProfilePanelBuilder(GameControllerScript& gcs, eng::GameObject& canvas,
                                         const ProfileSettings& settings)
    : gcs_(gcs), canvas_(canvas), settings_(settings) {}

eng::GameObject& ProfilePanelBuilder::build(const eng::TexturePtr& playerPicture) {
    GameControllerScript* g = &gcs_;
    eng::GameObject& screen = UiKit::fullPanel(canvas_, "ProfileUI", {0, 0, 0, 0.6f});
    eng::GameObject& c = UiKit::panel(screen, "Card", {{0, 0}, kCardSize, kCentre}, kCard);
    UiKit::label(c, "Title", {{0, 205}, {700, 64}, kCentre}, "PROFILE", 48, kYellow);

    // Added before the photo and 16 units larger, so a square picture shows an 8-unit blue rim:
    // (196 - 180) / 2.
    UiKit::panel(c, "PhotoFrame", {{-200, 50}, {196, 196}, kCentre}, kBlue);
    gcs_.profilePhoto = &UiKit::image(c, "ProfilePhoto", {{-200, 50}, {180, 180}, kCentre}, playerPicture);
    gcs_.profilePhoto->preserveAspect = true;  // a photo keeps its shape
    // Copied into the callback by value, so a later press does not reach back into the builder or
    // its settings.
    const int maxSize = settings_.photoMaxSize;
    UiKit::button(c, "PhotoButton", {{-200, -100}, {250, 60}, kCentre}, "CHANGE PHOTO", kBlue,
                  [g, maxSize] { g->PickImage(maxSize); }, 24);

    eng::GameObject& field = UiKit::panel(c, "ProfileName", {{130, 120}, {340, 56}, kCentre}, {1, 1, 1, 0.95f});
    auto& text = UiKit::label(field, "Text", {{0, 0}, {320, 50}, kCentre}, "", 28, {0.1f, 0.1f, 0.1f}, false,
                              eng::TextAnchor::MiddleLeft);
    text.outline = false;
    auto& hint = UiKit::label(field, "Placeholder", {{0, 0}, {320, 50}, kCentre}, "YOUR NAME", 28,
                              {0.5f, 0.5f, 0.5f}, false, eng::TextAnchor::MiddleLeft);
    hint.outline = false;
    auto& input = field.addComponent<eng::InputField>();
    input.textComponent = &text;
    input.placeholder = &hint;
    input.characterLimit = 12;
    // The listener drops the text it is given, since ApplyName takes no argument; the controller
    // gets the field itself through profilename.
    input.onEndEdit.push_back([g](const std::string&) { g->ApplyName(); });
    gcs_.profilename = &input;

    // Created with an empty callback because the handler has to change the button's own label,
    // which exists only once the button does.
    eng::Button& music = UiKit::button(c, "MusicButton", {{130, 45}, {340, 56}, kCentre},
                                       musicCaption(gcs_.world().prefs().getInt("Music")), kGrey, {}, 24);
    // Depends on UiKit::button making a child called Label with a Text on it; a rename there has
    // to be repeated here.
    eng::Text* musicLabel = music.gameObject().transform().find("Label")->gameObject().getComponent<eng::Text>();
    music.addOnClick([g, musicLabel] {
        // Switch first, then read the preference again, so the caption shows the state stored
        // after the press.
        g->MusioOnOff();
        musicLabel->setText(musicCaption(g->world().prefs().getInt("Music")));
    });

    UiKit::label(c, "SoundCaption", {{130, -10}, {340, 30}, kCentre}, "VOLUME", 24);
    eng::Slider& sound = UiKit::bar(c, "SoundSlider", {{130, -45}, {340, 26}, kCentre}, {0, 0, 0, 0.5f}, kGreen);
    sound.interactable = true;
    sound.gameObject().getComponent<eng::Image>()->raycastTarget = true;
    // Set before the listener is added, so building the panel cannot run SoundApply.
    sound.setValueWithoutNotify(1);  // the volume starts at full in every run
    sound.onValueChanged.push_back([g](float) { g->SoundApply(); });
    gcs_.soundslider = &sound;

    UiKit::button(c, "RateButton", {{130, -110}, {340, 56}, kCentre}, "RATE US", kOrange, [g] { g->rate(); }, 24);
    eng::Button& done = UiKit::button(c, "ProfileCloseButton", {{0, -200}, {240, 64}, kCentre}, "DONE", kGreen,
                                      [g] { g->ProfileUIDisable(); });
    done.cancelButton = true;  // Escape and pad B close the panel
    UiKit::takesFocus(screen);
    screen.setActive(false);
    gcs_.ProfileUI = &screen;
    return screen;
}

}  // namespace td
