#include "form/fields/FieldPopUps.h"

#include "form/fields/DescriptionCreateViewsPopUp.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/TopLayerPresenter.h"
#include "site/Bundle.h"
#include "site/DefaultDataHolder.h"
#include "site/GlobalVariables.h"
#include "ui/DefaultPopUp.h"

platform::AlertController *FieldPopUps::descriptionAlert(const std::optional<QString> &descriptionHtml)
{
    auto *alert = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("description")),
                                                platform::AlertController::Style::Alert);
    std::optional<platform::AttributedString> description;
    if (descriptionHtml)
        description = GlobalVariables::htmlToAttributedString(*descriptionHtml);
    DescriptionCreateViewsPopUp::setDescriptionContent(alert, description);
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel);
    return alert;
}

platform::AlertController *FieldPopUps::validationListAlert(const QList<platform::Json> &results,
                                                            const QString &fieldTitle)
{
    QList<DefaultDataHolder> rows;
    rows.reserve(results.size());
    for (const platform::Json &entry : results) {
        DefaultDataHolder row;
        const std::optional<bool> valid = entry["valid"].boolean();
        row.key = valid && *valid ? QStringLiteral("valid") : QStringLiteral("unValid");
        row.name = entry["value"].stringValue();
        rows.append(row);
    }
    const auto style = platform::Device::isTablet() ? platform::AlertController::Style::Alert
                                                 : platform::AlertController::Style::ActionSheet;
    auto *alert = new platform::AlertController(QString(), QString(), style);
    auto *list = new DefaultPopUp(rows, [](const std::optional<DefaultDataHolder> &) {});
    list->setTitle(fieldTitle);
    alert->setContentViewController(list);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    return alert;
}

void FieldPopUps::present(platform::AlertController *alert, platform::ViewController *presenter)
{
    if (!alert)
        return;
    if (presenter) {
        presenter->present(alert, true);
        return;
    }
    platform::TopLayerPresenter::presentAfterTap(alert);
}
