#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

// Answers a fake site's handler holds on the site's threads, each by the number of its
// arrival, until the test lets that one go: two answers to the same address can be let go
// in the order a case names. Calls after the first `held` pass at once (a client's own
// retry of a dropped call among them). close() lets every held one go, for the end of a test.
class HeldAnswerGate {
public:
    explicit HeldAnswerGate(int held = 2) : held_(held) {}

    // The number of the call arriving, once it may be answered.
    int arrive()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const int number = arrived_++;
        if (number >= held_)
            return number;
        changed_.wait(lock, [&] { return closed_ || open_.count(number) > 0; });
        return number;
    }
    void letGo(int number)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_.insert(number);
        changed_.notify_all();
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    int arrived() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrived_;
    }

private:
    const int held_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    std::set<int> open_;
    bool closed_ = false;
};
