/*
 * Builds a fixed demo scene in two independent halves: lit 3D objects, then a canvas of widgets
 * wired together by callbacks. The callbacks hold references to components created alongside them,
 * so widgets that react to others must exist first and must live as long as the widgets that call
 * them.
 */
#include "engine/app/SampleScene.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

// Places the camera, light, ground, box and sparks in world units, with the camera behind the
// scene on negative z, looking towards the origin.
void buildWorld(World& world) {
    GameObject& cam = world.createObject("Main Camera", {0, 1.5f, -6});
    cam.setTag("MainCamera");
    cam.transform().lookAt({0, 0.6f, 0});
    cam.addComponent<Camera>();

    GameObject& sun = world.createObject("Sun");
    sun.transform().setRotation(Quat::euler(50, 30, 0));
    sun.addComponent<Light>();

    // The slab is 0.1 thick and centred at -0.05, so its top lies at height 0. The box below is
    // 1.2 high and centred at 0.6, so it rests exactly on it.
    GameObject& ground = world.createObject("Ground", {0, -0.05f, 0});
    auto& gr = ground.addComponent<MeshRenderer>();
    gr.mesh = MeshFactory::box({20, 0.1f, 20});
    gr.material = Material::make(Color(0.35f, 0.6f, 0.3f));

    GameObject& box = world.createObject("LitBox", {-1.2f, 0.6f, 0});
    box.transform().setRotation(Quat::euler(0, 30, 0));
    auto& br = box.addComponent<MeshRenderer>();
    br.mesh = MeshFactory::box({1.2f, 1.2f, 1.2f});
    br.material = Material::make(Color(0.85f, 0.15f, 0.1f));

    GameObject& fx = world.createObject("Sparks", {1.5f, 0.2f, 0});
    fx.transform().setRotation(Quat::euler(-90, 0, 0));
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.emissionRate = 40;
    ps.startColor = Color(1, 0.75f, 0.2f);
    ps.looping = true;
}

// Creates a child object with a text component and returns the component, so that callers can
// restyle it or capture it in a callback.
Text& label(GameObject& parent, std::string name, Vec2 pos, Vec2 size, std::string_view text, float fontSize) {
    auto& rt = RectTransform::create(parent, std::move(name), pos, size);
    auto& t = rt.gameObject().addComponent<Text>(text);
    t.fontSize = fontSize;
    return t;
}

// Label and slider come before the button, whose click handler refers to both.
void buildUi(World& world) {
    Canvas& canvas = Canvas::create(world, "Canvas");
    GameObject& root = canvas.gameObject();
    Text& clicks = label(root, "SampleLabel", {0, 280}, {600, 60}, "Clicks: 0", 40);

    auto& sliderRt = RectTransform::create(root, "SampleSlider", {0, -180}, {500, 30});
    sliderRt.gameObject().addComponent<Image>().color = Color(0.15f, 0.15f, 0.2f);
    // The fill is a child of the slider's background and is handed to the slider as the part that
    // shows its value.
    auto& fillRt = RectTransform::create(sliderRt.gameObject(), "Fill");
    fillRt.stretchToParent();
    fillRt.gameObject().addComponent<Image>().color = Color(0.2f, 0.6f, 1.0f);
    auto& slider = sliderRt.gameObject().addComponent<Slider>();
    slider.fillRect = &fillRt;
    slider.setValueWithoutNotify(0.2f);

    auto& buttonRt = RectTransform::create(root, "SampleButton", {0, -260}, {300, 80});
    buttonRt.gameObject().addComponent<Image>().color = Color(0.15f, 0.65f, 0.25f);
    label(buttonRt.gameObject(), "Caption", {}, {300, 80}, "CLICK ME", 32);
    auto& button = buttonRt.gameObject().addComponent<Button>();
    // The click count lives inside the closure, which is why the lambda is mutable. The first
    // click shows "Clicks: 1" and asks the slider for 0.2 + 0.1 = 0.3.
    button.addOnClick([&clicks, &slider, count = 0]() mutable {
        ++count;
        clicks.setText("Clicks: " + std::to_string(count));
        slider.setValue(slider.rawValue() + 0.1f);
    });

    auto& fieldRt = RectTransform::create(root, "SampleField", {0, 180}, {500, 60});
    fieldRt.gameObject().addComponent<Image>().color = Color(1, 1, 1, 0.9f);
    // The field edits this child text, which is 20 units narrower than the field's background. It
    // must be assigned to the field below as its text component.
    Text& typed = label(fieldRt.gameObject(), "Text", {}, {480, 60}, "", 30);
    typed.color = Color::black();
    auto& field = fieldRt.gameObject().addComponent<InputField>();
    field.textComponent = &typed;
    Text& echo = label(root, "EchoLabel", {0, 110}, {600, 50}, "", 30);
    // Captures the echo label by reference, so the label must not be destroyed while the field can
    // still report changes.
    field.onValueChanged.push_back([&echo](const std::string& t) { echo.setText(t); });
}

}  // namespace

void buildSampleScene(World& world) {
    buildWorld(world);
    buildUi(world);
}

}  // namespace eng
