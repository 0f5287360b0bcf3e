// The requests list at 10,000 rows on a phone-wide window: a page of 50 read into rows (on
// the worker thread in the app), a page appended on the main thread, and scrolling one
// viewport at a time through the whole list with layout and paint.
#include "platform/core/Json.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "requests/RequestRecords.h"
#include "requests/RequestsCells.h"

#include "BenchMain.h"
#include "BenchServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPageSize = 50;
constexpr int kPages = 200;
constexpr QSize kPhone(390, 844);

// Numbers run on across pages: page 3, element 4 gives DESK-154, and page 199 ends at DESK-9999.
// No key repeats in the 10,000 rows.
QByteArray pageText(int page)
{
    QByteArray text = "[";
    for (int i = 0; i < kPageSize; ++i) {
        const int n = page * kPageSize + i;
        // Rows whose number divides by 3 carry a resolution and no icon, the others an icon and no
        // resolution. Page 0 thus has 17 resolved rows and 33 with an icon, and both kinds are
        // read and drawn.
        text += (i ? "," : "") + QByteArray(R"({"key":"DESK-)") + QByteArray::number(n)
                + R"(","summary":"The printer on floor 3 does not print double-sided since the update",)"
                + R"("reporterDisplayName":"Jane Doe","status":"Waiting for support","portalName":"IT Support",)"
                + R"("portalBaseUrl":"/servicedesk/customer/portal/7",)"
                + (n % 3 ? QByteArray(R"("requestIcon":10500)") : QByteArray(R"("resolution":"Done")")) + "}";
    }
    return text + "]";
}

// The list as the requests screen fills it: a swipeable row with its two actions.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    QList<RequestDataHolder> rows;
    int numberOfRows(platform::TableView *, int) override { return int(rows.size()); }
    int heightForRow(platform::TableView *, const platform::IndexPath &) override { return RequestsCells::rowHeight; }
    // Fills the cell afresh on each call, reused or new, so nothing of its former row remains. The
    // two actions are also rebuilt each time, and their cost is part of the append and scroll
    // timings.
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &p) override
    {
        auto *cell = qobject_cast<RequestsCells *>(table->dequeueReusableCell(RequestsCells::reuseIdentifier()));
        if (!cell)
            cell = new RequestsCells;
        cell->show(rows.at(p.row), false);
        std::vector<SwipeableCellAction> actions(2);
        for (SwipeableCellAction &a : actions) {
            a.title = platform::AttributedString(
                QStringLiteral("More"), platform::AttributedString::attributes(platform::Fonts::systemFont(11), Qt::black));
            a.backgroundColor = platform::NamedColors::color(QStringLiteral("MoreActionBackColor"));
            a.verticalSpace = 2;
        }
        cell->setActions(actions);
        return cell;
    }
};

// The table keeps working from source, so source is declared first: members are destroyed in
// reverse order, and the table goes while its rows still exist. The table starts empty; rows added
// to source later must be announced to it.
struct Phone {
    Rows source;
    platform::TableView table;
    Phone()
    {
        table.resize(kPhone);
        table.setDataSource(&source);
        table.setDelegate(&source);
        table.setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        // The estimate equals what heightForRow answers, so a row's height does not differ once it
        // is really asked for.
        table.setEstimatedRowHeight(RequestsCells::rowHeight);
        table.show();
    }
};

// Takes a copy, because sorting would lose the order in which the caller's samples were measured,
// and the append benchmark still needs its first one. For an even count it gives the upper of the
// two middle values: of 200 samples, the 101st smallest.
double medianMs(std::vector<qint64> ns)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1e6;
}

void ConvertPageOf50(benchmark::State &state)
{
    // Parsed once before the loop, so only the conversion of elements into records is timed.
    const QList<platform::Json> elements = platform::Json::parse(pageText(0)).elements();
    for (auto _ : state)
        benchmark::DoNotOptimize(RequestRecords::records(elements));
}

// 200 pages of 50, each appended while the list shows its bottom, as a user's scrolling does.
void AppendPagesTo10000Rows(benchmark::State &state)
{
    // All pages are converted up front; the samples below hold the cost of appending alone.
    std::vector<QList<RequestDataHolder>> pages;
    for (int page = 0; page < kPages; ++page)
        pages.push_back(RequestRecords::records(platform::Json::parse(pageText(page)).elements()));
    std::vector<qint64> samples;
    int maxLive = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh, empty list for each iteration, built while the timing is paused.
        auto phone = std::make_unique<Phone>();
        samples.clear();
        state.ResumeTiming();
        QElapsedTimer timer;
        for (const QList<RequestDataHolder> &page : pages) {
            timer.start();
            // Taken before the append: for the third page it is 100, and the paths run from 100 to
            // 149. The source must hold the new rows before insertRows names them.
            const int from = int(phone->source.rows.size());
            phone->source.rows.append(page);
            QList<platform::IndexPath> paths;
            paths.reserve(page.size());
            for (int row = from; row < phone->source.rows.size(); ++row)
                paths.append(platform::IndexPath{0, row});
            phone->table.insertRows(paths);
            // Inside the sample, so the layouts and repaints that the insertion posted count as
            // part of the append.
            QCoreApplication::processEvents();
            samples.push_back(timer.nsecsElapsed());
            // Moves to the end after the sample is taken, so the next page is appended at the
            // bottom. The scroll still counts in the benchmark's own time, and events it posts can
            // be handled within the next page's sample.
            phone->table.setContentOffset(phone->table.contentHeight());
            maxLive = std::max(maxLive, phone->table.liveCellCount());
        }
        state.PauseTiming();
        phone.reset();
        state.ResumeTiming();
    }
    state.counters["medianAppendMs"] = medianMs(samples);
    // The first append fills an empty list, so it is reported apart and left out of the maximum
    // below.
    state.counters["firstAppendMs"] = samples.empty() ? 0 : double(samples.front()) / 1e6;
    // With fewer than two samples nothing follows the first, and there would be no element to
    // dereference.
    state.counters["maxAppendMs"] =
        samples.size() < 2 ? 0 : double(*std::max_element(samples.begin() + 1, samples.end())) / 1e6;
    state.counters["maxLiveCells"] = maxLive;
}

// One viewport-high step at a time from the top of 10,000 rows to the bottom, each step
// laid out and painted.
void ScrollStepThrough10000Rows(benchmark::State &state)
{
    Phone phone;
    for (int page = 0; page < kPages; ++page)
        phone.source.rows.append(RequestRecords::records(platform::Json::parse(pageText(page)).elements()));
    // The rows were added straight to the source, so the table has to be told to read them.
    phone.table.reloadData();
    QImage frame(phone.table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<qint64> samples;
    std::vector<qint64> layout;
    int maxLive = 0;
    const int step = phone.table.viewport()->height();
    QElapsedTimer timer;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe the last one.
        samples.clear();
        layout.clear();
        phone.table.setContentOffset(0);
        // A last, partial viewport still gets its step: a content height of 2000 with a step of
        // 844 gives offsets 0, 844 and 1688.
        for (int y = 0; y < phone.table.contentHeight(); y += step) {
            timer.start();
            phone.table.setContentOffset(y);
            // What the event loop does before the frame: the layouts the step asked for.
            QCoreApplication::processEvents();
            // The timer is not restarted here, so the sample taken after painting includes this
            // layout time: 3 ms of layout and 5 ms of painting give 3 and 8.
            layout.push_back(timer.nsecsElapsed());
            QPainter painter(&frame);
            phone.table.viewport()->render(&painter);
            painter.end();
            samples.push_back(timer.nsecsElapsed());
            maxLive = std::max(maxLive, phone.table.liveCellCount());
        }
    }
    state.counters["steps"] = double(samples.size());
    state.counters["medianStepMs"] = medianMs(samples);
    state.counters["medianLayoutMs"] = medianMs(layout);
    state.counters["maxLiveCells"] = maxLive;
}

BENCHMARK(ConvertPageOf50)->Unit(benchmark::kMicrosecond);
// One iteration already yields 200 append samples, from which the counters are worked out.
BENCHMARK(AppendPagesTo10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ScrollStepThrough10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    // Widgets need a QApplication, so it is built before any benchmark runs and, declared first,
    // is destroyed after the services.
    QApplication app(argc, argv);
    // The rows read the stored site for their icons: a private, empty store.
    const BenchServices services;
    return BenchMain::run(argc, argv);
}
