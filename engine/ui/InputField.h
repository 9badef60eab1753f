// One line of keyboard text entry (the player's name). A click on the field
// focuses it; a click elsewhere, Return or hiding the field ends the edit.
// While focused it takes the frame's typed text (Input::textInput()),
// Backspace, Delete, Left, Right, Home and End, keeps at most
// characterLimit code points, shows a blinking caret, and shows the
// placeholder while the text is empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiKinds.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Text;
class Graphic;

class InputField : public ComponentT<InputField, Selectable> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kInputField;
    using KindOwner = InputField;
    InputField() { addKindBits(kKindBit); }
    using TextListener = std::function<void(const std::string&)>;

    Text* textComponent = nullptr;   // label that shows the text, default null
    Graphic* placeholder = nullptr;  // shown while the text is empty, default null
    int characterLimit = 0;          // most code points kept, 0 = no limit, default 0
    Color caretColor{0.2f, 0.2f, 0.2f, 1};  // caret colour, default dark grey
    float caretWidth = 2;            // canvas units, default 2
    float caretBlinkRate = 0.85f;    // blinks per second (unscaled time), 0 = steady, default 0.85
    std::vector<TextListener> onValueChanged;  // text changed by typing or setText, default none
    std::vector<TextListener> onEndEdit;       // edit ended (Return, click elsewhere, hidden), default none

    const std::string& text() const { return text_; }
    void setText(std::string_view t);              // clamps to the limit, fires onValueChanged if changed
    void setTextWithoutNotify(std::string_view t);
    bool isFocused() const { return focused_; }
    void activate();                               // focus, caret at the end
    void deactivate();                             // ends the edit (fires onEndEdit if focused)
    size_t caretPosition() const { return caret_; } // byte offset into text()

    void pointerDown(int pointerId, Vec2 windowPx) override;
    void pointerUp(int, Vec2, bool) override {}
    void frameInput(const Input& input, bool textFocusElsewhere) override;
    void lateUpdate() override;  // keeps the label and placeholder in step
    void onDisable() override;
    void remapReferences(const RefMap& map) override {
        map.remap(textComponent);
        map.remap(placeholder);
    }

    // Appends the caret quad while focused and in the blink's on phase (UI system).
    void emitCaret(UiDrawList& out, double unscaledTime) const;

private:
    void applyLimit();
    void sync();  // label text and placeholder
    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace eng
