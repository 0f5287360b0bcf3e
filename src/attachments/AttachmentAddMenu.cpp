// The add button's menu: the camera, the photos and videos, the voice recorder and the
// document picker, each shown once the one before it has gone.
#include "attachments/AttachmentField.h"

#include "attachments/AttachmentPermission.h"
#include "attachments/RecorderPopUp.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/AlertControllerExtension.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

DefaultDataHolder source(const char *key, const char *glyph)
{
    DefaultDataHolder row;
    row.key = QString::fromLatin1(key);
    row.name = Bundle::localized(QString::fromLatin1(key));
    row.imageFontAwsome = platform::IconGlyphs::text(QString::fromLatin1(glyph));
    return row;
}

} // namespace

QList<DefaultDataHolder> AttachmentField::attachmentSources()
{
    return {source("camera", "camera"), source("attachPhotos", "picture"), source("voiceRecord", "record"),
            source("document", "document")};
}

platform::ViewController *AttachmentField::presenter() const
{
    if (currentVC)
        return currentVC;
    platform::Window *window = platform::Window::keyWindow();
    if (!window)
        return nullptr;
    if (platform::ViewController *top = window->topLayer())
        return top;
    return window->rootViewController();
}

void AttachmentField::addAttachmentPressed()
{
    // The list stays as it is sent while a run lasts: the sources open again after it.
    if (isUploading)
        return;
    emit addAttachmentRequested();
    QPointer<AttachmentField> self(this);
    AlertControllerExtension::presentChoiceList(presenter(), attachmentSources(), QString(),
                                                [self](const DefaultDataHolder &row) {
                                                    if (self)
                                                        self->attachmentSourceSelected(row);
                                                },
                                                shownTitle());
}

void AttachmentField::attachmentSourceSelected(const DefaultDataHolder &row)
{
    // A menu opened before the run began chooses nothing during it.
    if (isUploading)
        return;
    const QString key = row.key.value_or(QString());
    if (key == QLatin1StringView("camera")) {
        // Nothing opens on a machine without a camera; one that will not open says so.
        openCamera();
    } else if (key == QLatin1StringView("attachPhotos")) {
        openPhotoLibrary();
    } else if (key == QLatin1StringView("voiceRecord")) {
        showVoiceSheet();
    } else if (key == QLatin1StringView("document")) {
        openDocumentPicker();
    }
}

void AttachmentField::showVoiceSheet()
{
    platform::AlertController *sheet =
        AlertControllerExtension::centredActionSheet(Bundle::localized(QStringLiteral("voiceRecord")));
    platform::AudioModule *audio = platform::AudioDevices::module();
    if (audio && !audio->audioInputs().isEmpty()) {
        QPointer<AttachmentField> self(this);
        RecorderPopUp::setRecorderPopUp(sheet, [self](const std::optional<QUrl> &url) {
            if (self && url)
                self->askRecordingName(*url);
        });
    } else {
        auto *why = new QLabel(Bundle::localized(QStringLiteral("noMicrophone")));
        why->setObjectName(QStringLiteral("noMicrophone"));
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        why->setContentsMargins(16, 12, 16, 12);
        why->setAutoFillBackground(true);
        QPalette palette = why->palette();
        palette.setColor(QPalette::Window, Qt::white);
        why->setPalette(palette);
        sheet->setContentWidget(why);
    }
    sheet->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    if (platform::ViewController *on = presenter())
        on->present(sheet, true);
    else
        delete sheet;
}

QString AttachmentField::recordingNameOf(const QUrl &url)
{
    const QString whole = url.toString();
    QString name = whole.mid(whole.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QLatin1StringView ending : {QLatin1StringView(".mp3"), QLatin1StringView(".wav")}) {
        const qsizetype at = name.indexOf(ending);
        if (at >= 0)
            return name.left(at);
    }
    return name;
}

void AttachmentField::askRecordingName(const QUrl &url)
{
    auto *prompt = new platform::AlertController(Bundle::localized(QStringLiteral("nameFieldRequired")), QString(),
                                                 platform::AlertController::Style::Alert);
    QLineEdit *name = prompt->addTextField([&url](QLineEdit *field) {
        field->setObjectName(QStringLiteral("recordingName"));
        field->setText(QUrl::fromPercentEncoding(recordingNameOf(url).toUtf8()));
        field->setAccessibleName(Bundle::localized(QStringLiteral("nameFieldRequired")));
    });
    QPointer<AttachmentField> self(this);
    QPointer<QLineEdit> typed(name);
    prompt->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default,
                      [self, typed, url](platform::AlertAction *) {
                          if (self)
                              self->addAudio(url, typed ? typed->text() : QString(), false, QString());
                      });
    if (platform::ViewController *on = presenter())
        on->present(prompt, true);
    else
        delete prompt;
}
