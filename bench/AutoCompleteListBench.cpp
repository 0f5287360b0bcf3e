// An autocomplete data-feed list and a reply of 2,000 options with HTML labels: from the
// parsed reply to its first 20 rows drawn (the reply read into records, as the worker
// does, then the list holding every option and rendering only the rows it shows), against
// reading it and rendering every label.
#include "form/fields/datafeed/AutoCompletenFeedMultiSelect.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "platform/core/Json.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "site/CommonLinks.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times how long a data-feed list takes from a parsed reply to its first painted rows, and sets
// beside it the cost of rendering every label of the same reply. Each iteration pushes a new list
// onto one navigation controller in a visible phone-sized window, paints it, pops it, and then
// runs the baseline. The list's own time is handed over by hand, so the popping and the baseline
// stay out of it.
constexpr int kOptions = 2000;
constexpr double kBudgetMs = 50.0;

const platform::Json &reply()
{
    // Kept for the whole run, so every pass reads the same options. Option 10 has id 30010 and
    // reads "City 10", "district 1" (10 % 9) and a link to /kb/c10.
    static const platform::Json parsed = [] {
        platform::Json options = platform::Json::array();
        for (int i = 0; i < kOptions; ++i) {
            options.append(platform::Json::object()
                               .set("id", platform::Json(QString::number(30000 + i)))
                               .set("values", platform::Json::fromStringList(
                                                  {QStringLiteral("<b>City %1</b> <i>district %2</i> <a href=\"/kb/c%1\">guide</a>")
                                                       .arg(i)
                                                       .arg(i % 9)}))
                               .set("isSelected", platform::Json(false)));
        }
        return platform::Json::object().set("options", options);
    }();
    return parsed;
}

platform::Json fieldJson()
{
    return platform::Json::parse(R"({"fieldId":"customfield_1","label":"City","projectId":"10000","requestTypeId":"66",)"
                                 R"("nFeedData":{"widgetConfiguration":{"widgetType":"AUTOCOMPLETE"},"directParentIds":[]}})");
}

// The list pushed on a phone-wide window with every option, until its first rows are drawn.
double firstRowsMs(platform::NavigationController *navigation, int *shownRows)
{
    QElapsedTimer timer;
    timer.start();
    // Reading the reply is inside the timed span, as the baseline reads it too; what differs is
    // how many labels get rendered.
    const QList<NFeedSelectDataHolder> options = NFeedOptionReply::readServer(reply()).options;
    auto *list = new AutoCompletenFeedMultiSelect(options, fieldJson(), {}, [](const NFeedChoicePopUp::Options &) {});
    navigation->pushViewController(list, false);
    // Grabbing paints the view at once, without waiting for a paint event, so the clock can stop
    // on the next line with the rows drawn.
    list->view()->grab();
    const double ms = TimeSamples::msSince(timer);
    *shownRows = list->tableView()->numberOfRows(0);
    // The list is not used after the pop. Pending events are run here, outside the timed span, so
    // they do not add to the next pass.
    navigation->popViewController(false);
    QCoreApplication::processEvents();
    return ms;
}

void FirstRowsOfA2000OptionReply(benchmark::State &state)
{
    platform::Fonts::overrideSystemFonts();
    platform::Style::install();
    // With animations on, the measured frame could be caught in the middle of a transition.
    platform::Animations::setEnabled(false);
    platform::Window window;
    window.resize(390, 844);
    auto *navigation = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();

    const CommonLinks links(std::make_shared<UserInfo>());
    ManualTimes times(state);
    TimeSamples everyLabel;
    int rows = 0;
    for (auto _ : state) {
        times.add(firstRowsMs(navigation, &rows));
        state.PauseTiming();
        // Measured in the same iteration as the list, so both meet the same machine load.
        everyLabel.time([&] {
            QList<NFeedSelectDataHolder> all = NFeedOptionReply::readServer(reply()).options;
            for (NFeedSelectDataHolder &option : all)
                benchmark::DoNotOptimize(NFeedOptionLabel::shown(option, links).length());
        });
        state.ResumeTiming();
    }
    times.reportMeanAndWorst();
    // The row count from the last pass, printed so a reader can check that the list really held
    // the options and was not fast for being empty.
    state.counters["shownRows"] = rows;
    times.reportAgainst("everyLabelMs", everyLabel.meanMs(), "ratioToEveryLabel");
    times.reportWithin("within50ms", kBudgetMs);
}

} // namespace

// Manual time makes the report use the span measured in firstRowsMs instead of the whole loop
// body.
BENCHMARK(FirstRowsOfA2000OptionReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
