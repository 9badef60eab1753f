/*
 * Edits a UTF-8 string in place, with the caret kept as a byte offset that moves by whole code
 * points. activate() and deactivate() open and close an edit and keep the UI system's focused
 * field in step. In between, frameInput() applies the typed text first, then the editing keys,
 * then the keys that end the edit. Label and placeholder are only a view of the string: sync()
 * rewrites them after edits and again in each lateUpdate().
 */
#include "engine/ui/InputField.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t codepointCount(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += isContinuation(c) ? 0 : 1;
    return n;
}

// Byte offset after the first `n` code points of s.
size_t prefixBytes(std::string_view s, size_t n) {
    // Stops at the lead byte of code point n + 1, so a cut never splits a character: for "héllo"
    // and n = 3 the result is 4, as é takes two bytes.
    size_t i = 0, seen = 0;
    while (i < s.size()) {
        if (!isContinuation(s[i])) {
            if (seen == n) break;
            ++seen;
        }
        ++i;
    }
    return i;
}

void fireAll(const std::vector<InputField::TextListener>& list, const std::string& text) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        try {
            // A listener that throws is logged, and the ones after it still run.
            list[i](text);
        } catch (const std::exception& e) {
            Log::error(std::string("Input field listener failed: ") + e.what());
        } catch (...) {
            Log::error("Input field listener failed");
        }
    }
}

}  // namespace

void InputField::applyLimit() {
    if (characterLimit < 0) {
        Log::error("InputField '" + gameObject().name() + "': negative characterLimit, using no limit");
        characterLimit = 0;
    }
    if (characterLimit > 0 && codepointCount(text_) > size_t(characterLimit))
        text_.resize(prefixBytes(text_, size_t(characterLimit)));
    if (caret_ > text_.size()) caret_ = text_.size();
}

void InputField::sync() {
    if (textComponent) textComponent->setText(text_);
    if (placeholder) placeholder->setEnabled(text_.empty());
}

void InputField::setTextWithoutNotify(std::string_view t) {
    text_.assign(t.data(), t.size());
    applyLimit();
    caret_ = text_.size();
    sync();
}

void InputField::setText(std::string_view t) {
    if (t == text_) return;
    setTextWithoutNotify(t);
    fireAll(onValueChanged, text_);
}

void InputField::activate() {
    if (focused_ || !acceptsInput()) return;
    focused_ = true;
    caret_ = text_.size();
    focusTime_ = world().time().unscaledTime;
    if (auto* ui = world().findSystem<UiSystem>()) ui->setFocus(this);
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before outside code runs, so a nested deactivate() returns at once and onEndEdit
    // fires once per edit. The focus is given up only if this field still holds it, which leaves a
    // field that has already taken over alone.
    focused_ = false;
    if (auto* ui = world().findSystem<UiSystem>(); ui && ui->focusedField() == this) ui->setFocus(nullptr);
    fireAll(onEndEdit, text_);
}

void InputField::pointerDown(int, Vec2) { activate(); }

void InputField::frameInput(const Input& input, bool) {
    if (!focused_) return;
    // A field that stops accepting input in mid-edit ends the edit here, before this frame's
    // typing can reach it.
    if (!acceptsInput()) {
        deactivate();
        return;
    }
    bool edited = false;
    const std::string& typed = input.textInput();
    for (size_t i = 0; i < typed.size();) {
        size_t start = i;
        uint32_t cp = Font::nextCodepoint(typed, i);
        if (cp < 0x20 || cp == 0x7F) continue;  // control characters are keys, not text
        // Checked for each character, so a long burst of typing fills the field up to the limit
        // and the rest is dropped.
        if (characterLimit > 0 && codepointCount(text_) >= size_t(characterLimit)) break;
        text_.insert(caret_, typed, start, i - start);
        caret_ += i - start;
        edited = true;
    }
    if (input.getKeyDown(Key::Backspace) && caret_ > 0) {
        // Steps back to the lead byte: in "aé" with the caret at 3, `from` goes from 2 to 1 and
        // both bytes of é are erased.
        size_t from = caret_ - 1;
        while (from > 0 && isContinuation(text_[from])) --from;
        text_.erase(from, caret_ - from);
        caret_ = from;
        edited = true;
    }
    if (input.getKeyDown(Key::Delete) && caret_ < text_.size()) {
        size_t to = caret_ + 1;
        while (to < text_.size() && isContinuation(text_[to])) ++to;
        text_.erase(caret_, to - caret_);
        edited = true;
    }
    if (input.getKeyDown(Key::Left) && caret_ > 0) {
        --caret_;
        while (caret_ > 0 && isContinuation(text_[caret_])) --caret_;
    }
    if (input.getKeyDown(Key::Right) && caret_ < text_.size()) {
        ++caret_;
        while (caret_ < text_.size() && isContinuation(text_[caret_])) ++caret_;
    }
    if (input.getKeyDown(Key::Home)) caret_ = 0;
    if (input.getKeyDown(Key::End)) caret_ = text_.size();
    if (edited) {
        focusTime_ = world().time().unscaledTime;  // the caret shows while typing
        sync();
        // Fires once per frame with the final text, however many characters and keys came in.
        fireAll(onValueChanged, text_);
    }
    // Comes after the edits, so text typed in the same frame as Return is part of what onEndEdit
    // receives.
    if (input.getKeyDown(Key::Return) || input.getKeyDown(Key::Escape)) deactivate();
}

void InputField::lateUpdate() { sync(); }

void InputField::onDisable() {
    // Ends the edit before the base class handles the disabling, so listeners still get the text
    // when the field is hidden.
    deactivate();
    Selectable::onDisable();
}

void InputField::emitCaret(UiDrawList& out, double unscaledTime) const {
    if (!focused_ || !textComponent) return;
    if (caretBlinkRate > 0) {
        double period = 1.0 / caretBlinkRate;
        // Shown in the first half of each period: at 0.85 blinks per second the period is about
        // 1.18 s, so the caret is on for about 0.59 s. Counting from focusTime_ starts it in the
        // on phase after focusing or typing.
        if (std::fmod(unscaledTime - focusTime_, period) >= period * 0.5) return;
    }
    auto* rt = textComponent->gameObject().getComponent<RectTransform>();
    if (!rt || !rt->laidOut()) return;
    float x = 0, lo = 0, hi = 0;
    if (!textComponent->caretPosition(*rt, caret_, x, lo, hi)) return;
    Graphic::pushRect(out, *rt, {x - caretWidth * 0.5f, lo}, {x + caretWidth * 0.5f, hi}, {0, 0}, {1, 1}, caretColor,
                      nullptr);
}

}  // namespace eng
