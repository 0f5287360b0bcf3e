// kelvaron-latency-bench --delay-ms MS [--runs N]
//
// The time from a click to the painted screen, against the fake site in a process of its own
// whose every answer leaves MS milliseconds after its request arrived, as from a distant
// site. Each run starts the app afresh (its own folders), signs in as the demo user through
// the sign-in screens and then, as a new user would:
//   - clicks the requests tab, until its first row is painted;
//   - clicks that row, until the request screen's summary row is painted;
//   - clicks the notifications tab, until its first row is painted;
//   - opens a portal's request types and clicks the first, until the create form's first
//     field is painted.
// A screen counts as painted when a widget of what it waits for receives its paint event.
// Each figure is printed in milliseconds and as a ratio to one round trip, the median time of
// a bare GET to the same site over a kept connection.
#include "details/Details.h"
#include "form/screen/CreateFields.h"
#include "notifications/NotificationCells.h"
#include "notifications/Notifications.h"
#include "platform/core/HttpClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"

#include "BenchMain.h"
#include "DemoSession.h"
#include "SiteProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPhone(390, 844);
constexpr int kTimeoutMs = 20000;

bool waitFor(const std::function<bool()> &condition, int ms = kTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first paint of a widget that target() accepts, timed from start().
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QObject *application) { application->installEventFilter(this); }

    void start(std::function<bool(QWidget *)> target)
    {
        target_ = std::move(target);
        paintedMs_ = -1;
        timer_.start();
    }
    double paintedMs() const { return paintedMs_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && target_ && paintedMs_ < 0 && watched->isWidgetType()
            && target_(static_cast<QWidget *>(watched)))
            paintedMs_ = double(timer_.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    std::function<bool(QWidget *)> target_;
    QElapsedTimer timer_;
    double paintedMs_ = -1;
};

template <typename T>
bool under(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<T *>(w))
            return true;
    return false;
}

bool within(QWidget *widget, QWidget *area) { return area && (widget == area || area->isAncestorOf(widget)); }

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

template <typename T>
T *topOfTab(platform::TabBarController *tabs, int index)
{
    auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().value(index));
    auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
    return navigation ? qobject_cast<T *>(navigation->topViewController()) : nullptr;
}

using Figures = std::map<std::string, double>;

// One run of the four screens; a screen that did not paint is left out.
Figures measureRun(const QString &site, PaintWatch &watch)
{
    Figures figures;
    DemoSession run;
    platform::TabBarController *tabs = nullptr;
    if (run.start(QStringLiteral("en"), kTimeoutMs)) {
        run.window()->resize(kPhone);
        tabs = run.signIn(site, kTimeoutMs);
    }
    if (!tabs) {
        std::fprintf(stderr, "latency: the sign-in did not reach the tab bar\n");
        return figures;
    }
    // The home tab settles first, as a user looks at it before choosing another.
    QTest::qWait(800);

    // The requests tab.
    watch.start([](QWidget *w) { return under<RequestsCells>(w); });
    click(tabs->tabBar()->button(1));
    if (waitFor([&] { return watch.paintedMs() >= 0; }))
        figures["requests tab"] = watch.paintedMs();
    auto *requests = topOfTab<Requests>(tabs, 1);
    if (!requests || !waitFor([&] { return !requests->isLoading(); }))
        return figures;
    QTest::qWait(300);

    // A request from the list.
    const QList<QWidget *> rows = requests->tableView->visibleCells();
    if (!rows.isEmpty()) {
        Details *details = nullptr;
        watch.start([&](QWidget *w) {
            if (!details || !details->isViewLoaded() || details->detailStackView->arrangedSubviews().isEmpty())
                return false;
            return within(w, details->detailStackView->arrangedSubviews().first());
        });
        click(rows.first());
        waitFor([&] {
            if (!details)
                details = qobject_cast<Details *>(
                    qobject_cast<platform::NavigationController *>(run.top())
                        ? qobject_cast<platform::NavigationController *>(run.top())->topViewController()
                        : nullptr);
            return watch.paintedMs() >= 0;
        });
        if (watch.paintedMs() >= 0)
            figures["request screen"] = watch.paintedMs();
        if (details) {
            waitFor([&] { return !details->activityIndicatorView->isAnimating(); });
            QTest::qWait(300);
            details->dismiss(false);
            QTest::qWait(300);
        }
    }

    // The notifications tab: the companion knows the demo user's history by the user's key.
    watch.start([](QWidget *w) { return under<NotificationCells>(w); });
    click(tabs->tabBar()->button(2));
    if (waitFor([&] { return watch.paintedMs() >= 0; }))
        figures["notifications tab"] = watch.paintedMs();
    if (auto *notifications = topOfTab<Notifications>(tabs, 2))
        waitFor([&] { return !notifications->isLoadingFirstPage(); });
    QTest::qWait(300);

    // A create form, from a portal's request types.
    click(tabs->tabBar()->button(0));
    QTest::qWait(300);
    auto *types = new RequestTypesNavigationController;
    RequestList *list = types->requestList();
    list->portalId = QStringLiteral("1");
    list->serviceDeskId = QStringLiteral("1");
    types->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::SlideIn);
    tabs->present(types, false);
    if (!waitFor([&] { return list->isViewLoaded() && list->tableView->numberOfRows(0) > 0; }))
        return figures;
    QTest::qWait(300);
    const QList<QWidget *> typeRows = list->tableView->visibleCells();
    if (typeRows.isEmpty())
        return figures;
    CreateFields *form = nullptr;
    bool built = false;
    watch.start([&](QWidget *w) { return form && built && within(w, form->view()); });
    click(typeRows.first());
    waitFor([&] {
        if (!form) {
            form = qobject_cast<CreateFields *>(types->topViewController());
            if (form)
                QObject::connect(form, &CreateFields::formBuilt, form, [&built] { built = true; });
        }
        return watch.paintedMs() >= 0;
    });
    if (watch.paintedMs() >= 0)
        figures["create form"] = watch.paintedMs();
    if (form)
        waitFor([&] { return !form->isLoading(); });
    QTest::qWait(200);
    return figures;
}

// The median of a bare GET through the app's HTTP client over a kept connection: one round
// trip to the site.
double roundTripMs(const QString &site)
{
    platform::HttpClient client;
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        platform::HttpRequest request;
        request.url = QUrl(site + QStringLiteral("/rest/servicedeskapi/info"));
        QElapsedTimer timer;
        timer.start();
        const platform::HttpClient::Reply reply = client.send(request);
        waitFor([&reply] { return !reply.isPending(); });
        // The first opens the connection.
        if (i > 0)
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    int delayMs = 0;
    int runs = 5;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--delay-ms"))
            delayMs = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    // The site's program is built beside this one.
    SiteProcess site(QCoreApplication::applicationDirPath() + QStringLiteral("/kelvaron-testsite"),
                     {QStringLiteral("--delay-ms"), QString::number(delayMs)});
    if (site.address().isEmpty()) {
        std::fprintf(stderr, "latency: the fake site did not start\n");
        return 1;
    }
    const double trip = roundTripMs(site.address());
    std::printf("latency: answers delayed %d ms, one round trip %.1f ms, %d runs\n", delayMs, trip, runs);

    PaintWatch watch(&qtApp);
    std::map<std::string, std::vector<double>> samples;
    for (int run = 0; run < runs; ++run) {
        const Figures figures = measureRun(site.address(), watch);
        for (const auto &[screen, ms] : figures) {
            samples[screen].push_back(ms);
            std::printf("  run %d  %-18s %8.1f ms\n", run + 1, screen.c_str(), ms);
        }
    }
    const char *order[] = {"request screen", "requests tab", "create form", "notifications tab"};
    bool complete = true;
    std::printf("%-18s %10s %10s %12s\n", "screen", "median ms", "worst ms", "round trips");
    for (const char *screen : order) {
        const auto it = samples.find(screen);
        if (it == samples.end() || int(it->second.size()) < runs) {
            std::printf("%-18s %10s\n", screen, "not painted in every run");
            complete = false;
            continue;
        }
        const double m = median(it->second);
        const double worst = *std::max_element(it->second.begin(), it->second.end());
        std::printf("%-18s %10.1f %10.1f %12.2f\n", screen, m, worst, trip > 0 ? m / trip : 0.0);
    }
    return complete ? 0 : 1;
}
