// A next page of the notifications list: reading the companion's answer into rows and
// appending them to a long list, against reading the JSON alone.
#include "notifications/NotificationCells.h"
#include "notifications/NotificationPage.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"

#include "BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

// Builds one page as a JSON array of 20 objects. Each call gives the same text, keys SD-0 to
// SD-19, so it can be built once, outside the timed loops.
QByteArray pageText()
{
    QByteArray text = "[";
    // The comma goes before each object except the first, so no trailing comma is left to break
    // the JSON.
    for (int i = 0; i < 20; ++i)
        text += (i ? "," : "") + QByteArray(R"({"issueKey":"SD-)") + QByteArray::number(i)
                + R"(","notificationTitle":"Printer","notificationMessage":"Jane commented on the request",)"
                + R"("actionMakerAvatarUrl":"https://desk.example.com/a.png","portalId":7,"notificationDate":1767261600000})";
    return text + "]";
}

// The table reads its row count and cells from here, so change rows first and then tell the table
// through insertRows or reloadData.
class Rows : public platform::TableViewDataSource {
public:
    QList<NotificationDataHolder> rows;
    int numberOfRows(platform::TableView *, int) override { return int(rows.size()); }
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &p) override
    {
        // The cast gives null both for no cell and for a cell of another type; either way a new
        // one is made below.
        auto *cell = qobject_cast<NotificationCells *>(table->dequeueReusableCell(NotificationCells::reuseIdentifier()));
        if (!cell)
            cell = new NotificationCells;
        // Set on every call, with empty text for a missing title, so a reused cell cannot keep its
        // former row's text.
        cell->labelNotificationCreatedDate->setText(rows.at(p.row).notificationTitle.value_or(QString()));
        return cell;
    }
};

void ParseJsonAlone(benchmark::State &state)
{
    const QByteArray text = pageText();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Json::parse(text));
}

void ParseAndApplyOnto1000Rows(benchmark::State &state)
{
    const QByteArray text = pageText();
    Rows source;
    platform::TableView table;
    table.resize(390, 700);
    table.setDataSource(&source);
    for (int i = 0; i < 1000; ++i)
        source.rows.append(NotificationDataHolder{QStringLiteral("Printer")});
    table.reloadData();
    table.show();
    // The JSON alone, timed here too, so the run prints the ratio the budget is read against.
    QElapsedTimer timer;
    timer.start();
    // The mean of 200 parses, so one slow parse hardly moves the baseline.
    constexpr int kParses = 200;
    for (int i = 0; i < kParses; ++i)
        benchmark::DoNotOptimize(platform::Json::parse(text));
    const double parseNs = double(timer.nsecsElapsed()) / kParses;
    qint64 applyNs = 0;
    for (auto _ : state) {
        timer.restart();
        const NotificationPage page = NotificationPage::parse(platform::Json::parse(text), false);
        // Taken before the append: with 1000 rows held and 20 read, the new paths run from 1000 to
        // 1019.
        const int from = int(source.rows.size());
        source.rows.append(page.rows);
        QList<platform::IndexPath> paths;
        for (int row = from; row < source.rows.size(); ++row)
            paths.append(platform::IndexPath{0, row});
        table.insertRows(paths);
        applyNs += timer.nsecsElapsed();
        // The list is cut back to 1000 rows outside the timing; otherwise each iteration would
        // append to a longer list than the last.
        state.PauseTiming();
        source.rows.resize(1000);
        table.reloadData();
        state.ResumeTiming();
    }
    state.counters["liveCells"] = table.liveCellCount();
    // The timed work includes a parse of its own, so 1 would mean the rows cost nothing. A mean of
    // 300,000 ns against a 100,000 ns parse gives 3.
    state.counters["ratioToJsonAlone"] = state.iterations() ? double(applyNs) / double(state.iterations()) / parseNs : 0;
    // Judges the mean, not the worst iteration. The iteration count is tested first, which keeps
    // the division from running on zero.
    state.counters["withinTwoMs"] = state.iterations() && applyNs / state.iterations() <= 2000000 ? 1 : 0;
}

void Scroll1000Rows(benchmark::State &state)
{
    Rows source;
    platform::TableView table;
    table.resize(390, 700);
    table.setDataSource(&source);
    for (int i = 0; i < 1000; ++i)
        source.rows.append(NotificationDataHolder{QStringLiteral("Printer")});
    table.reloadData();
    table.show();
    int maxLive = 0;
    for (auto _ : state) {
        // Steps of 300 in a table 700 high overlap, so part of the rows stay on screen from one
        // step to the next.
        for (int y = 0; y < table.contentHeight(); y += 300) {
            table.setContentOffset(y);
            maxLive = qMax(maxLive, table.liveCellCount());
        }
        table.setContentOffset(0);
    }
    state.counters["maxLiveCells"] = maxLive;
}

BENCHMARK(ParseJsonAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseAndApplyOnto1000Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(Scroll1000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, whose constructor picks the Qt platform plugin.
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
