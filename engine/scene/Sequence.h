// Timed sequences: C++20 coroutines resumed by the World once per frame,
// after the frame hooks.
//
//   eng::Sequence Countdown() {
//       co_await eng::waitSeconds(0.3f);   // game time; time scale 0 holds it
//       co_await eng::nextFrame();
//       co_await eng::waitUntil([this] { return request.done(); });
//   }
//   startSequence(Countdown());
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace eng {

// Names a sequence started in a World; id 0 stands for no sequence, which is what startSequence
// returns when it refuses one.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

// Set by an awaitable as it suspends and read by World::readyToResume, so a new kind needs a case
// there as well.
enum class WaitKind { None, Seconds, Frame, Until, Sequence };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double remaining = 0;        // s of game time left for WaitKind::Seconds
        uint64_t suspendedFrame = 0; // frame in which the wait began
        std::function<bool()> until;
        uint64_t awaitedId = 0;
        bool failed = false;

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // Calling the coroutine does not run its body; World::startSequence first takes the
        // handle, then resumes it up to its first wait.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the coroutine frame alive, so done() and failed can
        // still be read; whoever holds the handle must destroy it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // The exception itself is dropped; only the flag survives, and the World logs it when it
        // clears the slot.
        void unhandled_exception() { failed = true; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    // Emptying the source leaves a single owner, so the frame is destroyed once.
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    // Gives up ownership without destroying the frame: the destructor then finds no handle, and
    // the caller has to destroy it.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

namespace detail {
uint64_t currentFrame();               // the running World's frame count
bool sequenceRunning(uint64_t id);     // whether that sequence has not ended yet
}

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    // Nothing is scheduled here: the wait is only recorded in the promise, and the World counts
    // remaining down.
    void await_suspend(Sequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Seconds;
        p.remaining = seconds;
        p.suspendedFrame = detail::currentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = WaitKind::Frame;
        h.promise().suspendedFrame = detail::currentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    // A predicate that is already true skips the suspension, so the sequence carries on without a
    // break.
    bool await_ready() const { return pred(); }
    void await_suspend(Sequence::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(pred);
        h.promise().suspendedFrame = detail::currentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitSequence {
    SequenceHandle handle;
    // A handle that is 0 or whose sequence has ended does not suspend the waiter.
    bool await_ready() const noexcept { return !detail::sequenceRunning(handle.id); }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = WaitKind::Sequence;
        h.promise().awaitedId = handle.id;
        h.promise().suspendedFrame = detail::currentFrame();
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }
inline WaitSequence waitFor(SequenceHandle h) { return {h}; }

}  // namespace eng
