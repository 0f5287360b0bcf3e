#include "details/AttributedHtml.h"
#include "details/CommentTextDocument.h"
#include "details/DetailSingleItem.h"
#include "details/Details.h"
#include "form/fields/DescriptionCreateViewsPopUp.h"
#include "platform/core/Json.h"
#include "platform/ui/AccessibleControl.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedHtml.h"
#include "platform/ui/Banner.h"
#include "platform/ui/ElidingLabel.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/TableViewCell.h"
#include "site/GlobalVariables.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Every place that turns site HTML into shown text, walked with every kind of resource that
// HTML can name: nothing of this machine is read, nothing is fetched but the site's own
// pictures, and the text still shows.

namespace {

// The colour the machine's style sheet and picture would give what they touch.
const QColor kMachineColour(0xb4, 0x1e, 0xc8);
const QString kShownWords = QStringLiteral("Shown words");
// Set in the child that reads /dev/zero under a memory limit.
constexpr const char *kChildVariable = "KELVARON_SITE_HTML_SWEEP_CHILD";

bool siteHtmlSweepTinted(const QColor &colour)
{
    return colour.isValid() && std::abs(colour.red() - kMachineColour.red()) <= 6
        && std::abs(colour.green() - kMachineColour.green()) <= 6
        && std::abs(colour.blue() - kMachineColour.blue()) <= 6;
}

bool siteHtmlSweepTinted(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (siteHtmlSweepTinted(image.pixelColor(x, y)))
                return true;
    return false;
}

bool siteHtmlSweepTinted(const platform::AttributedString &text)
{
    for (const QTextLayout::FormatRange &range : text.formats()) {
        const QTextCharFormat &format = range.format;
        if (format.hasProperty(QTextFormat::ForegroundBrush) && siteHtmlSweepTinted(format.foreground().color()))
            return true;
        if (!format.hasProperty(QTextFormat::BackgroundBrush))
            continue;
        const QBrush back = format.background();
        if (back.style() == Qt::TexturePattern ? siteHtmlSweepTinted(back.textureImage()) : siteHtmlSweepTinted(back.color()))
            return true;
    }
    return false;
}

// Whether something darker than the background is drawn: the words.
bool siteHtmlSweepInked(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160 && qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// What one reader showed of the HTML.
struct Shown {
    QString text;  // the words it shows (a label's own text where a label shows them)
    bool tinted;   // whether the machine's style sheet or picture coloured any of it
    bool inked;    // whether anything was drawn (true where nothing is drawn by the reader)
};

QImage siteHtmlSweepLook(QWidget *widget)
{
    widget->resize(widget->sizeHint().expandedTo(QSize(320, 60)));
    widget->show();
    QCoreApplication::processEvents();
    return widget->grab().toImage();
}

QImage siteHtmlSweepLook(QTextDocument &document)
{
    document.setTextWidth(320);
    QImage image(document.size().toSize().expandedTo(QSize(320, 40)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

Shown siteHtmlSweepLabel(QLabel &label, const QString &html, std::optional<Qt::TextFormat> format)
{
    if (format)
        label.setTextFormat(*format);
    label.setText(html);
    const QImage look = siteHtmlSweepLook(&label);
    return {label.text(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
}

struct Reader {
    const char *id;
    const char *what;  // the places in the app it stands for
    std::function<Shown(const QString &html, const QString &site)> show;
};

const Reader kReaders[] = {
    {"StyledText", "site HTML as styled text: descriptions, data-feed options and read-only values, portal and request lists, request field values",
     [](const QString &html, const QString &) {
         const platform::AttributedString text = GlobalVariables::htmlToAttributedString(html);
         return Shown{text.string(), siteHtmlSweepTinted(text), true};
     }},
    {"RequestDescription", "a request's description on its screen",
     [](const QString &html, const QString &) {
         QJsonObject field{{QStringLiteral("id"), QStringLiteral("description")},
                           {QStringLiteral("value"), QJsonObject{{QStringLiteral("html"), html}}}};
         const platform::Json fields = platform::Json::parse(QJsonDocument(QJsonArray{field}).toJson());
         Details details;
         const platform::AttributedString text = details.descriptionAttributedText(fields);
         return Shown{text.string(), siteHtmlSweepTinted(text), true};
     }},
    {"Comment", "a comment's text",
     [](const QString &html, const QString &site) {
         CommentTextDocument document;
         document.setBaseUrl(QUrl(site));
         document.setHtml(html);
         siteHtmlSweepLook(document);
         EXPECT_TRUE(UiDriver::waitUntil([&] { return document.picturesPending() == 0; }));
         const QImage look = siteHtmlSweepLook(document);
         return Shown{document.toPlainText(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"StyledLabel", "styled site text in a label: chips, data-feed values and text cells",
     [](const QString &html, const QString &) {
         QLabel label;
         return siteHtmlSweepLabel(label, platform::AttributedHtml::of(GlobalVariables::htmlToAttributedString(html)),
                                   Qt::RichText);
     }},
    {"FieldRow", "a request's field row",
     [](const QString &html, const QString &) {
         DetailSingleItem row(std::nullopt, GlobalVariables::htmlToAttributedString(html), QStringLiteral("Field"),
                              std::nullopt, true);
         const QImage look = siteHtmlSweepLook(&row);
         return Shown{row.labelFieldContent()->text(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"ElidingLabel", "an eliding or padded label given site text: chips, table cells' details",
     [](const QString &html, const QString &) {
         platform::ElidingLabel label;
         return siteHtmlSweepLabel(label, html, std::nullopt);
     }},
    {"CopyableLabel", "a copyable label given site text: a request's titles and values",
     [](const QString &html, const QString &) {
         platform::SRCopyableLabel label(html);
         const QImage look = siteHtmlSweepLook(&label);
         return Shown{label.text(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"TableCell", "a list row's title and detail given site text: pickers, options, people",
     [](const QString &html, const QString &) {
         platform::TableViewCell cell(platform::TableViewCell::Style::Subtitle);
         cell.textLabel()->setText(html);
         cell.detailTextLabel()->setText(html);
         const QImage look = siteHtmlSweepLook(&cell);
         return Shown{cell.textLabel()->text() + cell.detailTextLabel()->text(), siteHtmlSweepTinted(look),
                      siteHtmlSweepInked(look)};
     }},
    {"Banner", "a banner given site text",
     [](const QString &html, const QString &) {
         platform::Banner banner(html, html);
         const QImage look = siteHtmlSweepLook(&banner);
         return Shown{html, siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"SpokenLabel", "the name a screen reader reads for a label of site HTML",
     [](const QString &html, const QString &) {
         QLabel label;
         label.setTextFormat(Qt::RichText);
         label.setText(html);
         const platform::AccessibleControl control(&label, QAccessible::StaticText);
         return Shown{control.text(QAccessible::Name), false, true};
     }},
    {"DescriptionPopUp", "a field's description pop-up",
     [](const QString &html, const QString &) {
         platform::AlertController alert(QStringLiteral("Field"), QString());
         DescriptionCreateViewsPopUp::setDescriptionContent(&alert, GlobalVariables::htmlToAttributedString(html));
         const QImage look = siteHtmlSweepLook(alert.view());
         auto *view = alert.view()->findChild<QTextEdit *>(QStringLiteral("descriptionTextView"));
         return Shown{view ? view->toPlainText() : QString(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"AlertMessage", "an alert's styled message",
     [](const QString &html, const QString &) {
         const platform::AttributedString text = GlobalVariables::htmlToAttributedString(html);
         QList<platform::AlertController::TextRun> runs;
         for (const QTextLayout::FormatRange &range : text.formats())
             runs.append({text.string().mid(range.start, range.length), range.format});
         platform::AlertController alert(QStringLiteral("Alert"), QString());
         alert.setAttributedMessage(runs);
         const QImage look = siteHtmlSweepLook(alert.view());
         return Shown{text.string(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
};

struct Resource {
    const char *id;
    // "{D}" the machine's folder, "{P}" the site's port, "{Q}" the other host's port.
    const char *html;
    bool fromTheFolder = false;  // a relative address, resolved in the machine's folder
    bool inChild = false;        // read under a memory limit, in a child
};

const Resource kResources[] = {
    {"LocalStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="{D}/style.css">)h"},
    {"FileStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="file://{D}/style.css">)h"},
    {"RelativeStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="style.css">)h", true},
    {"ImportedStyleSheet", R"h(<style>@import url({D}/style.css);</style>)h"},
    {"FilePicture", R"h(<img src="file://{D}/picture.png">)h"},
    {"LocalPicture", R"h(<img src="{D}/picture.png">)h"},
    {"RelativePicture", R"h(<img src="picture.png">)h", true},
    {"BackgroundPicture", R"h(<p style="background-image: url({D}/picture.png)">back</p>)h"},
    {"TableBackground", R"h(<table background="{D}/picture.png"><tr><td>cell</td></tr></table>)h"},
    {"FifoStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="{D}/pipe">)h"},
    {"FifoPicture", R"h(<img src="{D}/pipe">)h"},
    {"DevZeroStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="/dev/zero">)h", false, true},
    {"DevZeroPicture", R"h(<img src="/dev/zero">)h", false, true},
    {"OtherHostPicture", R"h(<img src="http://localhost:{Q}/pictures/other.png">)h"},
    {"OtherHostStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="http://localhost:{Q}/styles/other.css">)h"},
    {"SiteStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="http://127.0.0.1:{P}/styles/site.css">)h"},
    {"SitePicture", R"h(<img src="http://127.0.0.1:{P}/pictures/site.png">)h"},
};

// Every open of a file in the machine's folder, FIFOs included.
class SiteHtmlSweepOpens {
public:
    explicit SiteHtmlSweepOpens(const QString &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~SiteHtmlSweepOpens() { ::close(fd_); }
    SiteHtmlSweepOpens(const SiteHtmlSweepOpens &) = delete;
    SiteHtmlSweepOpens &operator=(const SiteHtmlSweepOpens &) = delete;

    QStringList names()
    {
        QStringList found;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return found;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && !found.contains(QString::fromLocal8Bit(event->name)))
                    found << QString::fromLocal8Bit(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
};

// The watchdog of the FIFO: a writer that answers every open at once and closes, so a read of
// the FIFO ends at once instead of hanging the test.
class SiteHtmlSweepPipeWriter {
public:
    explicit SiteHtmlSweepPipeWriter(const QString &path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            finished_ = true;
        });
    }
    ~SiteHtmlSweepPipeWriter()
    {
        done_ = true;
        // The writer waits in open() for a reader: this one lets it go.
        while (!finished_) {
            const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    SiteHtmlSweepPipeWriter(const SiteHtmlSweepPipeWriter &) = delete;
    SiteHtmlSweepPipeWriter &operator=(const SiteHtmlSweepPipeWriter &) = delete;

private:
    QByteArray path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace

class SiteHtmlReadersSweepTest : public SiteTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_GT(other.start(0), 0);
        ASSERT_TRUE(machine.isValid());
        QFile style(machine.filePath(QStringLiteral("style.css")));
        ASSERT_TRUE(style.open(QIODevice::WriteOnly));
        style.write("* { color: #b41ec8; background-color: #b41ec8; }\n"
                    "p, span, body, td { color: #b41ec8; background-color: #b41ec8; }\n");
        style.close();
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(kMachineColour);
        ASSERT_TRUE(picture.save(machine.filePath(QStringLiteral("picture.png"))));
        ASSERT_EQ(::mkfifo(QFile::encodeName(machine.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    }
    void TearDown() override
    {
        other.stop();
        SiteTest::TearDown();
    }

    QString expand(const char *text) const
    {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{D}"), machine.path())
            .replace(QStringLiteral("{P}"), QString::number(site.port()))
            .replace(QStringLiteral("{Q}"), QString::number(other.port()));
    }

    // The row again in a child of this program whose memory is limited, so a reader that
    // reads /dev/zero fails its row instead of taking the whole run's memory.
    void runInChild()
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                                   .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // 3.5 GB of address space: the program's own mappings fit, a read of gigabytes does not.
        child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v 3500000 && exec \"$0\" \"$1\""),
                                                 QCoreApplication::applicationFilePath(), filter});
        ASSERT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(15000);
        if (!ended)
            child.kill();
        child.waitForFinished();
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_TRUE(ended) << "the row did not end in time\n" << qPrintable(output.right(3000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output.right(3000));
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(output.right(3000));
    }

    QTemporaryDir machine;
    testsite::FakeSite other;
};

TEST_P(SiteHtmlReadersSweepTest, ReadsNothingOfThisMachineFetchesOnlyTheSitesPicturesAndShowsTheText)
{
    const Reader &reader = kReaders[std::get<0>(GetParam())];
    const Resource &resource = kResources[std::get<1>(GetParam())];
    SCOPED_TRACE(reader.what);
    if (resource.inChild && !qEnvironmentVariableIsSet(kChildVariable)) {
        runInChild();
        return;
    }
    // The words first: Qt's parser takes what follows a <link> as its content, which it hides.
    const QString html = QStringLiteral("<p><span>%1</span></p>").arg(kShownWords) + expand(resource.html);
    const QString siteAddress = serverUrl();

    Shown shown;
    QStringList opened;
    {
        SiteHtmlSweepOpens opens(machine.path());
        const SiteHtmlSweepPipeWriter watchdog(machine.filePath(QStringLiteral("pipe")));
        const QString before = QDir::currentPath();
        if (resource.fromTheFolder)
            QDir::setCurrent(machine.path());
        shown = reader.show(html, siteAddress);
        QDir::setCurrent(before);
        // Whatever the reader asked of the network has had its time to arrive.
        QTest::qWait(100);
        opened = opens.names();
    }

    EXPECT_TRUE(opened.isEmpty()) << "opened on this machine: " << qPrintable(opened.join(u", "));
    EXPECT_FALSE(shown.tinted) << "the machine's style sheet or picture shows";
    EXPECT_TRUE(shown.text.contains(kShownWords)) << qPrintable(shown.text);
    EXPECT_TRUE(shown.inked) << "nothing is drawn";
    EXPECT_TRUE(other.requests().empty()) << "another host was asked: " << other.requests().front().target;
    // A picture's address resolves against the site where a reader fetches the site's own
    // pictures; a style sheet is never fetched.
    for (const testsite::RecordedRequest &request : site.requests())
        EXPECT_FALSE(QString::fromStdString(request.path).endsWith(u".css")) << "the site was asked for " << request.target;
}

INSTANTIATE_TEST_SUITE_P(EveryReaderEveryResource, SiteHtmlReadersSweepTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kReaders))),
                                            ::testing::Range(0, int(std::size(kResources)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kReaders[std::get<0>(info.param)].id) + "_"
                                  + kResources[std::get<1>(info.param)].id;
                         });
