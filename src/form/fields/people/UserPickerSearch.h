#pragma once

#include "form/fields/people/InsightRestApi.h"
#include "form/fields/people/UserPickerRestApi.h"
#include "platform/core/Json.h"
#include "site/RestPromise.h"
#include "site/SentRequest.h"
#include "site/UserPickerDataHolder.h"

#include <QList>
#include <QString>

#include <optional>

class QObject;

// Which of the four searches a user or asset-object list runs, with what, and how its
// answer becomes rows. The list's parameters come from the JSON its field hands in: a
// "resourcePath" object picks an Insight search (the service-desk one when it names
// "resourcePathServiceDesk"), a "cmdbobjectpicker" field the site's autocomplete, anything
// else the user search. Both the multiple- and the single-choice lists search through it.
class UserPickerSearch {
public:
    enum class Kind { InsightServiceDesk, InsightObjects, Autocomplete, Users };

    // The keys of fieldData, each absent unless of the kind read.
    explicit UserPickerSearch(const platform::Json &fieldData);

    std::optional<QString> fieldId;
    std::optional<QString> projectId;
    std::optional<QString> fieldConfigId;
    std::optional<QString> portalId;
    std::optional<QString> requestTypeId;
    std::optional<QString> parentRefVaule;
    std::optional<platform::Json> resourcePath;
    std::optional<platform::Json> allFieldsValue;
    std::optional<QString> fieldType;

    Kind kind() const;

    // The search for query (none for the empty text), cancelled through sent. The text goes
    // as typed: the clients encode it. None when nothing can be asked: an Insight search
    // without a request type.
    std::optional<RestPromise> run(QObject *context, const std::optional<QString> &query,
                                   const SentRequest &sent) const;

    // The rows of an answer to a search of kind, in the answer's order; an answer of
    // another shape gives none.
    static QList<UserPickerDataHolder> rowsOf(Kind kind, const platform::Json &answer);
    // The title of an autocomplete result built from its "attributes": the first value of
    // each, " | " between them, one space after the last.
    static QString attributeText(const QList<platform::Json> &attributes);
    // The address an avatar is loaded from in the lists and chips, in the format and size
    // the site draws it.
    static QString avatarAddress(const QString &avatar);

private:
    InsightRestApi insight_;
    UserPickerRestApi users_;
};
