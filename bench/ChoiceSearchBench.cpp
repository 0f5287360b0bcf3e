// The search of a single-choice list over 10,000 options, as the user waits for it: the
// matching alone, and the matching with the list shown again. Both against a baseline run
// beside them, a case-sensitive scan of the labels, which no search can beat by much.
#include "form/fields/choice/SingleSelectPopUp.h"
#include "platform/ui/TableView.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kOptions = 10000;
constexpr double kBudgetMs = 2.0;
// Matches a label near the end only, so the whole list is read.
const QString kSearched = QStringLiteral("ZONE 9990");

QList<MultiSingleSelectDataHolder> options()
{
    static const QList<MultiSingleSelectDataHolder> list = [] {
        QList<MultiSingleSelectDataHolder> made;
        made.reserve(kOptions);
        for (int i = 0; i < kOptions; ++i) {
            MultiSingleSelectDataHolder option;
            option.value = QString::number(100000 + i);
            option.label = QStringLiteral("Delivery zone %1 – warehouse row %2").arg(i).arg(i % 37);
            made.append(option);
        }
        return made;
    }();
    return list;
}

double baselineMs(const QList<MultiSingleSelectDataHolder> &list)
{
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (const MultiSingleSelectDataHolder &option : list)
        found += option.label->contains(kSearched) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(benchmark::State &state, double totalMs, double baseline, double worst)
{
    const double mean = totalMs / double(state.iterations());
    state.counters["meanMs"] = mean;
    state.counters["worstMs"] = worst;
    state.counters["baselineMs"] = baseline;
    state.counters["ratioToBaseline"] = baseline > 0 ? mean / baseline : 0;
    state.counters["within2ms"] = worst <= kBudgetMs ? 1 : 0;
}

void SearchOf10000Options(benchmark::State &state)
{
    const QList<MultiSingleSelectDataHolder> list = options();
    // Made as the field opens its list; the search runs on what it prepared.
    SingleSelectPopUp popUp(list, platform::Json::object(), std::nullopt, [](const MultiSingleSelectDataHolder &) {});
    double baseline = 0;
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        baseline += baselineMs(list);
        QElapsedTimer timer;
        timer.start();
        const QList<MultiSingleSelectDataHolder> found = popUp.filtered(kSearched);
        benchmark::DoNotOptimize(found.size());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        total += ms;
        worst = std::max(worst, ms);
    }
    report(state, total, baseline / double(state.iterations()), worst);
}

void SearchAndShowOf10000Options(benchmark::State &state)
{
    const QList<MultiSingleSelectDataHolder> list = options();
    SingleSelectPopUp popUp(list, platform::Json::object(), std::nullopt, [](const MultiSingleSelectDataHolder &) {});
    QWidget *view = popUp.view();
    view->resize(390, SingleSelectPopUp::preferredHeight);
    view->show();
    QApplication::processEvents();
    double baseline = 0;
    double total = 0;
    double worst = 0;
    bool wide = false;
    for (auto _ : state) {
        baseline += baselineMs(list);
        QElapsedTimer timer;
        timer.start();
        // Alternating with a wide search, so every step rebuilds the rows on screen.
        popUp.search(wide ? std::optional<QString>(QStringLiteral("zone 1")) : std::optional<QString>(kSearched));
        QApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        total += ms;
        worst = std::max(worst, ms);
        wide = !wide;
    }
    report(state, total, baseline / double(state.iterations()), worst);
}

} // namespace

BENCHMARK(SearchOf10000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(SearchAndShowOf10000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
