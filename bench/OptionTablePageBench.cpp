// A paged option table holding 1,000 rows, scrolled to its end, and the next page of 20 as
// it arrives: the rows appended and inserted in one step until they are drawn, against
// the same page shown by reloading the whole table.
#include "form/fields/datafeed/TableViewMultiSelect.h"
#include "platform/core/Json.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kHeld = 1000;
constexpr int kPage = 20;
constexpr double kBudgetMs = 2.0;

NFeedChoicePopUp::Options rows(int first, int count)
{
    NFeedChoicePopUp::Options out;
    out.reserve(count);
    for (int i = first; i < first + count; ++i) {
        NFeedSelectDataHolder option;
        option.id = QStringLiteral("M%1").arg(i);
        option.label = QStringList{QStringLiteral("Monitor %1").arg(i), QStringLiteral("%1\"").arg(24 + i % 9),
                                   QStringLiteral("%1 EUR").arg(150 + i)};
        out.append(option);
    }
    return out;
}

platform::Json fieldJson()
{
    return platform::Json::parse(R"({"fieldId":"customfield_1","label":"Monitors","projectId":"10000",)"
                                 R"("requestTypeId":"67","firstTimeViewLunched":false,)"
                                 R"("nFeedData":{"widgetConfiguration":{"widgetType":"TABLE"},"directParentIds":[]}})");
}

// A table of kHeld rows pushed on a phone-wide window and scrolled to its last row.
TableViewMultiSelect *tableAtItsEnd(platform::NavigationController *navigation)
{
    auto *table = new TableViewMultiSelect(rows(0, kHeld), {QStringLiteral("Model"), QStringLiteral("Size"),
                                                            QStringLiteral("Price")},
                                           false, fieldJson(), {}, [](const NFeedChoicePopUp::Options &) {});
    navigation->pushViewController(table, false);
    platform::TableView *view = table->tableView();
    for (int i = 0; i < 3; ++i) {
        view->scrollToRow({0, kHeld - 1}, platform::TableView::ScrollPosition::Bottom);
        table->view()->grab();
    }
    return table;
}

// The page shown: inserted as a next page is, or by reloading everything.
double pageMs(TableViewMultiSelect *table, bool insert)
{
    platform::TableView *view = table->tableView();
    const NFeedChoicePopUp::Options page = rows(table->tableValue.size(), kPage);
    QElapsedTimer timer;
    timer.start();
    const qsizetype from = table->tableValue.size();
    table->tableValue.append(page);
    if (insert) {
        QList<platform::IndexPath> added;
        for (qsizetype row = from; row < table->tableValue.size(); ++row)
            added.append({0, int(row)});
        view->insertRows(added);
    } else {
        view->reloadData();
    }
    table->view()->grab();
    return double(timer.nsecsElapsed()) / 1e6;
}

void NextPageInto1000Rows(benchmark::State &state)
{
    platform::Fonts::overrideSystemFonts();
    platform::Style::install();
    platform::Animations::setEnabled(false);
    platform::Window window;
    window.resize(390, 844);
    auto *navigation = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();

    double inserted = 0, worst = 0, reloaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TableViewMultiSelect *table = tableAtItsEnd(navigation);
        state.ResumeTiming();
        const double ms = pageMs(table, true);
        state.SetIterationTime(ms / 1e3);
        inserted += ms;
        worst = std::max(worst, ms);
        state.PauseTiming();
        navigation->popViewController(false);
        QCoreApplication::processEvents();
        table = tableAtItsEnd(navigation);
        reloaded += pageMs(table, false);
        navigation->popViewController(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["meanMs"] = inserted / n;
    state.counters["worstMs"] = worst;
    state.counters["reloadMs"] = reloaded / n;
    state.counters["ratioToReload"] = reloaded > 0 ? inserted / reloaded : 0;
    state.counters["within2ms"] = worst <= kBudgetMs ? 1 : 0;
}

} // namespace

BENCHMARK(NextPageInto1000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
