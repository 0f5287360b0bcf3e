#pragma once

#include "TimeSamples.h"

#include <benchmark/benchmark.h>

// A benchmark's own timing of its iterations (UseManualTime): each time noted becomes the
// iteration's time, and the report lines read the runs' mean and worst against a baseline
// timed beside them and a budget.
class ManualTimes : public TimeSamples {
public:
    explicit ManualTimes(benchmark::State &state) : state_(state) {}

    void add(double ms) override
    {
        state_.SetIterationTime(ms / 1e3);
        TimeSamples::add(ms);
    }

    // "meanMs" and "worstMs".
    void reportMeanAndWorst() const;
    void reportWorst() const;
    // The baseline's time under its own name and the mean's ratio to it.
    void reportAgainst(const char *baselineName, double baselineMs, const char *ratioName) const;
    // 1 when the worst run stayed within the budget.
    void reportWithin(const char *name, double budgetMs) const;

private:
    benchmark::State &state_;
};
