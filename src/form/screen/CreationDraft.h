#pragma once

#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"
#include "session/RequestWrites.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class RequestWrite;
namespace platform {
class Banner;
}

// What a creation's form held when the form went before the site answered: the request type
// it was for and what the user gave it (the values as the engine keeps them, a bundle's rows,
// the attachment field with its files). It waits with the creation in the session's writes;
// a creation that went through takes it along, one refused or left without an answer leaves
// it, and the form of that request type opened next is built from it, as a pull builds the
// form again from what the user gave. The banner that tells such an end offers to open that
// form at once. An edit of a request keeps its form the same way: the request's next edit
// form takes what was typed and chosen, and the banner that tells the edit's end offers that
// form at once.
class CreationDraft : public QObject {
    Q_OBJECT
public:
    explicit CreationDraft(RequestWrite *write, QObject *parent = nullptr);

    // The registry's key for the drafts of one request type of one portal.
    static QString keyOf(const QString &portalId, const QString &requestTypeId);
    // The draft an opening form of that request type takes (the caller owns it from now on);
    // null when none waits, or while its creation is still on its way (it may yet be made).
    // The newest kept is taken first.
    static CreationDraft *takeFor(const QString &portalId, const QString &requestTypeId);
    // The same for the edit forms of one request.
    static QString keyOfEdit(const QString &issueKey);
    static CreationDraft *takeForEdit(const QString &issueKey);

    QString portalId;
    QString serviceDeskId;
    QString requestTypeId;
    // The request an edit was of, and its reporter's key; empty for a creation.
    QString issueKey;
    QString reporterKey;
    // The request type's name, the reopened form's title.
    QString title;
    platform::Json values = platform::Json::object();
    // The fields the user emptied, which the next form builds empty.
    QSet<QString> emptied;
    QHash<QString, QList<platform::Json>> bundleRows;
    // The attachment field itself, with its files and their ids, taken by the next form as a
    // pull's rebuilt form takes it.
    FieldRecordList::Record attachmentField;

    // Opens the form of the draft's request type (an edit's: the request's edit form) over
    // the screens shown now; it takes the draft as it loads.
    void reopen();
    // Its creation ended before anything was sent (its form went while the files uploaded):
    // the app's banner says so and offers the form again.
    void sayNotSent();

private:
    static CreationDraft *takeKept(const QString &key, RequestWrites::Kind kind);
    void writeSettled(RequestWrite *write);
    void offerFormOn(platform::Banner *banner);

    QPointer<RequestWrite> write_;
};
