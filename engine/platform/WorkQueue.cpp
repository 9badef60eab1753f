/*
 * Runs posted jobs one at a time on a worker thread and passes their results back to the caller's
 * thread. post() fills jobs_, run() moves each job's result into done_, and runCompletions()
 * empties that; one mutex guards the lists, the counter and the flags.
 */
#include "engine/platform/WorkQueue.h"

namespace eng {

WorkQueue::WorkQueue() : worker_([this] { run(); }) {}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void WorkQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++pending_;
    }
    wake_.notify_one();
}

void WorkQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so post() and runCompletions() do not wait for it.
        lock.unlock();
        Completion c;
        try {
            c = job();
        } catch (...) {
            c = nullptr;
        }
        // Frees the job's captures before busy_ clears, and outside the lock.
        job = nullptr;
        lock.lock();
        busy_ = false;
        // An empty completion still counts the job as delivered.
        done_.push_back(c ? std::move(c) : Completion([] {}));
        if (jobs_.empty()) idle_.notify_all();
    }
}

void WorkQueue::runCompletions() {
    std::vector<Completion> batch;
    {
        std::lock_guard lock(mutex_);
        if (done_.empty()) return;
        // Taking the list out lets a completion call post() without deadlocking on mutex_.
        batch.swap(done_);
        pending_ -= batch.size();
    }
    for (Completion& c : batch) c();
}

size_t WorkQueue::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void WorkQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace eng
