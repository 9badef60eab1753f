/*
 * Runs each decode on the worker and carries the texture and collected error lines back in a
 * completion, which frameBegin runs, so both logging and `done` happen on the thread that calls
 * it.
 */
#include "engine/render/ImageLoader.h"

#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

void ImageLoader::loadBounded(std::string path, int maxSize, ImageLimits limits, Done done, StillWanted wanted) {
    work_.post([path = std::move(path), maxSize, limits, done = std::move(done),
                wanted = std::move(wanted)]() mutable -> WorkQueue::Completion {
        // An unwanted picture gets an empty completion, so `done` is not called for it, not even
        // with nullptr.
        if (wanted && !wanted()) return [] {};
        auto tex = std::make_shared<Texture>();
        std::vector<std::string> errors;
        bool ok;
        {
            ImageIO::CollectErrors collect(errors);
            ok = ImageIO::loadBounded(path, maxSize, *tex, limits);
        }
        return [tex = ok ? std::move(tex) : nullptr, errors = std::move(errors), done = std::move(done)] {
            for (const std::string& e : errors) Log::error(e);
            if (done) done(tex);
        };
    });
}

void ImageLoader::frameBegin(World&) {
    if (everyNextFrame_) work_.waitIdle();  // everything pending was asked for in an earlier frame
    work_.runCompletions();
}

}  // namespace eng
