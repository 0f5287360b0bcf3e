#include "attachments/AttachmentField.h"

#include "attachments/AttachmentFieldWidget.h"
#include "form/fields/FieldPopUps.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

CreateAttachmentObject item(const QUrl &url, const QString &type, bool isRemote)
{
    CreateAttachmentObject made;
    made.objectAny = QVariant(url);
    made.objectType = type;
    made.isRemote = isRemote;
    made.fileName = QString();
    made.imageThumbnails = QString();
    return made;
}

QStringList endings(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *ending : list)
        out.append(QString::fromLatin1(ending));
    return out;
}

// A typed name as one component of a file name: it cannot climb out of the folder or
// name a folder of its own.
QString fileNameComponent(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    return name;
}

} // namespace

AttachmentField::AttachmentField(const Settings &settings, std::shared_ptr<UserInfo> info)
    : AttachmentFieldRecord(settings.fieldId, settings.definition), fieldDescription(settings.descriptionHtml.value_or(QString())),
      entityInfo(info ? std::move(info) : Common().entityInfo)
{
    addAttachmentButtonTitle = settings.title;
    setRequired(settings.required);
    platform::Json rules = platform::Json::array();
    for (const platform::Json &rule : settings.rules)
        rules.append(rule);
    validations = rules;
    dynamicFieldsCloudContents = platform::Json::object().set("validations", rules);
    // Built once, with the record: a row shown again keeps the same results.
    evaluateCloudValidations();
}

AttachmentField::~AttachmentField()
{
    // What went up is the site's now; what did not may still be sent from a form kept open
    // elsewhere, so only files of uploaded items go with the field.
    for (const CreateAttachmentObject &made : std::as_const(collectionViewContentArray)) {
        if (made.tempId && ownsFile(made))
            QFile::remove(fileOf(made));
    }
}

namespace {

QString appTempFolder()
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    return paths ? paths->tempDir() : QString();
}

} // namespace

QString AttachmentField::fileOf(const CreateAttachmentObject &made)
{
    const QString type = made.objectType.value_or(QString());
    std::optional<QUrl> url;
    if (type == QLatin1StringView("audio") && made.objectAny && made.objectAny->canConvert<QUrl>())
        url = made.objectAny->toUrl();
    else if (type == QLatin1StringView("image"))
        url = made.objectURL;
    return url && url->isLocalFile() ? url->toLocalFile() : QString();
}

bool AttachmentField::ownsFile(const CreateAttachmentObject &made)
{
    if (made.isRemote.value_or(false))
        return false;
    const QString type = made.objectType.value_or(QString());
    const QString path = fileOf(made);
    const QString folder = appTempFolder();
    if (path.isEmpty() || folder.isEmpty() || QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return false;
    // A recording is made for its item; a photo only when it is an edit written here.
    return type == QLatin1StringView("audio")
        || (type == QLatin1StringView("image") && QFileInfo(path).fileName().startsWith(QStringLiteral("edited-")));
}

void AttachmentField::sweepLeftFiles()
{
    const QString folder = appTempFolder();
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    const QFileInfoList left =
        dir.entryInfoList({QStringLiteral("*.wav"), QStringLiteral("edited-*.png")}, QDir::Files | QDir::NoSymLinks);
    // The folder is the user's, shared by every running copy of the app: a file written in
    // the last day may be another copy's recording on its way.
    const QDateTime before = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo &file : left)
        if (file.lastModified().toUTC() < before)
            QFile::remove(file.absoluteFilePath());
}

const QStringList &AttachmentField::excelExtensions()
{
    static const QStringList list = endings({".csv",  ".xls",  ".xl",   ".xlb", ".xlt", ".xlm", ".xlsx", ".xlsm",
                                  ".xltx", ".xltm", ".xlsb", ".xla", ".xlam", ".xll", ".xlw"});
    return list;
}

const QStringList &AttachmentField::wordExtensions()
{
    static const QStringList list = endings({".doc", ".dot", ".wbk", ".docx", ".docm", ".dotx", ".dotm", ".docb"});
    return list;
}

const QStringList &AttachmentField::powerPointExtensions()
{
    static const QStringList list = endings({".ppt",  ".pot",  ".pps",  ".pptx", ".pptm", ".potx",
                                  ".potm", ".ppam", ".ppsx", ".ppsm", ".sldx", ".sldm"});
    return list;
}

const QStringList &AttachmentField::videoExtensions()
{
    static const QStringList list = endings({".3g2", ".3gp", ".asf", ".avi", ".flv", ".m4v", ".mov",
                                  ".mp4", ".mpg", ".rm",  ".srt", ".swf", ".wmv"});
    return list;
}

const QStringList &AttachmentField::imageExtensions()
{
    static const QStringList list = endings({".jpeg", ".jpg", ".png", ".gif"});
    return list;
}

const QStringList &AttachmentField::audioExtensions()
{
    static const QStringList list = endings({".wav", ".aif", ".mp3", ".mid"});
    return list;
}

QString AttachmentField::kindOfFile(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("other");
    const QString ending = fileName.mid(dot).toLower();
    const std::pair<const QStringList &, const char *> kinds[] = {
        {excelExtensions(), "excel"},   {wordExtensions(), "word"},     {powerPointExtensions(), "powerPoint"},
        {imageExtensions(), "images"},  {audioExtensions(), "audios"},  {videoExtensions(), "videos"}};
    for (const auto &[list, kind] : kinds) {
        if (list.contains(ending))
            return QString::fromLatin1(kind);
    }
    if (ending == QLatin1StringView(".pdf"))
        return QStringLiteral("pdf");
    return QStringLiteral("other");
}

QString AttachmentField::shownTitle() const
{
    return addAttachmentButtonTitle.isEmpty() ? Bundle::localized(QStringLiteral("addAttachment"))
                                              : addAttachmentButtonTitle;
}

// ---- Adding items ----

void AttachmentField::insertFront(const CreateAttachmentObject &made, bool report)
{
    CreateAttachmentObject named = made;
    nameItem(named);
    collectionViewContentArray.prepend(named);
    if (report)
        itemsChanged();
    else
        emit presentationChanged();
}

void AttachmentField::takeBackItems(const QList<CreateAttachmentObject> &items)
{
    collectionViewContentArray = items;
    recalculateAttachmentsSize();
    itemsChanged();
}

void AttachmentField::itemsChanged()
{
    reportItems();
    // The results follow every change the user makes, whoever listens to the report.
    updateCloudValidations();
    emit presentationChanged();
}

void AttachmentField::categorizeAttachments(const QString &kind, const QString &link, const QString &fileName,
                                            qint64 size, const QString &thumbnail)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return;
    if (kind == QLatin1StringView("images")) {
        addImage(url, true, thumbnail);
    } else if (kind == QLatin1StringView("audios")) {
        addAudio(url, fileName, true, QString::number(size));
    } else if (kind == QLatin1StringView("videos")) {
        // Its bytes tell whether its frame is worth fetching.
        CreateAttachmentObject video = item(url, QStringLiteral("video"), true);
        video.fileName = fileName;
        video.fileSize = QString::number(size);
        insertFront(video, false);
    } else {
        CreateAttachmentObject document = item(url, QStringLiteral("document"), true);
        document.fileName = fileName;
        document.fileSize = QString::number(size);
        insertFront(document, false);
    }
}

void AttachmentField::addImage(const QUrl &url, bool isRemote, const QString &thumbnail)
{
    CreateAttachmentObject image = item(url, QStringLiteral("image"), isRemote);
    image.imageThumbnails = thumbnail;
    insertFront(image, false);
}

void AttachmentField::addDocument(const QUrl &url, const QString &fileName, bool isRemote,
                                  const std::optional<QString> &fileSize)
{
    CreateAttachmentObject document = item(url, QStringLiteral("document"), isRemote);
    document.fileName = fileName;
    document.fileSize = fileSize;
    if (!isRemote) {
        countSize(fileSize);
        // The user's own choice: it may open in the desktop's program for it, as a download does.
        platform::DesktopHandoff::keepUsersFile(url.toLocalFile());
    }
    // A document the user added is a change the form's conditions and rules must hear.
    insertFront(document, !isRemote);
}

bool AttachmentField::addVideo(const QUrl &url, bool isRemote)
{
    if (url.isEmpty())
        return false;
    if (isRemote) {
        insertFront(item(url, QStringLiteral("video"), true), false);
        return true;
    }
    std::optional<QString> sizeText;
    if (sizeLimit()) {
        sizeText = fileSizeInKB(url.toLocalFile());
        if (!admitsSize(*sizeText)) {
            showExceedSizeAlert();
            return false;
        }
    }
    countSize(sizeText);
    CreateAttachmentObject video = item(url, QStringLiteral("video"), false);
    video.fileSize = sizeText.value_or(QString());
    insertFront(video, true);
    return true;
}

void AttachmentField::addAudio(const QUrl &url, const QString &name, bool isRemote,
                               const std::optional<QString> &fileSize)
{
    CreateAttachmentObject audio = item(url, QStringLiteral("audio"), isRemote);
    if (isRemote && !name.isEmpty()) {
        audio.fileName = name;
        audio.fileSize = fileSize;
        insertFront(audio, false);
        return;
    }
    if (!name.isEmpty() && url.isLocalFile()) {
        const platform::AppPaths *paths = platform::Services::current().paths;
        const QString folder = paths ? paths->tempDir() : QDir::tempPath();
        // A name given twice goes as "name (2)": both recordings keep the name the user gave,
        // and neither file is replaced. The file found under the name may be the recording
        // itself (the name the prompt offers is the one it was recorded under): it keeps it.
        // A move that fails keeps the recording where it is rather than losing it.
        const QString stem = fileNameComponent(name);
        const QString recorded = QFileInfo(url.toLocalFile()).canonicalFilePath();
        for (int copy = 1; !folder.isEmpty() && copy < 100; ++copy) {
            const QString target = QDir(folder).filePath(
                (copy == 1 ? stem : stem + QStringLiteral(" (%1)").arg(copy)) + QStringLiteral(".wav"));
            if (!recorded.isEmpty() && QFileInfo(target).canonicalFilePath() == recorded)
                break;
            if (QFileInfo::exists(target))
                continue;
            if (QFile::rename(url.toLocalFile(), target))
                audio.objectAny = QVariant(QUrl::fromLocalFile(target));
            break;
        }
    }
    insertFront(audio, true);
}

void AttachmentField::removeAttachment(int index)
{
    if (index < 0 || index >= collectionViewContentArray.size())
        return;
    // A recording or an edit exists only for its item: it goes with it.
    if (ownsFile(collectionViewContentArray.at(index)))
        QFile::remove(fileOf(collectionViewContentArray.at(index)));
    collectionViewContentArray.removeAt(index);
    reportItems();
    recalculateAttachmentsSize();
    emit presentationChanged();
}

namespace {

int indexOfCell(QWidget *cell)
{
    for (QWidget *up = cell ? cell->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *row = qobject_cast<AttachmentFieldWidget *>(up))
            return row->indexOf(cell);
    }
    return -1;
}

} // namespace

void AttachmentField::deletePressed(QWidget *cell)
{
    // The list stays as it is sent until the run has ended.
    if (isUploading)
        return;
    const int index = indexOfCell(cell);
    if (index >= 0)
        removeAttachment(index);
}

void AttachmentField::editPressed(QWidget *cell)
{
    const int index = indexOfCell(cell);
    if (index >= 0)
        editImage(index);
}

void AttachmentField::setItemUploadProgress(quint64 token, std::optional<double> fraction)
{
    const int index = indexOfItem(token);
    if (index < 0)
        return;
    collectionViewContentArray[index].uploadProgress = fraction;
    emit uploadStateChanged(index);
}

void AttachmentField::setItemUploadResult(quint64 token, const std::optional<QString> &tempId,
                                          const std::optional<HttpErrorHandler> &error)
{
    const int index = indexOfItem(token);
    if (index < 0)
        return;
    CreateAttachmentObject &made = collectionViewContentArray[index];
    made.uploadProgress.reset();
    made.tempId = tempId;
    made.errorMessage = error;
    emit uploadStateChanged(index);
}

void AttachmentField::setUploadProgress(int index, std::optional<double> fraction)
{
    setItemUploadProgress(itemTokenAt(index), fraction);
}

void AttachmentField::setUploadResult(int index, const std::optional<QString> &tempId,
                                      const std::optional<HttpErrorHandler> &error)
{
    setItemUploadResult(itemTokenAt(index), tempId, error);
}

void AttachmentField::cancelPressed(QWidget *cell)
{
    const int index = indexOfCell(cell);
    if (index < 0)
        return;
    const CreateAttachmentObject &item = collectionViewContentArray.at(index);
    if (item.uploadProgress)
        emit cancelRequested(item.itemToken);
}

void AttachmentField::setUploadControls(const UploadControls &controls)
{
    uploadControls_ = controls;
    emit uploadControlsChanged();
}

void AttachmentField::retryPressed()
{
    if (uploadControls_.retryShown && uploadControls_.retryEnabled)
        emit retryRequested();
}

QString AttachmentField::sizeText(const CreateAttachmentObject &made)
{
    if (!made.isRemote.value_or(false)) {
        if (made.objectAny && made.objectAny->canConvert<QUrl>() && made.objectAny->toUrl().isLocalFile())
            return CommonFiles::fileSizeText(made.objectAny->toUrl().toLocalFile());
        return {};
    }
    bool ok = false;
    const double bytes = made.fileSize.value_or(QString()).trimmed().toDouble(&ok);
    return ok ? readableSize(bytes) : QString();
}

QString AttachmentField::readableSize(double bytes)
{
    if (bytes == 0)
        return {};
    const double kilo = bytes / 1024, mega = kilo / 1024, giga = mega / 1024, tera = giga / 1024;
    const QLocale locale;
    const auto format = [&locale](double value) { return locale.toString(value, 'f', 2); };
    // Strictly more than one of a unit: 1,024 bytes stay bytes.
    if (tera > 1)
        return format(tera) + QStringLiteral(" TB");
    if (giga > 1)
        return format(giga) + QStringLiteral(" GB");
    if (mega > 1)
        return format(mega) + QStringLiteral(" MB");
    if (kilo > 1)
        return format(kilo) + QStringLiteral(" KB");
    return format(bytes) + QStringLiteral("Byte");
}

QWidget *AttachmentField::makeWidget() { return new AttachmentFieldWidget(this); }

void AttachmentField::showExceedSizeAlert()
{
    // These two texts are shown as they stand in every language.
    auto *alert = new platform::AlertController(QStringLiteral("Exceed size"), QString());
    alert->addAction(QStringLiteral("Ok"), platform::AlertAction::Style::Cancel);
    FieldPopUps::present(alert, currentVC);
}

void AttachmentField::showUnreadableAlert()
{
    auto *alert = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("fileUnreadable")));
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel);
    FieldPopUps::present(alert, currentVC);
}

void AttachmentField::showDescription()
{
    FieldPopUps::present(FieldPopUps::descriptionAlert(fieldDescription), currentVC);
}

void AttachmentField::showValidationListAlert()
{
    FieldPopUps::present(FieldPopUps::validationListAlert(dynamicFieldCloudValidation, shownTitle()), currentVC);
}

void AttachmentField::requiredField(bool required)
{
    setRequired(required);
    emit presentationChanged();
}
