// Twenty comments of an activity stream, each about 2 KB with five links: rewritten for the
// site and shown by the comment view, against handing the same HTML to a bare text document.
#include "details/CommentDetailView.h"
#include "details/CommentTextDocument.h"
#include "platform/ui/Fonts.h"
#include "site/UserInfo.h"

#include <QElapsedTimer>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures what the comment view adds over a plain QTextDocument for the same twenty comments.
// Both sides take the HTML from comments() and lay it out at the same width, so the difference
// lies in the view's own work. The second benchmark also times the bare documents itself before
// its loop, which lets it report the ratio without reading the first one's result.
constexpr int kComments = 20;
constexpr int kWidth = 358;

QString commentHtml(int n)
{
    QString html = QStringLiteral("<p>Comment %1: the printer on the third floor is jammed again. ").arg(n);
    // The number makes the links differ between comments: for comment 3 they lead to DESK-3,
    // DESK-103 and attachment 1003. The last two, an outside page and a mail address, are the same
    // in each.
    const QStringList links = {QStringLiteral("<a href=\"/browse/DESK-%1\">DESK-%1</a>").arg(n),
                               QStringLiteral("<a href=\"/browse/DESK-%1\">the earlier one</a>").arg(n + 100),
                               QStringLiteral("<a href=\"/secure/attachment/%1/notes.txt\">notes.txt</a>").arg(n + 1000),
                               QStringLiteral("<a class=\"external-link\" href=\"https://example.com/guide\">the guide</a>"),
                               QStringLiteral("<a href=\"mailto:help@example.com\">write to us</a>")};
    int link = 0;
    while (html.toUtf8().size() < 2048) {
        html += QStringLiteral("We turned it off and on, cleared the tray, and replaced the toner cartridge; ");
        // Spreads the links through the text: the first waits until the comment passes 300
        // characters, the fifth until it passes 1500, with at most one added per sentence.
        if (link < links.size() && html.size() > 300 * (link + 1))
            html += links.at(link++) + u' ';
        // Breaks paragraphs at uneven but repeatable places: a length of 900 starts a new one, 901
        // does not.
        if (html.size() % 3 == 0)
            html += QStringLiteral("</p><p>");
    }
    // Keeps the count at five even if the size is reached before every link has found its place.
    while (link < links.size())
        html += links.at(link++) + u' ';
    return html + QStringLiteral("</p>");
}

std::vector<QString> comments()
{
    std::vector<QString> all;
    for (int i = 0; i < kComments; ++i)
        all.push_back(commentHtml(i));
    return all;
}

std::shared_ptr<UserInfo> serverSite()
{
    auto site = std::make_shared<UserInfo>();
    site->url = QStringLiteral("http://desk.example.com:8080");
    return site;
}

qint64 bareSetHtml(const std::vector<QString> &all)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &html : all) {
        QTextDocument document;
        document.setHtml(html);
        // Layout is done lazily, so setting the width and asking for the size is what makes the
        // document lay its text out; without them mostly parsing would be timed.
        document.setTextWidth(kWidth);
        benchmark::DoNotOptimize(document.size());
    }
    return timer.nsecsElapsed();
}

void BareSetHtml(benchmark::State &state)
{
    // Both sides in the app's own type face, as the app sets it for every text.
    platform::Fonts::overrideSystemFonts();
    const std::vector<QString> all = comments();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSetHtml(all));
}

void RewriteAndShow20Comments(benchmark::State &state)
{
    const std::vector<QString> all = comments();
    platform::Fonts::overrideSystemFonts();
    const std::shared_ptr<UserInfo> site = serverSite();
    // The bare documents, timed here too, so the run prints the ratio the budget is read against.
    constexpr int kBareRuns = 20;
    // The mean of twenty passes steadies the figure that the ratio divides by.
    qint64 bare = 0;
    for (int i = 0; i < kBareRuns; ++i)
        bare += bareSetHtml(all);
    const double bareNs = double(bare) / kBareRuns;
    qint64 oursNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.restart();
        for (const QString &html : all) {
            // A new view for each comment, built and destroyed inside the timed span, just as the
            // bare side does with its documents. Asking for the height brings the layout into the
            // time.
            CommentDetailView view(html, {}, nullptr, nullptr, site);
            benchmark::DoNotOptimize(view.heightForWidth(kWidth));
        }
        oursNs += timer.nsecsElapsed();
    }
    const double perRun = state.iterations() ? double(oursNs) / double(state.iterations()) : 0;
    state.counters["ratioToBareSetHtml"] = bareNs > 0 ? perRun / bareNs : 0;
    // With 8 ms for the bare documents, 10 ms gives a ratio of 1.25 and a 1 here, while 13 ms
    // gives 1.625 and a 0. A bare time of zero reports 0 for both.
    state.counters["withinOneAndAHalf"] = bareNs > 0 && perRun <= 1.5 * bareNs ? 1 : 0;
}

BENCHMARK(BareSetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(RewriteAndShow20Comments)->Unit(benchmark::kMillisecond);

} // namespace
