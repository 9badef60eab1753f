// The gallery picker without a screen: the in-memory twin for tests,
// headless runs and scripts. A pick stays open until injectPick() answers it
// (or a new pick cancels it); the answer reaches the caller on the main
// loop, at the start of the next frame. The desktop picker builds on it.
//
//   auto& picker = world.emplaceSystem<eng::InjectedGalleryPicker>();
//   picker.injectPick("/tmp/photo.jpg");   // answers the next pick
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/GalleryPicker.h"
#include "engine/scene/World.h"

namespace eng {

class InjectedGalleryPicker : public System, public GalleryPicker {
public:
    PickerPermission permission = PickerPermission::Granted;  // what every pick reports, default Granted

    PickerPermission pickImage(PickCallback done, const std::string& title, const std::string& mime) override;
    bool pickOpen() const override { return open_; }
    void injectPick(const std::string& path) override;

    int picksAsked() const { return asked_; }
    const std::string& lastTitle() const { return title_; }
    const std::string& lastMime() const { return mime_; }

    void frameBegin(World& world) override;
    // A scene change takes the screen of an open pick with it: it is cancelled.
    void sceneUnloaded(World& world) override;

protected:
    // Ends the open pick with `path` ("" cancels); the callback runs next frame.
    void answer(const std::string& path);
    // Back-ends with a screen show and hide it here.
    virtual void showPicker(const std::string& /*title*/) {}
    virtual void hidePicker() {}

private:
    struct Answer {
        PickCallback done;
        std::string path;
    };
    bool open_ = false;
    PickCallback callback_;
    std::optional<std::string> injected_;
    std::vector<Answer> queue_;
    std::vector<Answer> running_;
    int asked_ = 0;
    std::string title_, mime_;
};

}  // namespace eng
