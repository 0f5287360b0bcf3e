// The search of a data-feed choice list over 5,000 options with HTML labels, as the user
// waits for it once the labels' texts are known (read on the worker with the reply), against
// a case-sensitive scan of the same texts beside it.
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "platform/core/Json.h"

#include "BenchMain.h"
#include "BenchServices.h"
#include "ManualTimes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOptions = 5000;
constexpr double kBudgetMs = 2.0;
// Matches a label near the end only, so the whole list is read.
const QString kSearched = QStringLiteral("DESK 4990");

NFeedChoicePopUp::Options options()
{
    NFeedChoicePopUp::Options made;
    made.reserve(kOptions);
    for (int i = 0; i < kOptions; ++i) {
        NFeedSelectDataHolder option;
        option.id = QString::number(100000 + i);
        option.labelHtml = QStringLiteral("<b>Desk %1</b> &ndash; floor %2").arg(i).arg(i % 12);
        made.append(option);
    }
    return made;
}

void SearchOf5000Options(benchmark::State &state)
{
    const NFeedChoicePopUp::Options list = options();
    const QStringList texts = NFeedChoicePopUp::searchKeys(list);
    SingleSelectnFeedPopUp popUp(list, platform::Json::object(), std::nullopt,
                                 [](const std::optional<NFeedSelectDataHolder> &) {});
    // The texts are made once, as the reply is read: the first search pays for them here.
    popUp.search(QStringLiteral("desk"));
    TimeSamples baseline;
    ManualTimes times(state);
    for (auto _ : state) {
        baseline.time([&] {
            int found = 0;
            for (const QString &text : texts)
                found += text.contains(kSearched) ? 1 : 0;
            benchmark::DoNotOptimize(found);
        });
        times.time([&] {
            popUp.search(kSearched);
            benchmark::DoNotOptimize(popUp.searchResultContent.size());
        });
    }
    times.reportMeanAndWorst();
    times.reportAgainst("baselineMs", baseline.meanMs(), "ratioToBaseline");
    times.reportWithin("within2ms", kBudgetMs);
}

} // namespace

BENCHMARK(SearchOf5000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    // The list's client reads the stored site: a private, empty store.
    const BenchServices services;
    return BenchMain::run(argc, argv);
}
