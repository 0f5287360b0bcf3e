/*
 * Supplies the uploader used when no other is installed. It sends nothing: it counts the
 * attachment field's items, stops the indicator and reports an outcome drawn from those counts
 * before the call returns. make() prefers what the installed factory builds.
 */
#include "form/screen/UploadAttachment.h"

#include "platform/ui/ActivityIndicator.h"

using platform::Json;

namespace {

// A static inside a function is built on first use, so setFactory() works even if called while
// other files' statics are still being set up.
UploadAttachment::Factory &installedFactory()
{
    static UploadAttachment::Factory factory;
    return factory;
}

// An item is done once the site gave it a temporary id.
bool uploadAttachmentUploaded(const Json &item)
{
    if (item.isObject()) {
        const std::optional<QString> id = item["tempId"].string();
        return id && !id->isEmpty();
    }
    return false;
}

} // namespace

UploadAttachment::UploadAttachment(QObject *parent) : QObject(parent) {}

UploadAttachment::~UploadAttachment() = default;

// Falls back to this class both when no factory is set and when the factory returns null.
UploadAttachment *UploadAttachment::make(QObject *parent)
{
    if (installedFactory())
        if (UploadAttachment *uploader = installedFactory()(parent))
            return uploader;
    return new UploadAttachment(parent);
}

void UploadAttachment::setFactory(Factory factory) { installedFactory() = std::move(factory); }

int UploadAttachment::itemCount() const
{
    if (!attachmentType || !attachmentType->value().isArray())
        return 0;
    return attachmentType->value().size();
}

int UploadAttachment::pendingCount() const
{
    if (!attachmentType || !attachmentType->value().isArray())
        return 0;
    int pending = 0;
    for (const Json &item : attachmentType->value().elements())
        if (!uploadAttachmentUploaded(item))
            ++pending;
    return pending;
}

void UploadAttachment::retryUploadAttachments(int startIndex, Completion done)
{
    Q_UNUSED(startIndex)
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    // With three items of which two have an id, one is pending and done hears false. With no items
    // it hears true.
    if (done)
        done(pendingCount() == 0);
}

// Unlike the retry, this succeeds only for an empty field: items that already have a temporary id
// would still need attaching.
void UploadAttachment::uploadAttachments(int startIndex, Completion done)
{
    Q_UNUSED(startIndex)
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    // Nothing here can attach a file to a request.
    if (done)
        done(itemCount() == 0);
}

void UploadAttachment::resetFormFields()
{
    if (!detailScreenStackView)
        return;
    // A reset may hide or show records; the list is copied first.
    const QList<FieldRecordList::Record> records = detailScreenStackView->records();
    for (const FieldRecordList::Record &record : records)
        record->resetView();
}
