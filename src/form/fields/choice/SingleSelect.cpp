#include "form/fields/choice/SingleSelect.h"

#include "form/engine/CreateFunc.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"

#include <QPointer>

using platform::Json;

namespace {

QString singleSelectGlyph(ChoiceGlyphs::Role role) { return ChoiceGlyphs::name(role); }

} // namespace

SingleSelect::SingleSelect(const Json &field, std::optional<bool> isOrganization,
                           const std::optional<Json> &qrCodeURL,
                           const std::optional<MultiSingleSelectDataHolder> &userAssignedData,
                           platform::ViewController *mainController, bool isEdit)
    : ChoiceField(field, qrCodeURL, mainController, isEdit, QStringLiteral("singleSelect")),
      userAssignedData(userAssignedData), isOrganization(isOrganization)
{
    setupField(field);
    requiredField(isRequired());
}

void SingleSelect::setupField(const Json &field)
{
    readField(field);
    if (organisationMode()) {
        const Json organisations = field["userOrganisations"];
        jsonValue = organisations.isArray() ? organisations.elements() : QList<Json>();
        // A user in one organisation shares with it unless they choose otherwise.
        if (jsonValue.size() == 1)
            defaultValues = jsonValue.first();
        titleLabel = Bundle::localized(QStringLiteral("shareWith"));
    } else {
        jsonValue = optionsOf(field);
    }
}

MultiSingleSelectDataHolder SingleSelect::privateRequestOption()
{
    MultiSingleSelectDataHolder option;
    option.value = QString();
    option.label = Bundle::localized(QStringLiteral("privateRequest"));
    option.selected = true;
    option.image = singleSelectGlyph(ChoiceGlyphs::Role::PrivateRequest);
    return option;
}

void SingleSelect::show(const MultiSingleSelectDataHolder &option)
{
    singleSelectDataHolder = option;
    shownValue_ = option.label.value_or(QString());
    if (organisationMode()) {
        // The glyph says whether the request stays private or goes to an organisation.
        const bool isPrivate = !option.value || option.value->isEmpty();
        shownImage_ = option.image.value_or(
            singleSelectGlyph(isPrivate ? ChoiceGlyphs::Role::PrivateRequest : ChoiceGlyphs::Role::Organisation));
    } else {
        shownImage_ = option.image.value_or(QString());
    }
}

void SingleSelect::loadValues(bool isFirstTime, bool notify)
{
    for (const Json &entry : std::as_const(jsonValue)) {
        if (!organisationMode()) {
            const MultiSingleSelectDataHolder option = optionFrom(entry);
            if (isFirstTime)
                arrayValues.append(option);
            if (option.selected && *option.selected)
                show(option);
            continue;
        }
        // An organisation is shared by its id: an entry without a whole-number id cannot be.
        if (!isFirstTime || !entry["id"].isInteger())
            continue;
        MultiSingleSelectDataHolder organisation;
        organisation.value = QString::number(entry["id"].intValue());
        organisation.label = entry["name"].string();
        organisation.selected = false;
        organisation.image = singleSelectGlyph(ChoiceGlyphs::Role::Organisation);
        arrayValues.append(organisation);
    }
    if (organisationMode()) {
        leadingSpace_ = organisationIndent;
        if (isFirstTime)
            arrayValues.append(privateRequestOption());
    }
    if (const std::optional<MultiSingleSelectDataHolder> fallback = defaultFrom(defaultValues))
        show(*fallback);
    // A kept choice the options no longer hold leaves the field as a fresh form has it.
    if (userAssignedData && userAssignedData->value) {
        if (const std::optional<MultiSingleSelectDataHolder> kept = stillOffered(arrayValues, *userAssignedData))
            show(*kept);
    }
    selectionDidChange(notify);
}

void SingleSelect::applyInitialValue(bool notify)
{
    // Only the first load reads the options; a form that installs its handler again keeps
    // the choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(true, notify);
}

Json SingleSelect::valueJson() const
{
    return singleSelectDataHolder ? CreateFunc::optionRecordJson(*singleSelectDataHolder) : Json();
}

void SingleSelect::selectionDidChange(bool notify)
{
    if (!singleSelectDataHolder) {
        shownValue_.clear();
        shownImage_.clear();
    }
    choiceChanged();
    emit presentationChanged();
    const bool report = selection && (notify || hasChoice());
    setValue(valueJson(), report);
}

void SingleSelect::optionChosen(const MultiSingleSelectDataHolder &option)
{
    if (!option.value)
        return;
    show(option);
    selectionDidChange(true);
}

void SingleSelect::resetView()
{
    const QuietReports quiet(*this);
    singleSelectDataHolder.reset();
    userAssignedData.reset();
    shownImage_.clear();
    if (organisationMode()) {
        leadingSpace_ = organisationIndent;
        show(privateRequestOption());
    }
    selectionDidChange(true);
}

void SingleSelect::buttonRemovePressed()
{
    if (hasChoice())
        clearByUser();
    else if (action)
        // Opened as a tap opens it: whoever owns the field may have new options to give it.
        action(true);
    else
        presentOptionsPopUp();
}

void SingleSelect::contentViewPressed()
{
    if (action)
        action(true);
}

Json SingleSelect::fieldValues() const
{
    Json values = Json::object();
    if (!singleSelectDataHolder)
        values.set("checked", Json(QString()));
    else if (singleSelectDataHolder->value)
        values.set("checked", Json(*singleSelectDataHolder->value));
    return values;
}

SingleSelectPopUp *SingleSelect::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<SingleSelectPopUp *>(list->contentViewController()) : nullptr;
}

void SingleSelect::presentOptionsPopUp()
{
    if (!canPresent())
        return;
    auto *alert = newOptionsSheet();
    const Json identifiers = listIdentifiers();
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<SingleSelect> self(this);
    QPointer<platform::AlertController> sheet(alert);
    auto *list = new SingleSelectPopUp(arrayValues, identifiers, singleSelectDataHolder,
                                       [self, sheet](const MultiSingleSelectDataHolder &option) {
                                           if (!self)
                                               return;
                                           self->optionChosen(option);
                                           if (sheet)
                                               sheet->dismiss(true);
                                       });
    alert->setContentViewController(list);
    // The tap in the list has already applied the choice: this only closes the sheet.
    alert->addAction(Bundle::localized(QStringLiteral("select")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *SingleSelect::makeWidget() { return new SingleSelectWidget(this); }
