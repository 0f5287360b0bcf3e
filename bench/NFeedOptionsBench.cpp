// A data-feed field's reply of 1,000 options with HTML labels, as the main thread pays for
// it: the reply's JSON read (the HTTP answer is parsed there) and the rows a list shows
// rendered, while the options are read into records on a worker. Against a plain parse of
// the same reply, and beside what rendering every option at once would cost.
//
// The first iteration of the first benchmark run is the process's first rich text: it
// registers the app's faces and starts the text engine, which the app does at its start,
// before any form. firstMs and worstAfterFirstMs tell that apart; worstCpuMs is the main
// thread's own time, which a busy machine's scheduling does not stretch.
// MainThreadCostOf1000HtmlOptionsInAStartedApp measures the same after the app's start and
// with the field's row on screen; run it alone (--benchmark_filter) to see it from cold.
#include "form/fields/FieldChrome.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "platform/core/Json.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Style.h"
#include "site/CommonLinks.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kOptions = 1000;
// A list on a phone shows about this many rows at once.
constexpr int kShownRows = 15;
constexpr double kBudgetMs = 4.0;

const QByteArray &reply()
{
    static const QByteArray body = [] {
        platform::Json options = platform::Json::array();
        for (int i = 0; i < kOptions; ++i) {
            options.append(platform::Json::object()
                               .set("id", platform::Json(QString::number(20000 + i)))
                               .set("values", platform::Json::fromStringList(
                                                  {QStringLiteral("<b>Office %1</b> <i>floor %2</i> <a href=\"/o/%1\">map</a>")
                                                       .arg(i)
                                                       .arg(i % 12)}))
                               .set("isSelected", platform::Json(false)));
        }
        return platform::Json::object().set("options", options).dump();
    }();
    return body;
}

// Past the first iteration's time and the main thread's own.
struct Worst {
    double first = 0;
    double afterFirst = 0;
    double cpu = 0;
};

// The calling thread's own time in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}


template <typename Work>
void measure(benchmark::State &state, Work work, bool budgeted)
{
    const CommonLinks links(std::make_shared<UserInfo>());
    TimeSamples plainParse;
    ManualTimes times(state);
    Worst worst;
    bool first = true;
    for (auto _ : state) {
        plainParse.time([] { benchmark::DoNotOptimize(platform::Json::parse(reply()).size()); });
        // Read on the worker in the app: outside the main thread's time.
        NFeedOptionPage page = NFeedOptionReply::readServer(platform::Json::parse(reply()));
        const double cpuStart = threadCpuMs();
        const double ms = times.time([&] { work(page, links); });
        worst.cpu = std::max(worst.cpu, threadCpuMs() - cpuStart);
        if (first)
            worst.first = ms;
        else
            worst.afterFirst = std::max(worst.afterFirst, ms);
        first = false;
    }
    times.reportMeanAndWorst();
    state.counters["firstMs"] = worst.first;
    state.counters["worstAfterFirstMs"] = worst.afterFirst;
    state.counters["worstCpuMs"] = worst.cpu;
    times.reportAgainst("plainParseMs", plainParse.meanMs(), "ratioToPlainParse");
    if (budgeted)
        times.reportWithin("within4ms", kBudgetMs);
}

// What the main thread does: parse the answer, then render the rows on screen.
void mainThreadWork(NFeedOptionPage &page, const CommonLinks &links)
{
    benchmark::DoNotOptimize(platform::Json::parse(reply()).size());
    for (int i = 0; i < kShownRows && i < page.options.size(); ++i)
        benchmark::DoNotOptimize(NFeedOptionLabel::shown(page.options[i], links).length());
}

void MainThreadCostOf1000HtmlOptions(benchmark::State &state) { measure(state, mainThreadWork, true); }

// The same where the app stands when a reply can arrive: started as the app starts (its
// faces and style installed), with the field's row, titled, drawn on screen.
void MainThreadCostOf1000HtmlOptionsInAStartedApp(benchmark::State &state)
{
    platform::Fonts::overrideSystemFonts();
    platform::Style::install();
    FieldChrome row;
    row.setTitle(QStringLiteral("Office"), true);
    row.resize(390, 80);
    row.show();
    benchmark::DoNotOptimize(row.grab().width());
    measure(state, mainThreadWork, true);
}

// Every option rendered as the reply arrives: what the lazy rendering saves.
void RenderingEvery1000HtmlOption(benchmark::State &state)
{
    measure(
        state,
        [](NFeedOptionPage &page, const CommonLinks &links) {
            for (NFeedSelectDataHolder &option : page.options)
                benchmark::DoNotOptimize(NFeedOptionLabel::shown(option, links).length());
        },
        false);
}

} // namespace

BENCHMARK(MainThreadCostOf1000HtmlOptions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(MainThreadCostOf1000HtmlOptionsInAStartedApp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(RenderingEvery1000HtmlOption)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
