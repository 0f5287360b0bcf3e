// The SLA section of the details tab: a title, one row per cycle shown and a separator.
// Server sites carry the SLAs as JSON inside the extender's SLA panel, which comes with the
// request itself: the section stands directly below the header's status row. Cloud sites
// hand in the extender's right-panel items, which come a round later, once the tab is on
// screen: the section joins below what the tab holds rather than push it down.

#include "details/Details.h"

#include "details/SlaView.h"
#include "platform/core/HtmlDocument.h"
#include "platform/ui/Color.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewLayer.h"
#include "site/Bundle.h"

#include <QLabel>

using platform::Json;

namespace {

const QString kSlaPanelKey = QStringLiteral("com.intenso.jira.plugins.zav-izizavur:sla-on-request-panel");

constexpr QSize kStateImageSize(20, 20);
// Remaining time, in milliseconds, below which a running SLA is coloured as close to breaching.
constexpr qint64 kOneHourMs = 3'600'000;
constexpr qint64 kHalfHourMs = 1'800'000;

QColor detailsSlaNamed(const char *name) { return platform::NamedColors::color(QString::fromLatin1(name)); }

void setBackground(QWidget *view, const QColor &colour)
{
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The state image says what the cycle's state is: a screen reader hears it by name.
void setStateImage(SlaView *row, const QPixmap &image, const char *nameKey)
{
    row->slaImage()->setPixmap(image);
    row->slaImage()->setAccessibleName(Bundle::localized(QString::fromLatin1(nameKey)));
}

void setStateGlyph(SlaView *row, const char *glyph, const QColor &colour, const char *nameKey)
{
    setStateImage(row, platform::IconGlyphs::pixmap(QString::fromLatin1(glyph), kStateImageSize, colour), nameKey);
}

// A row with what every cycle shows: the SLA's name, its goal and the time left.
SlaView *newSlaRow(const Json &cycle, const QString &slaName)
{
    auto *row = new SlaView;
    row->slaName()->setText(slaName);
    row->slaGoalDuration()->setText(Bundle::localized(QStringLiteral("within")) + u' '
                                    + cycle["goalDuration"]["friendly"].stringValue());
    row->slaRemainingTime()->setText(cycle["remainingTime"]["friendly"].stringValue());
    return row;
}

// The SLAs of a server panel: the JSON inside its element, nothing when it holds none.
std::optional<QList<Json>> panelSlas(const Json &panel)
{
    const std::optional<platform::HtmlDocument> document =
        platform::HtmlDocument::parse(panel["html"].stringValue().toUtf8());
    if (!document)
        return std::nullopt;
    const platform::HtmlDocument::Element element = document->elementById(QStringLiteral("zav-izizavur-sla-panel"));
    const QString text = element.isNull() ? QString() : element.textContent();
    bool ok = false;
    const Json slas = Json::parse(text.toUtf8(), &ok);
    return ok && slas.isArray() ? slas.elements() : QList<Json>();
}

} // namespace

void Details::addSlaSection(const QList<Json> &panelItems)
{
    for (const Json &item : panelItems) {
        if (item["key"].string() == QStringLiteral("sla"))
            insertSlaSection(item["value"].elements(), int(detailStackView->arrangedSubviews().size()), "ongoingCycle",
                             "completedCycles");
    }
    settleJoinedRows();
}

void Details::loadSlaPanel(const Json &models, bool approvalRowShown)
{
    if (isCloud())
        return;
    for (const Json &panel : models["portalWebFragments"]["optionPanels"].elements()) {
        if (panel["key"].string() != kSlaPanelKey)
            continue;
        // The header has the summary, then the approval row when there is one, then the status.
        if (const std::optional<QList<Json>> slas = panelSlas(panel))
            insertSlaSection(*slas, approvalRowShown ? 3 : 2, "ongoingSLAData", "completeSLAData");
    }
}

void Details::insertSlaSection(const QList<Json> &slas, int title, const char *ongoingKey, const char *completedKey)
{
    if (slas.isEmpty())
        return;
    const int first = title + 1;
    insertSectionTitle(title, QStringLiteral("SLA"));
    int count = 0;
    // Every row goes in at the same place, so walking backwards leaves them in the site's order.
    for (auto it = slas.crbegin(); it != slas.crend(); ++it) {
        const Json &sla = *it;
        const QString name = sla["name"].stringValue();
        const Json ongoing = sla[ongoingKey];
        const Json completed = sla[completedKey];
        if (ongoing.isObject() && ongoing.size() > 0)
            count += addOngoingSlaRow(ongoing, name, first);
        else if (completed.isArray() && completed.size() > 0)
            count += addCompletedSlaRows(completed.elements(), name, first);
    }
    if (count > 0)
        insertSeparator(first + count);
}

int Details::addCompletedSlaRows(const QList<Json> &cycles, const QString &slaName, int index)
{
    for (const Json &cycle : cycles) {
        SlaView *row = newSlaRow(cycle, slaName);
        setBackground(row->slaBackgroundView(), Qt::white);
        const bool breached = cycle["breached"].boolean() == true;
        const QColor state = breached ? detailsSlaNamed("SlaBreachedBack") : platform::Color::fromHexString(QStringLiteral("36C46B"), 1);
        setStateGlyph(row, breached ? "breached" : "met", state, breached ? "slaBreached" : "slaMet");
        setTextColour(row->slaRemainingTime(), state);
        detailStackView->insertArrangedSubview(row, index);
    }
    return int(cycles.size());
}

int Details::addOngoingSlaRow(const Json &cycle, const QString &slaName, int index)
{
    if (!cycle.isObject() || cycle.size() == 0)
        return 0;
    const std::optional<bool> withinHours = cycle["withinCalendarHours"].boolean();
    const std::optional<bool> paused = cycle["paused"].boolean();
    // The clock runs only within calendar hours; a cycle that says neither is not shown.
    const bool showsPaused = withinHours == false || paused == true;
    if (!showsPaused && !withinHours.has_value())
        return 0;
    SlaView *row = newSlaRow(cycle, slaName);
    if (showsPaused)
        setStateGlyph(row, "sla-paused", Qt::white, "slaPaused");
    else
        setStateImage(row, platform::Images::pixmap(QStringLiteral("clock"), kStateImageSize), "slaRunning");

    QWidget *background = row->slaBackgroundView();
    if (cycle["breached"].boolean() == true) {
        platform::ViewLayer::setBorderColor(background, QColor(Qt::white));
        setBackground(background, detailsSlaNamed("SlaBreachedBack"));
        setBackground(row->slaRemainingTime(), platform::Color::fromHexString(QStringLiteral("E3E2E2"), 1));
    } else {
        const qint64 remaining = cycle["goalDuration"]["millis"].integer().value_or(0)
                                 - cycle["elapsedTime"]["millis"].integer().value_or(0);
        const char *colour = remaining > kOneHourMs    ? "MainColor"
                             : remaining >= kHalfHourMs ? "SlaPauseBackground"
                                                        : "Sla30MinutebeforeBreachingBack";
        setBackground(background, detailsSlaNamed(colour));
    }
    detailStackView->insertArrangedSubview(row, index);
    return 1;
}
