// The request's own sections of the details tab: header, people and organisations the
// request is shared with, field values and description.

#include "details/Details.h"

#include "details/CommonRequestActions.h"
#include "details/DetailMultiItems.h"
#include "details/DetailSingleItem.h"
#include "details/DetailSingleItemWebView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/SiteHtmlDocument.h"
#include "platform/ui/StackView.h"
#include "site/Bundle.h"
#include "site/GlobalVariables.h"
#include "ui/CustomImageView.h"

#include <QRegularExpression>
#include <QTextBlock>

using platform::Json;

namespace {

QString detailsRequestSectionsLocalized(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

QString detailsRequestSectionsTextOf(const Json &value) { return value.string().value_or(QString()); }

// The texts of a document node's inline children on one line each run, a nested block's on
// lines of their own; a hard break starts a new line.
void collectLines(const Json &node, QStringList &lines)
{
    const Json children = node["content"];
    if (!children.isArray())
        return;
    bool lineOpen = false;
    for (const Json &child : children.elements()) {
        if (child["text"].isString()) {
            if (!lineOpen)
                lines << QString();
            lineOpen = true;
            lines.last() += child["text"].stringValue();
        } else if (child["type"].string() == QStringLiteral("hardBreak")) {
            lines << QString();
            lineOpen = true;
        } else if (child["content"].isArray()) {
            collectLines(child, lines);
            lineOpen = false;
        }
    }
}

// A number as a reader writes it: integers without a fraction, others in their shortest
// exact form; a truth value as 1 or 0.
QString detailsRequestSectionsNumberText(const Json &value)
{
    if (const std::optional<bool> truth = value.boolean())
        return *truth ? QStringLiteral("1") : QStringLiteral("0");
    if (const std::optional<qint64> whole = value.integer())
        return QString::number(*whole);
    return QString::number(value.doubleValue(), 'g', QLocale::FloatingPointShortest);
}

// An HTML document as styled text in its own fonts and colours. The document reads nothing
// the HTML names, which a customer may have written.
platform::AttributedString documentText(const QString &html)
{
    if (html.isEmpty())
        return {};
    platform::SiteHtmlDocument document;
    document.setHtml(html);
    platform::AttributedString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text.append(QStringLiteral("\n"), platform::SiteHtmlDocument::runFormat(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString part = fragment.text();
            part.remove(QChar::ObjectReplacementCharacter);
            part.replace(QChar::LineSeparator, u'\n');
            text.append(part, platform::SiteHtmlDocument::runFormat(fragment.charFormat()));
        }
    }
    return text;
}

} // namespace

bool Details::isWholeElement(const QString &html)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("<[a-z][\\s\\S]*>")));
    return pattern.match(html).hasMatch();
}

bool Details::containsHTMLTag(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<(\"[^\"]*\"|'[^']*'|[^'\">])*>"));
    return !text.isEmpty() && tag.match(text).hasMatch();
}

QString Details::plainDescriptionText(const Json &description)
{
    const Json adf = description["adf"];
    if (adf.isString()) {
        bool ok = false;
        const Json document = Json::parse(adf.stringValue().toUtf8(), &ok);
        if (!ok || !document["content"].isArray())
            return {};
        // Every block of the document, a line each: a description is more than its first words.
        QStringList lines;
        collectLines(document, lines);
        return lines.join(u'\n');
    }
    return detailsRequestSectionsTextOf(description["text"]);
}

bool Details::isCloud() const
{
    return Common::isCloudSite(entityInfo && entityInfo->url ? *entityInfo->url : QString());
}

QString Details::descriptionHTML(const Json &fields) const
{
    const bool cloud = isCloud();
    for (const Json &field : fields.elements()) {
        // By the field's id: its label is in the request type's own words and language.
        if (field[cloud ? "fieldId" : "id"].string() == QStringLiteral("description"))
            return detailsRequestSectionsTextOf(field[cloud ? "renderedValue" : "value"]["html"]);
    }
    return {};
}

platform::AttributedString Details::descriptionAttributedText(const Json &fields) const
{
    const bool cloud = isCloud();
    for (const Json &field : fields.elements()) {
        if (field[cloud ? "fieldId" : "id"].string() == QStringLiteral("description"))
            return documentText(detailsRequestSectionsTextOf(field[cloud ? "renderedValue" : "value"]["html"]));
    }
    return {};
}

QString Details::requestTypeIconAddress(const Json &issue) const
{
    if (const std::optional<QString> icon = issue["iconUrl"].string()) {
        QString address = *icon;
        if (address.contains(QLatin1StringView("size=xlarge")))
            return address.replace(QLatin1StringView("size=xlarge"), QLatin1StringView("size=xxxlarge"));
        if (address.contains(QLatin1StringView("size=small")))
            return address.replace(QLatin1StringView("size=small"), QLatin1StringView("size=xxxlarge"));
        if (address.contains(QLatin1StringView("avatarId=")))
            return address + QStringLiteral("&format=png");
        return {};
    }
    if (const std::optional<qint64> id = issue["requestIcon"].integer())
        return CustomImageView::requestTypeIconAddress(entityInfo && entityInfo->url ? *entityInfo->url : QString(),
                                                       QString::number(*id));
    return {};
}

void Details::renderRequest(const Json &models, const Json &request, const Json &insightValues, const Json &issue,
                            const Json &reporter, const Json &portal, const Json &attachments)
{
    detailsContent.clear();
    showSegment(segmentController);

    const Json deskId = models["portal"]["serviceDeskId"];
    serviceDeskId = QString::number(deskId.isString() ? deskId.stringValue().toLongLong() : deskId.intValue(0));
    const Json reqDetails = models["reqDetails"];
    reporterKey = detailsRequestSectionsTextOf(reqDetails["reporter"]["key"]);

    addHeaderRows(issue, reporter, portal);
    addSharedWithRows(reqDetails["participants"], reqDetails["organisations"],
                      reqDetails["canRemoveParticipants"].boolean());

    for (const Json &field : issue["fields"].elements()) {
        if (!field.isObject() || !field.contains("value"))
            continue;
        DetailScreenContent record;
        record.fieldId = field["id"].string();
        record.label = field["label"].string();
        record.value = field["renderedValue"].isString() ? field["renderedValue"] : field["value"];
        detailsContent.append(record);
    }

    if (!request.isNull()) {
        const Json values = request["requestFieldValues"];
        for (const Json &insight : insightValues.elements()) {
            if (!values.isArray())
                continue;
            // A value that names no field belongs to none.
            const std::optional<QString> fieldId = insight["customFieldId"].string();
            if (!fieldId)
                continue;
            for (const Json &entry : values.elements()) {
                if (entry["fieldId"].string() != fieldId)
                    continue;
                if (entry["value"].isArray()) {
                    DetailScreenContent record;
                    record.fieldId = fieldId;
                    record.label = insight["customFieldName"].string();
                    record.value = insight["objectEntries"];
                    detailsContent.append(record);
                }
                break;
            }
        }
    }

    auto fieldsAndFiles = [this, request, issue, attachments] {
        for (const DetailScreenContent &record : std::as_const(detailsContent))
            addFieldRows(record, request, issue);
        addAttachmentsSection(attachments);
    };
    if (holdingRowsBelowTop_)
        rowsBelowTop_ = std::move(fieldsAndFiles);
    else
        fieldsAndFiles();
}

void Details::addFieldRows(const DetailScreenContent &record, const Json &request, const Json &issue)
{
    if (record.fieldId == QStringLiteral("attachment") || !record.value)
        return;
    const Json &value = *record.value;
    const QString title = record.label.value_or(QString());
    if (value.isString() && !value.stringValue().isEmpty()) {
        detailStackView->addArrangedSubview(
            new DetailSingleItem(value.stringValue(), std::nullopt, title, std::nullopt, false));
        return;
    }
    if (value.isNumber() || value.isBool()) {
        detailStackView->addArrangedSubview(new DetailSingleItem(detailsRequestSectionsNumberText(value), std::nullopt, title, std::nullopt, false));
        return;
    }
    if (value.isArray() && value.size() > 0 && !(record.label && record.label->isEmpty())) {
        addChipList(title, value.elements());
        return;
    }
    if (!value.isObject())
        return;

    if (value["text"].isString())
        detailStackView->addArrangedSubview(new DetailSingleItem(
            std::nullopt, GlobalVariables::htmlToAttributedString(value["text"].stringValue()), title, std::nullopt, false));
    if (value["html"].isString()) {
        const QString html = value["html"].stringValue();
        if (value["rawValue"].isString() && isWholeElement(html))
            detailStackView->addArrangedSubview(new DetailSingleItemWebView(title, html, this));
        else
            detailStackView->addArrangedSubview(new DetailSingleItem(
                std::nullopt, GlobalVariables::htmlToAttributedString(html), title, std::nullopt, false));
        return;
    }
    if (record.fieldId == QStringLiteral("description"))
        addDescriptionRow(value, title, request, issue);
}

void Details::addDescriptionRow(const Json &description, const QString &title, const Json &request, const Json &issue)
{
    if (request.isEmpty()) {
        detailStackView->addArrangedSubview(
            new DetailSingleItem(plainDescriptionText(description), std::nullopt, title, std::nullopt, false));
        return;
    }
    const Json values = request["requestFieldValues"].isArray() ? request["requestFieldValues"] : Json::array();
    const QString html = descriptionHTML(values);
    if (!html.isEmpty() && containsHTMLTag(html)) {
        detailStackView->addArrangedSubview(new DetailSingleItemWebView(title, html, this));
        return;
    }
    if (isCloud() && values.size() > 0) {
        detailStackView->addArrangedSubview(
            new DetailSingleItem(std::nullopt, descriptionAttributedText(values), detailsRequestSectionsLocalized("details"), std::nullopt, true));
        return;
    }
    detailStackView->addArrangedSubview(new DetailSingleItem(
        std::nullopt, descriptionAttributedText(issue["fields"]), detailsRequestSectionsLocalized("details"), std::nullopt, false));
}

void Details::addHeaderRows(const Json &issue, const Json &reporter, const Json &portal)
{
    detailStackView->addArrangedSubview(
        new DetailSingleItem(detailsRequestSectionsTextOf(issue["summary"]), std::nullopt, detailsRequestSectionsLocalized("summary"), std::nullopt, false));
    if (approvalActionView)
        detailStackView->addArrangedSubview(approvalActionView);
    auto *status = new DetailSingleItem(detailsRequestSectionsTextOf(issue["status"]), std::nullopt, detailsRequestSectionsLocalized("status"), std::nullopt, false);
    status->setObjectName(QStringLiteral("statusRow"));
    status->setTappable(true);
    connect(status, &DetailSingleItem::contentTapped, this, [this] { openTransition(); });
    detailStackView->addArrangedSubview(status);
    detailStackView->addArrangedSubview(new DetailSingleItem(detailsRequestSectionsTextOf(reporter["displayName"]), std::nullopt,
                                                             detailsRequestSectionsLocalized("creator"), reporter["avatarUrl"].string(), false));
    detailStackView->addArrangedSubview(
        new DetailSingleItem(detailsRequestSectionsTextOf(portal["name"]), std::nullopt, detailsRequestSectionsLocalized("serviceDesk"), std::nullopt, false));
    detailStackView->addArrangedSubview(new DetailSingleItem(detailsRequestSectionsTextOf(issue["requestTypeName"]), std::nullopt,
                                                             detailsRequestSectionsLocalized("requestType"), requestTypeIconAddress(issue), false));
    detailStackView->addArrangedSubview(
        new DetailSingleItem(detailsRequestSectionsTextOf(issue["friendlyDate"]), std::nullopt, detailsRequestSectionsLocalized("date"), std::nullopt, false));
}

void Details::addSharedWithRows(const Json &participants, const Json &organisations,
                                std::optional<bool> canRemoveParticipants)
{
    const bool hideRemoveButton = canRemoveParticipants.has_value() && !*canRemoveParticipants;
    const std::pair<const Json *, const char *> lists[] = {{&participants, "sharedWith"}, {&organisations, "organization"}};
    for (const auto &[list, titleKey] : lists) {
        if (list->isEmpty())
            continue;
        auto *chips = new DetailMultiItems;
        chips->hideRemoveButton = hideRemoveButton;
        chips->issueKey = issueKey;
        chips->labelFieldTitle()->setText(detailsRequestSectionsLocalized(titleKey));
        chips->viewController = this;
        for (const Json &element : list->elements())
            chips->addItem(element);
        detailStackView->addArrangedSubview(chips);
        chips->reload();
    }
}

void Details::addChipList(const QString &title, const QList<Json> &values)
{
    auto *chips = new DetailMultiItems;
    chips->labelFieldTitle()->setText(title);
    chips->hideRemoveButton = true;
    chips->issueKey = QString();
    chips->viewController = this;
    for (const Json &element : values)
        chips->addItem(element);
    detailStackView->addArrangedSubview(chips);
    // The chips stand with the rest of the section in its first frame: laid out later, they
    // would push down whatever the user has begun to read below them.
    chips->reload();
}

void Details::openTransition() { CommonRequestActions::loadTransitions(this, activityIndicatorView, issueKey); }

