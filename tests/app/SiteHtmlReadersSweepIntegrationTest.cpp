#include "details/AttributedHtml.h"
#include "details/CommentTextDocument.h"
#include "details/DetailSingleItem.h"
#include "details/Details.h"
#include "form/engine/BundleFieldView.h"
#include "form/engine/BundleFieldViewWidget.h"
#include "form/fields/DescriptionCreateViewsPopUp.h"
#include "form/fields/ValidationErrorArea.h"
#include "platform/core/Json.h"
#include "platform/ui/AccessibleControl.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedHtml.h"
#include "platform/ui/Banner.h"
#include "platform/ui/ElidingLabel.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "site/GlobalVariables.h"
#include "support/SiteHtmlMachine.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QToolTip>
#include <QTest>


#include <functional>
#include <memory>

// Every place that turns site HTML into shown text, walked with every kind of resource that
// HTML can name: nothing of this machine is read, nothing is fetched but the site's own
// pictures, and the text still shows.

namespace {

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
    // Whether styled text keeps a background picture: the labels that show it would draw it as
    // a black background, or name a picture of their own to read.
    bool pictured = false;
};

bool siteHtmlSweepPictured(const platform::AttributedString &text)
{
    for (const QTextLayout::FormatRange &range : text.formats())
        if (range.format.hasProperty(QTextFormat::BackgroundBrush) && range.format.background().style() == Qt::TexturePattern)
            return true;
    return false;
}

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

// The tooltip a help event on widget shows, as a user's pause over it shows it.
Shown siteHtmlSweepTooltip(QWidget *widget)
{
    widget->show();
    QCoreApplication::processEvents();
    const QPoint at(4, 4);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &help);
    QCoreApplication::processEvents();
    Shown shown{QToolTip::text(), false, false};
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"qtooltip_label" && top->isVisible()) {
            const QImage look = top->grab().toImage();
            shown.tinted = siteHtmlSweepTinted(look);
            shown.inked = siteHtmlSweepInked(look);
        }
    }
    QToolTip::hideText();
    QCoreApplication::processEvents();
    return shown;
}

// One section headed by the site's text, of one row.
class SiteHtmlSweepSections : public platform::TableViewDataSource {
public:
    explicit SiteHtmlSweepSections(const QString &title) : title_(title) {}
    int numberOfRows(platform::TableView *, int) override { return 1; }
    QWidget *cellForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return new QLabel(QStringLiteral("row"));
    }
    QString titleForHeader(platform::TableView *, int) override { return title_; }

private:
    QString title_;
};

struct Reader {
    const char *id;
    const char *what;  // the places in the app it stands for
    std::function<Shown(const QString &html, const QString &site)> show;
};

const Reader kReaders[] = {
    {"StyledText", "site HTML as styled text: descriptions, data-feed options and read-only values, portal and request lists, request field values",
     [](const QString &html, const QString &) {
         const platform::AttributedString text = GlobalVariables::htmlToAttributedString(html);
         return Shown{text.string(), siteHtmlSweepTinted(text), true, siteHtmlSweepPictured(text)};
     }},
    {"RequestDescription", "a request's description on its screen",
     [](const QString &html, const QString &) {
         QJsonObject field{{QStringLiteral("id"), QStringLiteral("description")},
                           {QStringLiteral("value"), QJsonObject{{QStringLiteral("html"), html}}}};
         const platform::Json fields = platform::Json::parse(QJsonDocument(QJsonArray{field}).toJson());
         Details details;
         const platform::AttributedString text = details.descriptionAttributedText(fields);
         return Shown{text.string(), siteHtmlSweepTinted(text), true, siteHtmlSweepPictured(text)};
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
    {"ElidingTooltip", "the whole site text of a cut label, as its tooltip shows it",
     [](const QString &html, const QString &) {
         platform::ElidingLabel label;
         label.setText(html);
         label.resize(60, 24);
         return siteHtmlSweepTooltip(&label);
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
    {"StatusOverlay", "a screen's status page given the site's title and message",
     [](const QString &html, const QString &) {
         QWidget screen;
         screen.resize(360, 400);
         screen.show();
         platform::StatusOverlay::Status status;
         status.title = html;
         status.description = html;
         platform::StatusOverlay::show(&screen, status);
         QCoreApplication::processEvents();
         const QImage look = screen.grab().toImage();
         const auto *title = screen.findChild<QLabel *>(QStringLiteral("statusTitle"));
         return Shown{title ? title->text() : QString(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"EmptyStatePage", "a list's empty page given the site's title and message",
     [](const QString &html, const QString &) {
         platform::TableView table;
         table.resize(360, 400);
         table.show();
         platform::EmptyStatePage *page =
             platform::EmptyStatePage::attach(&table, &table, [html](platform::EmptyStatePage *shown) {
                 shown->setTitle(html);
                 shown->setDetail(html);
                 shown->setShouldDisplay(true);
             });
         page->reloadEmptyState();
         QCoreApplication::processEvents();
         const QImage look = table.grab().toImage();
         const auto *title = table.findChild<QLabel *>(QStringLiteral("emptyStateTitle"));
         return Shown{title && title->isVisibleTo(&table) ? title->text() : QString(), siteHtmlSweepTinted(look),
                      siteHtmlSweepInked(look)};
     }},
    {"ValidationMessage", "a field's failed rule given the site's message",
     [](const QString &html, const QString &) {
         ValidationErrorArea area;
         platform::Json result = platform::Json::object();
         result.set("valid", platform::Json(false));
         result.set("value", platform::Json(html));
         area.display({result});
         const QImage look = siteHtmlSweepLook(&area);
         return Shown{area.validationFirstMessage()->text(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
     }},
    {"SectionTitle", "a list's section titled by the site: request groups, portal groups",
     [](const QString &html, const QString &) {
         platform::TableView table;
         SiteHtmlSweepSections sections(html);
         table.setDataSource(&sections);
         table.resize(360, 400);
         table.show();
         table.reloadData();
         QCoreApplication::processEvents();
         const QImage look = table.grab().toImage();
         const auto *title = table.findChild<QLabel *>(QStringLiteral("sectionHeaderTitle"));
         const Shown shown{title ? title->text() : QString(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
         table.setDataSource(nullptr);
         return shown;
     }},
    {"ValidationTooltip", "a field's failed rule, as its tooltip shows it",
     [](const QString &html, const QString &) {
         ValidationErrorArea area;
         platform::Json result = platform::Json::object();
         result.set("valid", platform::Json(false));
         result.set("value", platform::Json(html));
         area.display({result});
         area.resize(320, ValidationErrorArea::shownHeight);
         area.show();
         return siteHtmlSweepTooltip(area.validationFirstMessage());
     }},
    {"BundleTitle", "a bundle of fields titled by the site",
     [](const QString &html, const QString &) {
         platform::Json definition = platform::Json::object();
         definition.set("name", platform::Json(html));
         BundleFieldView row(definition);
         BundleFieldViewWidget widget(&row);
         const QImage look = siteHtmlSweepLook(&widget);
         const auto *title = widget.findChild<QLabel *>(QStringLiteral("bundleLabel"));
         return Shown{title ? title->text() : QString(), siteHtmlSweepTinted(look), siteHtmlSweepInked(look)};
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



} // namespace

class SiteHtmlReadersSweepTest : public SiteTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_GT(other.start(0), 0);
        ASSERT_TRUE(machine.ready());
    }
    void TearDown() override
    {
        other.stop();
        SiteTest::TearDown();
    }

    SiteHtmlMachine machine;
    testsite::FakeSite other;
};

TEST_P(SiteHtmlReadersSweepTest, ReadsNothingOfThisMachineFetchesOnlyTheSitesPicturesAndShowsTheText)
{
    const Reader &reader = kReaders[std::get<0>(GetParam())];
    const SiteHtmlResource &resource = kSiteHtmlResources[std::get<1>(GetParam())];
    SCOPED_TRACE(reader.what);
    if (resource.inChild && !siteHtmlInChild()) {
        siteHtmlRunRowInChild();
        return;
    }
    // The words first: Qt's parser takes what follows a <link> as its content, which it hides.
    const QString html = QStringLiteral("<p><span>%1</span></p>").arg(kSiteHtmlShownWords) + machine.expand(resource.html, site.port(), other.port());
    const QString siteAddress = serverUrl();

    machine.watch();
    const QString before = QDir::currentPath();
    if (resource.fromTheFolder)
        QDir::setCurrent(machine.path());
    const Shown shown = reader.show(html, siteAddress);
    QDir::setCurrent(before);
    // Whatever the reader asked of the network has had its time to arrive.
    QTest::qWait(100);
    const QStringList opened = machine.stopWatching();

    EXPECT_TRUE(opened.isEmpty()) << "opened on this machine: " << qPrintable(opened.join(u", "));
    EXPECT_FALSE(shown.tinted) << "the machine's style sheet or picture shows";
    EXPECT_TRUE(shown.text.contains(kSiteHtmlShownWords)) << qPrintable(shown.text);
    EXPECT_TRUE(shown.inked) << "nothing is drawn";
    EXPECT_FALSE(shown.pictured) << "the styled text keeps a background picture";
    EXPECT_TRUE(other.requests().empty()) << "another host was asked: " << other.requests().front().target;
    // A picture's address resolves against the site where a reader fetches the site's own
    // pictures; a style sheet is never fetched.
    for (const testsite::RecordedRequest &request : site.requests())
        EXPECT_FALSE(QString::fromStdString(request.path).endsWith(u".css")) << "the site was asked for " << request.target;
}

INSTANTIATE_TEST_SUITE_P(EveryReaderEveryResource, SiteHtmlReadersSweepTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kReaders))),
                                            ::testing::Range(0, int(std::size(kSiteHtmlResources)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kReaders[std::get<0>(info.param)].id) + "_"
                                  + kSiteHtmlResources[std::get<1>(info.param)].id;
                         });
