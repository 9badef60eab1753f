/*
 * Keeps at most one pick open and turns its end, by a path or a cancel, into a queued answer.
 * Callbacks run only from frameBegin(), so a caller never hears back from inside pickImage().
 */
#include "engine/ui/InjectedGalleryPicker.h"

#include <exception>

#include "engine/core/Log.h"

namespace eng {

PickerPermission InjectedGalleryPicker::pickImage(PickCallback done, const std::string& title,
                                                  const std::string& mime) {
    ++asked_;
    title_ = title;
    mime_ = mime;
    if (open_) answer("");  // a new pick replaces the open one
    open_ = true;
    callback_ = std::move(done);
    if (permission != PickerPermission::Granted) {
        answer("");
        return permission;
    }
    // A path injected while no pick was open is used up here, by one pick.
    if (injected_) {
        std::string path = std::move(*injected_);
        injected_.reset();
        answer(path);
    } else {
        showPicker(title);
    }
    return permission;
}

void InjectedGalleryPicker::injectPick(const std::string& path) {
    if (open_)
        answer(path);
    else
        injected_ = path;
}

void InjectedGalleryPicker::answer(const std::string& path) {
    if (!open_) return;
    open_ = false;
    queue_.push_back({std::move(callback_), path});
    callback_ = nullptr;
    hidePicker();
}

void InjectedGalleryPicker::frameBegin(World&) {
    if (queue_.empty()) return;
    // Swapping first lets a callback start another pick: its answer lands in queue_ for a later
    // frame and leaves the loop's vector alone.
    running_.swap(queue_);
    for (Answer& a : running_) {
        if (!a.done) continue;
        try {
            a.done(a.path);
        } catch (const std::exception& e) {
            Log::error(std::string("gallery pick handler threw: ") + e.what());
        }
    }
    running_.clear();
}

void InjectedGalleryPicker::sceneUnloaded(World&) { answer(""); }

}  // namespace eng
