// The search of a data-feed choice list over 5,000 options with HTML labels, as the user
// waits for it once the labels' texts are known (read on the worker with the reply), against
// a case-sensitive scan of the same texts beside it.
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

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
    double baseline = 0;
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer scan;
        scan.start();
        int found = 0;
        for (const QString &text : texts)
            found += text.contains(kSearched) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        baseline += double(scan.nsecsElapsed()) / 1e6;

        QElapsedTimer timer;
        timer.start();
        popUp.search(kSearched);
        benchmark::DoNotOptimize(popUp.searchResultContent.size());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        total += ms;
        worst = std::max(worst, ms);
    }
    const double mean = total / double(state.iterations());
    baseline /= double(state.iterations());
    state.counters["meanMs"] = mean;
    state.counters["worstMs"] = worst;
    state.counters["baselineMs"] = baseline;
    state.counters["ratioToBaseline"] = baseline > 0 ? mean / baseline : 0;
    state.counters["within2ms"] = worst <= kBudgetMs ? 1 : 0;
}

} // namespace

BENCHMARK(SearchOf5000Options)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The list's client reads the stored site: a private, empty store.
    QTemporaryDir folder;
    platform::AppPaths paths(folder.path() + QStringLiteral("/data"));
    platform::UserDefaults defaults(folder.path() + QStringLiteral("/user-defaults.ini"));
    platform::AppSettings settings;
    platform::SystemClock clock;
    platform::HttpClient http;
    platform::Services services;
    services.paths = &paths;
    services.defaults = &defaults;
    services.settings = &settings;
    services.clock = &clock;
    services.http = &http;
    platform::Services::install(services);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
