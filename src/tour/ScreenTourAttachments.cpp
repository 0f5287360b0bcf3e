// The attachment field: its row in its states, its alerts, and the demo form that holds it.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourFieldsScreen.h"
#include "attachments/AttachmentField.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "site/Common.h"

using namespace tour;

void ScreenTour::attachmentFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;

    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    auto field = [](const char *id, const char *title, bool required, const QString &description,
                    const QList<Json> &rules) {
        AttachmentField::Settings settings;
        settings.fieldId = QString::fromLatin1(id);
        settings.title = QString::fromUtf8(title);
        settings.required = required;
        settings.descriptionHtml = description;
        settings.rules = rules;
        return std::make_shared<AttachmentField>(settings);
    };
    const Json required = Json::object().set("name", Json("required"));
    const Json size = Json::object().set("name", Json("maxAttachmentSize")).set("details", Json("500"));
    auto plain = field("attachment", "", false, QString(), {});
    auto ruled = field("customfield_10040", "Photos of the damage", false,
                       QStringLiteral("<p>From more than one side, please.</p>"), {required, size});
    const QList<FieldRecordList::Record> all{plain, ruled};
    screen->records().append(all);
    for (const auto &row : all)
        row->installSelection([](const Json &) {});
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("empty, and required with a description"));

    ruled->addDocument(QUrl::fromLocalFile(QStringLiteral("/home/demo/delivery-note.pdf")), QString(), false,
                       QStringLiteral("420"));
    plain->addDocument(QUrl::fromLocalFile(QStringLiteral("/home/demo/invoice-2026-03.pdf")), QString(), false,
                       QString());
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("items"));

    // Both rules fail: the size message stands under the field, the other is counted.
    while (!ruled->collectionViewContentArray.isEmpty())
        ruled->removeAttachment(0);
    ruled->dynamicValidationSize = 900;
    ruled->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("failure: both rules"));

    ruled->showValidationListAlert();
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("list of all results"));
    answerTopAlert();

    ruled->addVideo(QUrl::fromLocalFile(QStringLiteral("/home/demo/unreadable.mov")), false);
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("refused: exceed size"));
    answerTopAlert();

    navigation->dismiss(false);
    settle();
    common.entityInfo->url = signedInSite;

    // The demo's request type with a required attachment field.
    auto *form = qobject_cast<CreateFields *>(session_->app->screens().instantiate(QStringLiteral("createFields")));
    if (!form)
        return;
    form->portalId = QStringLiteral("1");
    form->serviceDeskId = QStringLiteral("1");
    form->requestTypeId = QStringLiteral("7");
    form->setTitle(QStringLiteral("Report damage with photos"));
    auto *formNavigation = new platform::NavigationController(form);
    presenter->present(formNavigation, false);
    waitFor([form] { return !form->isLoading(); });
    settle(400);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("in the create form"));
    formNavigation->dismiss(false);
    settle();
}
