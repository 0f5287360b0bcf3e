// A users list's answer of 500 people to rows on screen, as the user waits for it after a
// pause in typing: reading the answer, building the rows and drawing the ones on screen must
// fit in one 16 ms frame. Measured against parsing the answer alone, which no list can beat;
// the rows that asked for their avatar are counted: the rows on screen, not all 500.
#include "form/fields/people/UserPickerPopUp.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/ImageViewExtension.h"

#include "BenchMain.h"
#include "BenchServices.h"
#include "ManualTimes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kUsers = 500;
constexpr double kFrameMs = 16.0;

// The site's answer: every user with an avatar of their own, on an address that never answers.
QByteArray answerText(int round)
{
    platform::Json users = platform::Json::array();
    for (int i = 0; i < kUsers; ++i) {
        const QString id = QStringLiteral("user%1").arg(i);
        users.append(platform::Json::object()
                         .set("id", platform::Json(id))
                         .set("emailAddress", platform::Json(id + QStringLiteral("@example.com")))
                         .set("displayName", platform::Json(QStringLiteral("Person number %1 of the east wing").arg(i)))
                         .set("avatar", platform::Json(QStringLiteral("http://10.255.255.1/avatar/%1/%2").arg(round).arg(i))));
    }
    return users.toText().toUtf8();
}

void FiveHundredUsersToRows(benchmark::State &state)
{
    UserPickerPopUp popUp(platform::Json::object().set("fieldId", platform::Json(QStringLiteral("customfield_1"))), {},
                          [](const std::optional<UserPickerPopUp::Records> &) {});
    QWidget *view = popUp.view();
    view->resize(390, UserPickerPopUp::preferredHeight);
    view->show();
    QApplication::processEvents();
    TimeSamples baseline;
    ManualTimes times(state);
    int asked = 0;
    int round = 0;
    for (auto _ : state) {
        // A new set of addresses each time, so no avatar comes from the cache.
        const QByteArray text = answerText(++round);
        baseline.time([&] { benchmark::DoNotOptimize(platform::Json::parse(text).size()); });
        times.time([&] {
            popUp.showResults(platform::Json::parse(text));
            QApplication::processEvents();
        });
        asked = 0;
        for (QWidget *cell : popUp.tableView()->visibleCells()) {
            auto *row = qobject_cast<platform::TableViewCell *>(cell);
            asked += row && !ImageViewExtension::loadingAddress(row->imageView()).isEmpty() ? 1 : 0;
        }
        platform::Services::current().http->cancelAll();
    }
    times.reportMeanAndWorst();
    times.reportAgainst("parseOnlyMs", baseline.meanMs(), "ratioToParse");
    times.reportWithin("withinFrame", kFrameMs);
    state.counters["avatarsAsked"] = double(asked);
    state.counters["rowsOnScreen"] = double(popUp.tableView()->visibleCells().size());
}

} // namespace

BENCHMARK(FiveHundredUsersToRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    // The list's clients read the stored site: a private, empty store, so the list's own
    // first search is refused at once and sends nothing.
    const BenchServices services;
    return BenchMain::run(argc, argv);
}
