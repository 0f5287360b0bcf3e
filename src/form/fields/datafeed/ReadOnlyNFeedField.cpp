#include "form/fields/datafeed/ReadOnlyNFeedField.h"

#include "form/fields/FieldPopUps.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/ReadOnlyNFeedFieldWidget.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonLinks.h"
#include "site/GlobalVariables.h"
#include "ui/HtmlValuePage.h"

#include <QRegularExpression>

using platform::Json;

ReadOnlyNFeedField::ReadOnlyNFeedField(const FieldViewMakers::Request &request)
    : NFeedFieldRecord(request)
{
    requiredField(requiredByField_);
}

bool ReadOnlyNFeedField::isHtml(const QString &text)
{
    static const QRegularExpression html(QRegularExpression::anchoredPattern(QStringLiteral("<[a-z][\\s\\S]*>")));
    return html.match(text).hasMatch();
}

bool ReadOnlyNFeedField::isCloud() const { return readsCloud() && Common::isCloudSite(nFeedApi.siteAddress()); }

NFeedFieldRecord::Request ReadOnlyNFeedField::requestOptions(const std::optional<Json> &values)
{
    keepFormValues(values);
    if (isCloud())
        return {cloudOptions(values), &NFeedOptionReply::readCloudFirst};
    return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(NFeedOptionQuery::Caller::Field, queryInput(values))),
            &NFeedOptionReply::readServer};
}

void ReadOnlyNFeedField::showText(const QString &text, bool plainShownInField)
{
    htmlString = text;
    attributedValue_ = {};
    if (text.isEmpty()) {
        accessory_ = Accessory::ViewNothing;
    } else if (!plainShownInField || isHtml(text)) {
        accessory_ = Accessory::ViewPage;
    } else {
        attributedValue_ = GlobalVariables::htmlToAttributedString(text);
        NFeedOptionLabel::restyle(attributedValue_);
        accessory_ = Accessory::Blank;
    }
    touchable_ = true;
    emit presentationChanged();
}

void ReadOnlyNFeedField::setAccessory(Accessory accessory)
{
    accessory_ = accessory;
    emit presentationChanged();
}

void ReadOnlyNFeedField::clearShown()
{
    clearValue();
    htmlString.clear();
    attributedValue_ = {};
}

void ReadOnlyNFeedField::applyFailure()
{
    // What the field showed belonged to the form's old values: shown but not sent, it
    // would mislead, so both go.
    showNothing();
}

void ReadOnlyNFeedField::showNothing()
{
    clearShown();
    showText(QString(), false);
    report();
}

platform::NavigationController *ReadOnlyNFeedField::page() const { return page_; }

void ReadOnlyNFeedField::containerViewPressed()
{
    if (action && takesTaps())
        action(true);
}

void ReadOnlyNFeedField::presentOptions()
{
    if (hasValue()) {
        showLoadedValueOrNoData();
        return;
    }
    const std::optional<Json> values = allFieldsValue.isObject() ? std::optional<Json>(allFieldsValue) : std::nullopt;
    QPointer<ReadOnlyNFeedField> self(this);
    nFeedOptionApiWithNFeedStringFieldsValues(values, [self](bool) {
        // A newer load on its way answers for itself.
        if (self && !self->isLoading())
            self->showLoadedValueOrNoData();
    });
}

void ReadOnlyNFeedField::showLoadedValueOrNoData()
{
    if (!hasValue()) {
        auto *alert = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("noData")),
                                                    platform::AlertController::Style::Alert);
        alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
        FieldPopUps::present(alert, mainController_);
        return;
    }
    // A plain value is already on screen in the field.
    if (hasShownText())
        return;
    page_ = HtmlValuePage::present(presenter(), titleLabel.value_or(QString()), htmlString);
}

platform::ViewController *ReadOnlyNFeedField::presenter() const
{
    if (mainController_)
        return mainController_;
    platform::Window *window = platform::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void ReadOnlyNFeedField::resetNFeedValues()
{
    clearShown();
    requiredField(requiredByField_);
    emit presentationChanged();
    // Emptied on screen is emptied in the form, also while new values are on their way: a
    // value left there would still be sent.
    const Json &reported = value();
    if (!reported.isNull() && !(reported.isArray() && reported.size() == 0))
        report();
}

void ReadOnlyNFeedField::resetView()
{
    const QuietReports quiet(*this);
    resetNFeedValues();
}

void ReadOnlyNFeedField::askForSiteValue()
{
    // A field below others follows them: their values ask for its own.
    const Json parents = isCloud() ? nFeedData["dependenciesResult"]["itemDependencies"] : nFeedData["directParentIds"];
    if (parents.isArray() && parents.size() == 0)
        nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
}

void ReadOnlyNFeedField::requiredField(bool required)
{
    if (!required)
        return;
    setRequired(true);
    requiredMark_ = true;
    emit presentationChanged();
}

QWidget *ReadOnlyNFeedField::makeWidget() { return new ReadOnlyNFeedFieldWidget(this); }
