#pragma once

#include <QElapsedTimer>

#include <algorithm>

// Times gathered over a benchmark's runs, in milliseconds: their mean and the worst of them.
class TimeSamples {
public:
    virtual ~TimeSamples() = default;

    virtual void add(double ms)
    {
        totalMs_ += ms;
        worstMs_ = std::max(worstMs_, ms);
        ++count_;
    }
    // Runs the work once and notes how long it took.
    template <typename Work>
    double time(Work &&work)
    {
        const double ms = msOf(work);
        add(ms);
        return ms;
    }
    double meanMs() const { return count_ ? totalMs_ / double(count_) : 0; }
    double worstMs() const { return worstMs_; }
    int count() const { return count_; }

    template <typename Work>
    static double msOf(Work &&work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        return msSince(timer);
    }
    static double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }
    static double ms(qint64 ns) { return double(ns) / 1e6; }

private:
    double totalMs_ = 0;
    double worstMs_ = 0;
    int count_ = 0;
};
