// Work off the frame thread: jobs run one after another on a worker thread
// of their own, and what each job hands back (a completion) runs later on
// the thread that calls runCompletions(), the main loop. Nothing a job does
// may touch the scene; it computes, the completion applies.
//
//   WorkQueue work;
//   work.post([path] {
//       auto pixels = decode(path);                       // worker thread
//       return [pixels] { show(pixels); };                // main loop, later
//   });
//   work.runCompletions();                                 // every frame
//
// Destroying the queue waits for the running job and drops the rest, their
// completions included.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkQueue {
public:
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    WorkQueue();
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Queues a job; its completion (when it returns one) runs in a later
    // runCompletions(). A job that throws hands back nothing.
    void post(Job job);
    // Runs the completions of the jobs finished so far, in the order the
    // jobs were posted.
    void runCompletions();
    // Jobs posted whose completion has not run yet.
    size_t pending() const;
    // Blocks until every posted job has finished (tests, shutdown paths).
    void waitIdle();

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<Completion> done_;
    size_t pending_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
