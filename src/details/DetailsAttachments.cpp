// The attachments section of the details tab: the request's stored files as the attachment
// field's cells, read only, after the field rows. A tap opens a file from the details screen.

#include "details/Details.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"

#include <QLabel>

using platform::Json;

void Details::addAttachmentsSection(const Json &attachments)
{
    const QList<Json> values = attachments["values"].isArray() ? attachments["values"].elements() : QList<Json>();
    if (values.isEmpty())
        return;

    auto *container = new platform::StackView(platform::StackView::Axis::Vertical);
    container->setObjectName(QStringLiteral("attachmentsSection"));
    container->setSpacing(12);
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("attachmentsSpacer"));
    container->addArrangedSubview(spacer);

    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("attachmentsTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The site's own word, in every language.
    title->setText(QStringLiteral("Attachments"));
    title->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    title->setPalette(ink);
    container->addArrangedSubview(title);

    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    settings.title = title->text();
    auto *field = new AttachmentField(settings, entityInfo);
    // The list lives as long as the section shows it.
    field->setParent(container);
    field->currentVC = this;
    field->requiredField(false);
    for (const Json &attachment : values) {
        const QString name = attachment["filename"].string().value_or(QString());
        field->categorizeAttachments(AttachmentField::kindOfFile(name),
                                     attachment["_links"]["content"].string().value_or(QString()), name,
                                     attachment["size"].integer().value_or(0),
                                     attachment["_links"]["thumbnail"].string().value_or(QString()));
    }
    auto *view = qobject_cast<AttachmentFieldWidget *>(field->makeWidget());
    if (view) {
        view->setObjectName(QStringLiteral("attachmentsList"));
        // Nothing is added here: the request's files are only shown.
        view->actionContainer()->hide();
        container->addArrangedSubview(view);
    }
    detailStackView->addArrangedSubview(container);
}
