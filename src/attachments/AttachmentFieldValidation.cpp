// The attachment field's add-on rules: "required" and "maxAttachmentSize", judged on the
// items and their sizes, on cloud sites only.
#include "attachments/AttachmentField.h"

#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonValidation.h"

#include <QFileInfo>

namespace {

const QString kRequired = QStringLiteral("required");
const QString kMaxSize = QStringLiteral("maxAttachmentSize");

// A total of kilobytes against a limit text: nothing counted is always valid; a limit that
// does not read as a whole number holds no positive total.
bool sizeHolds(qint64 total, const QString &limit)
{
    if (total == 0)
        return true;
    const std::optional<qint64> most = CommonValidation::wholeNumber(limit);
    return most ? total <= *most : total < 1;
}

} // namespace

bool AttachmentField::isCloud() const { return entityInfo && entityInfo->url && Common::isCloudSite(*entityInfo->url); }

void AttachmentField::evaluateCloudValidations()
{
    if (!isCloud())
        return;
    const platform::Json rules = dynamicFieldsCloudContents["validations"];
    if (!rules.isArray())
        return;
    for (const platform::Json &rule : rules.elements()) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == kRequired) {
            setRequired(true);
            dynamicFieldCloudValidation.append(platform::Json::object()
                                                   .set("key", platform::Json(kRequired))
                                                   .set("value", platform::Json(Bundle::localized(QStringLiteral("isRequiredMessage"))))
                                                   .set("valid", platform::Json(!collectionViewContentArray.isEmpty())));
        } else if (*name == kMaxSize) {
            const QString limit = rule["details"].string().value_or(QStringLiteral("1000"));
            dynamicFieldCloudValidation.append(
                platform::Json::object()
                    .set("key", platform::Json(kMaxSize))
                    .set("value", platform::Json(Bundle::localized(QStringLiteral("fieldExceedSize")).arg(limit)))
                    .set("valid", platform::Json(sizeHolds(dynamicValidationSize, limit)))
                    .set("size", platform::Json(limit)));
        }
    }
}

std::optional<QString> AttachmentField::sizeLimit() const
{
    for (const platform::Json &result : dynamicFieldCloudValidation) {
        if (result["key"].string() == kMaxSize)
            return result["size"].string().value_or(QString());
    }
    return std::nullopt;
}

bool AttachmentField::admitsSize(const QString &sizeText) const
{
    const std::optional<QString> limit = sizeLimit();
    if (!limit)
        return true;
    // A limit or size that does not read counts as 0: a limit of letters refuses every
    // file of a kilobyte or more.
    return CommonValidation::wholeNumber(sizeText).value_or(0) <= CommonValidation::wholeNumber(*limit).value_or(0);
}

void AttachmentField::countSize(const std::optional<QString> &sizeText)
{
    if (!sizeLimit() || !sizeText)
        return;
    dynamicValidationSize += CommonValidation::wholeNumber(*sizeText).value_or(0);
}

QString AttachmentField::kilobyteText(qint64 bytes)
{
    // Counted, not read back from a formatted text: a locale's separators would otherwise
    // turn "1.234" into nothing, and nothing would ever be refused.
    return QString::number((qMax<qint64>(bytes, 0) + 500) / 1000);
}

QString AttachmentField::fileSizeInKB(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || !file.isFile())
        return QStringLiteral("10000");
    return kilobyteText(file.size());
}

void AttachmentField::judge()
{
    for (platform::Json &result : dynamicFieldCloudValidation) {
        const std::optional<QString> key = result["key"].string();
        if (key == kRequired)
            result.set("valid", platform::Json(!collectionViewContentArray.isEmpty()));
        else if (key == kMaxSize)
            result.set("valid", platform::Json(sizeHolds(dynamicValidationSize, result["size"].stringValue())));
    }
}

void AttachmentField::updateCloudValidations()
{
    if (!isCloud() || dynamicFieldCloudValidation.isEmpty())
        return;
    judge();
    errorShown_ = true;
    emit presentationChanged();
}

void AttachmentField::recalculateAttachmentsSize()
{
    if (isCloud() && !dynamicFieldCloudValidation.isEmpty()) {
        dynamicValidationSize = 0;
        for (const CreateAttachmentObject &attached : collectionViewContentArray) {
            if (attached.fileSize)
                dynamicValidationSize += CommonValidation::wholeNumber(*attached.fileSize).value_or(0);
        }
    }
    updateCloudValidations();
}

bool AttachmentField::checkIfDynamicFieldsValid()
{
    if (!isCloud() || dynamicFieldCloudValidation.isEmpty())
        return true;
    // Judged again whatever the form's flag says: a field the user filled must not be held
    // back by a result from before.
    judge();
    errorShown_ = true;
    emit presentationChanged();
    return CommonValidation::validationSummary(dynamicFieldCloudValidation).failures == 0;
}
