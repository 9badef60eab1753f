// Widgets are found by their kind bits: a lookup must still return exactly
// what a cast would, through template copies and for game subclasses.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/DragReceiver.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

using namespace eng;

namespace {

class Swiper : public ComponentT<Swiper, DragReceiver> {};  // a game's receiver: inherits the bit only

}  // namespace

TEST(UiKinds, LookupsMatchWhatACastFinds) {
    UiTestWorld u;
    GameObject& obj = u.widget("Row", {640, 360});
    Text& text = obj.addComponent<Text>("GO");
    Button& button = obj.addComponent<Button>();
    Swiper& swiper = obj.addComponent<Swiper>();
    EXPECT_EQ(obj.getComponent<Image>(), nullptr);  // a Text is a Graphic, not an Image
    EXPECT_EQ(obj.getComponent<Graphic>(), &text);
    EXPECT_EQ(obj.getComponent<Text>(), &text);
    EXPECT_EQ(obj.getComponent<Selectable>(), &button);
    EXPECT_EQ(obj.getComponent<Slider>(), nullptr);
    EXPECT_EQ(obj.getComponent<InputField>(), nullptr);
    EXPECT_EQ(obj.getComponent<DragReceiver>(), &swiper);
    EXPECT_EQ(obj.getComponent<Swiper>(), &swiper);  // untagged class: found by a cast
    EXPECT_NE(obj.getComponent<RectTransform>(), nullptr);

    GameObject& tpl = u.world.createTemplate("Row template");
    RectTransform::create(tpl, "Label").gameObject().addComponent<Text>("1");
    GameObject& copy = u.world.instantiate(tpl, &u.root().transform());
    GameObject& label = copy.transform().children().front()->gameObject();
    ASSERT_NE(label.getComponent<Text>(), nullptr);  // the copy keeps its kind
    EXPECT_EQ(label.getComponent<Text>()->text(), "1");
    EXPECT_EQ(label.getComponent<Button>(), nullptr);
}

TEST(UiKinds, CopiedWidgetsDrawAndTakePresses) {
    UiTestWorld u;
    GameObject& tpl = u.world.createTemplate("Pedal");
    GameObject& part = RectTransform::create(tpl, "Pad", {640, 360}, {100, 100}, {0, 0}, {0, 0}).gameObject();
    part.addComponent<Image>();
    part.addComponent<Button>();
    GameObject& pedal = u.world.instantiate(tpl, &u.root().transform());
    int clicks = 0;
    pedal.transform().children().front()->gameObject().getComponent<Button>()->addOnClick([&] { ++clicks; });
    u.frame();
    EXPECT_EQ(u.ui.drawList().quads.size(), 1u);
    u.click({640, 360});
    EXPECT_EQ(clicks, 1);
}
