// A paged option table holding 1,000 rows, scrolled to its end, and the next page of 20 as
// it arrives: the rows appended and inserted in one step until the window has drawn its next
// frame, against the same page shown by reloading the whole table.
#include "PaintCount.h"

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
#include <QWindow>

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

// The event loop's next turn as far as the window's frame, in its order: the layout requests
// and queued calls a change posted, then the window's repaint request (posted at
// Qt::LowEventPriority), which draws what is dirty into its backing store. (A grab() would
// draw every widget afresh into a new pixmap, whatever changed.)
void drawNextFrame(QWidget *window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// Everything left, as an idle event loop would see to it.
void settle(QWidget *window)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    drawNextFrame(window);
}

// A table of kHeld rows pushed on a phone-wide window, scrolled to its last row and drawn.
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
    settle(view->window());
    return table;
}

struct Shown {
    double ms;
    int paints;
    // What the change left to the event loop after its frame, timed apart.
    double laterMs;
};

// The page shown: inserted as a next page is, or by reloading everything.
Shown pageShown(TableViewMultiSelect *table, bool insert, PaintCount &paints)
{
    platform::TableView *view = table->tableView();
    const NFeedChoicePopUp::Options page = rows(table->tableValue.size(), kPage);
    paints.take();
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
    drawNextFrame(view->window());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const int painted = int(paints.take().size());
    timer.restart();
    QCoreApplication::sendPostedEvents();
    drawNextFrame(view->window());
    return {ms, painted, double(timer.nsecsElapsed()) / 1e6};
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
    // Until the window is exposed it draws nothing, and a frame would cost nothing.
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    PaintCount paints(QCoreApplication::instance());

    double inserted = 0, worst = 0, reloaded = 0, insertLater = 0;
    int insertPaints = 0, reloadPaints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TableViewMultiSelect *table = tableAtItsEnd(navigation);
        state.ResumeTiming();
        const Shown insert = pageShown(table, true, paints);
        state.SetIterationTime(insert.ms / 1e3);
        inserted += insert.ms;
        worst = std::max(worst, insert.ms);
        insertPaints += insert.paints;
        insertLater += insert.laterMs;
        state.PauseTiming();
        navigation->popViewController(false);
        QCoreApplication::processEvents();
        table = tableAtItsEnd(navigation);
        const Shown reload = pageShown(table, false, paints);
        reloaded += reload.ms;
        reloadPaints += reload.paints;
        navigation->popViewController(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (reloadPaints == 0) {
        state.SkipWithError("the window drew no frame: nothing was timed");
        return;
    }
    const double n = double(state.iterations());
    state.counters["meanMs"] = inserted / n;
    state.counters["worstMs"] = worst;
    state.counters["reloadMs"] = reloaded / n;
    state.counters["ratioToReload"] = reloaded > 0 ? inserted / reloaded : 0;
    state.counters["within2ms"] = worst <= kBudgetMs ? 1 : 0;
    // Widgets drawn in each frame: the insert's next to the reload's whole table.
    state.counters["insertPaints"] = insertPaints / n;
    state.counters["reloadPaints"] = reloadPaints / n;
    state.counters["insertLaterMs"] = insertLater / n;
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
