// The search of a single-choice list over 10,000 options, as the user waits for it: the
// matching alone, and the matching with the list shown again. Both against a baseline run
// beside them, a case-sensitive scan of the labels, which no search can beat by much.
#include "form/fields/choice/SingleSelectPopUp.h"
#include "platform/ui/TableView.h"
#include "site/MultiSingleSelectDataHolder.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>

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

void scan(const QList<MultiSingleSelectDataHolder> &list)
{
    int found = 0;
    for (const MultiSingleSelectDataHolder &option : list)
        found += option.label->contains(kSearched) ? 1 : 0;
    benchmark::DoNotOptimize(found);
}

void report(const ManualTimes &times, const TimeSamples &baseline)
{
    times.reportMeanAndWorst();
    times.reportAgainst("baselineMs", baseline.meanMs(), "ratioToBaseline");
    times.reportWithin("within2ms", kBudgetMs);
}

void SearchOf10000Options(benchmark::State &state)
{
    const QList<MultiSingleSelectDataHolder> list = options();
    // Made as the field opens its list; the search runs on what it prepared.
    SingleSelectPopUp popUp(list, platform::Json::object(), std::nullopt, [](const MultiSingleSelectDataHolder &) {});
    TimeSamples baseline;
    ManualTimes times(state);
    for (auto _ : state) {
        baseline.time([&] { scan(list); });
        times.time([&] { benchmark::DoNotOptimize(popUp.filtered(kSearched).size()); });
    }
    report(times, baseline);
}

void SearchAndShowOf10000Options(benchmark::State &state)
{
    const QList<MultiSingleSelectDataHolder> list = options();
    SingleSelectPopUp popUp(list, platform::Json::object(), std::nullopt, [](const MultiSingleSelectDataHolder &) {});
    QWidget *view = popUp.view();
    view->resize(390, SingleSelectPopUp::preferredHeight);
    view->show();
    QApplication::processEvents();
    TimeSamples baseline;
    ManualTimes times(state);
    bool wide = false;
    for (auto _ : state) {
        baseline.time([&] { scan(list); });
        times.time([&] {
            // Alternating with a wide search, so every step rebuilds the rows on screen.
            popUp.search(wide ? std::optional<QString>(QStringLiteral("zone 1")) : std::optional<QString>(kSearched));
            QApplication::processEvents();
        });
        wide = !wide;
    }
    report(times, baseline);
}

} // namespace

BENCHMARK(SearchOf10000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(SearchAndShowOf10000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
