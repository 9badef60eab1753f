/*
 * Draws the test ads' widgets from the service's state and passes taps back to it. refresh()
 * builds both canvases the first time something shows, then sets visibility, card, title and
 * countdown from the current Presentation. The buttons just call pressAd, pressClose and pressSkip
 * on the service, which keeps the timing rules. Once forget() sees either canvas destroyed, gone_
 * stops refresh() for good, so the raw widget pointers are not followed after the world takes the
 * objects down.
 */
#include "engine/ads/AdOverlay.h"

#include <cmath>
#include <filesystem>

#include "engine/ads/TestAdService.h"
#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
constexpr int kScreenOrder = 30000;    // above every game canvas
constexpr int kBannerOrder = 29990;    // above the game, below a full-screen ad
constexpr Vec2 kCardSize{760, 428};    // canvas units
constexpr Vec2 kBannerSize{640, 100};  // canvas units (a standard banner at 2x)

// Anchor and pivot are the same point, so pos is the offset from that point of the parent to the
// same point of the text. With anchor {1, 1} and pos {-24, -20}, the text's top right corner lies
// 24 units left of and 20 below the parent's.
Text& label(GameObject& parent, const char* name, Vec2 pos, Vec2 size, float fontSize, Vec2 anchor,
            TextAnchor align = TextAnchor::MiddleCenter) {
    auto& rt = RectTransform::create(parent, name, pos, size, anchor, anchor);
    rt.pivot = anchor;
    auto& t = rt.gameObject().addComponent<Text>();
    t.fontSize = fontSize;
    t.alignment = align;
    t.shadow = true;
    return t;
}

// Follows label()'s placement rule. The caption is a centred child as large as the button;
// whatever onClick captures must stay valid as long as the button can be pressed.
GameObject& button(GameObject& parent, const char* name, Vec2 pos, Vec2 size, Vec2 anchor, const char* caption,
                   Color colour, std::function<void()> onClick) {
    auto& rt = RectTransform::create(parent, name, pos, size, anchor, anchor);
    rt.pivot = anchor;
    rt.gameObject().addComponent<Image>().color = colour;
    auto& t = label(rt.gameObject(), "Caption", {}, size, 30, {0.5f, 0.5f});
    t.bold = true;
    t.setText(caption);
    rt.gameObject().addComponent<Button>().addOnClick(std::move(onClick));
    return rt.gameObject();
}

// Whole seconds rounded up, so a countdown reads 1 until the time is really over: 4.2 gives 5. The
// 1e-6 keeps float drift from adding a second, so 3.0000005 gives 3, and a negative time gives 0.
std::string seconds(double s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s) - 1e-6))); }
}  // namespace

TexturePtr AdOverlay::picture(const std::string& file) {
    if (file.empty() || service_.settings().imageFolder.empty()) return nullptr;  // plain cards
    auto it = pictures_.find(file);
    if (it != pictures_.end()) return it->second;
    std::filesystem::path path = std::filesystem::path(service_.settings().imageFolder) / file;
    TexturePtr tex;
    if (std::filesystem::exists(path))
        tex = ImageIO::load(path.string());
    else
        Log::error("test ads: no ad picture " + path.string() + "; drawing a plain card");
    // A null result is stored as well, so a missing file is looked up and logged once, not on
    // every refresh.
    pictures_[file] = tex;
    return tex;
}

void AdOverlay::buildScreen() {
    Canvas& canvas = Canvas::create(world_, "TestAdScreen", kScreenOrder);
    canvas.modal = true;
    GameObject& root = canvas.gameObject();
    root.dontDestroyOnLoad();
    auto& back = RectTransform::create(root, "AdBackdrop");
    back.stretchToParent();
    back.gameObject().addComponent<Image>().color = {0.02f, 0.02f, 0.04f, 0.94f};
    auto& card = RectTransform::create(root, "AdCard", {0, 10}, kCardSize);
    card_ = &card.gameObject().addComponent<Image>();
    card_->color = {0.2f, 0.35f, 0.6f, 1};
    TestAdService* s = &service_;
    card.gameObject().addComponent<Button>().addOnClick([s] { s->pressAd(); });
    title_ = &label(root, "AdTitle", {24, -20}, {900, 40}, 28, {0, 1}, TextAnchor::MiddleLeft);
    auto& badge = label(root, "AdBadge", {-24, -20}, {300, 40}, 24, {1, 1}, TextAnchor::MiddleRight);
    badge.setText("TEST AD");
    badge.color = {1, 0.85f, 0.2f, 1};
    countdown_ = &label(root, "AdCountdown", {0, 40}, {800, 44}, 30, {0.5f, 0});
    close_ = &button(root, "AdClose", {-24, -70}, {72, 72}, {1, 1}, "X", {0.25f, 0.25f, 0.3f, 0.95f},
                     [s] { s->pressClose(); });
    close_->getComponent<Button>()->cancelButton = true;  // Escape and pad B close the ad once it may be closed
    skip_ = &button(root, "AdSkip", {-24, 24}, {240, 64}, {1, 0}, "SKIP AD", {0.25f, 0.25f, 0.3f, 0.95f},
                    [s] { s->pressSkip(); });
    screen_ = &root;
    root.setActive(false);
}

GameObject* AdOverlay::banner(char network, const std::string& caption, bool top) {
    // y is 1 at the parent's top edge and 0 at its bottom; used as the pivot too, it keeps the
    // banner inside that edge.
    Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
    auto& rt = RectTransform::create(*bannerRoot_, network == 'a' ? "BannerA" : "BannerB", {}, kBannerSize, anchor,
                                     anchor);
    rt.pivot = anchor;
    auto& img = rt.gameObject().addComponent<Image>();
    img.sprite = picture(network == 'a' ? "banner-a.png" : "banner-b.png");
    img.color = img.sprite ? Color::white() : Color(0.9f, 0.9f, 0.95f, 1);
    auto& t = label(rt.gameObject(), "Caption", {0, 0}, kBannerSize, 26, {0.5f, 0.5f});
    t.setText(caption);
    t.color = {0.1f, 0.1f, 0.15f, 1};
    t.shadow = false;
    rt.gameObject().setActive(false);
    return &rt.gameObject();
}

void AdOverlay::buildBanners() {
    Canvas& canvas = Canvas::create(world_, "TestAdBanners", kBannerOrder);
    bannerRoot_ = &canvas.gameObject();
    bannerRoot_->dontDestroyOnLoad();
    bannerA_ = banner('a', "Test banner - ad network A", true);
    bannerB_ = banner('b', "Test banner - ad network B", false);
}

void AdOverlay::build() {
    if (!screen_) buildScreen();
    if (!bannerRoot_) buildBanners();
}

void AdOverlay::refresh() {
    const bool any = service_.showing() || service_.bannerShown('a') || service_.bannerShown('b');
    if (gone_) return;                              // the world is taking the widgets down
    if (!any && !screen_ && !bannerRoot_) return;  // nothing was ever shown: no widgets
    build();
    // build() has made both canvases by now, so these pointers are set even if only a banner or
    // only a full-screen ad was ever shown.
    bannerA_->setActive(service_.bannerShown('a'));
    bannerB_->setActive(service_.bannerShown('b'));
    const TestAdService::Presentation* p = service_.presentation();
    screen_->setActive(p != nullptr);
    if (!p) return;
    // The picture is looked up only when the card name changes. On a first showing an empty name
    // equals the initial shownCard_, and the card keeps the plain colour from buildScreen().
    if (shownCard_ != p->card) {
        shownCard_ = p->card;
        card_->sprite = picture(p->card);
        card_->color = card_->sprite ? Color::white() : Color(0.2f, 0.35f, 0.6f, 1);
    }
    title_->setText(std::string("Ad network ") + (p->network == 'a' ? "A" : "B") + " - " + p->title + " - " + p->unit +
                    (p->nonPersonalized ? " - non-personalised" : " - personalised"));
    // With length 15 and played 12.3 the line reads 3 s; from 15 on it switches to the closing
    // text.
    const double left = p->length - p->played;
    if (left > 0)
        countdown_->setText((p->rewarded ? "Reward in " : "Ad ends in ") + seconds(left) + " s");
    else
        countdown_->setText(p->rewarded ? "Reward earned - close the ad" : "Ad finished - close it");
    close_->setActive(service_.closable());
    skip_->setActive(service_.skippable());
}

// Only the two canvas roots are compared, as the other widgets hang below them; their pointers are
// cleared together with their root's.
void AdOverlay::forget(GameObject& obj) {
    if (&obj == screen_ || &obj == bannerRoot_) gone_ = true;  // never rebuilt while the world ends
    if (&obj == screen_) {
        screen_ = nullptr;
        card_ = nullptr;
        title_ = countdown_ = nullptr;
        close_ = skip_ = nullptr;
        shownCard_.clear();
    }
    if (&obj == bannerRoot_) bannerRoot_ = bannerA_ = bannerB_ = nullptr;
}

}  // namespace eng
