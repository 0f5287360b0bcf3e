/*
 * Turns the times gathered so far into benchmark counters, so the reports belong after the timing
 * loop.
 */
#include "ManualTimes.h"

void ManualTimes::reportMeanAndWorst() const
{
    state_.counters["meanMs"] = meanMs();
    reportWorst();
}

void ManualTimes::reportWorst() const { state_.counters["worstMs"] = worstMs(); }

void ManualTimes::reportAgainst(const char *baselineName, double baselineMs, const char *ratioName) const
{
    state_.counters[baselineName] = baselineMs;
    // A mean of 30 ms against a baseline of 20 gives 1.5; without a baseline time the ratio is 0.
    state_.counters[ratioName] = baselineMs > 0 ? meanMs() / baselineMs : 0;
}

void ManualTimes::reportWithin(const char *name, double budgetMs) const
{
    state_.counters[name] = worstMs() <= budgetMs ? 1 : 0;
}
