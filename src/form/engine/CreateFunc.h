#pragma once

#include "form/engine/EditRequestApi.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"
#include "site/Common.h"
#include "site/UserInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The form engine of the create and edit screen: the form's records in order, the request
// bodies their value handlers fill, the add-ons' dependency and condition data, and the
// site record and REST client it needs. One per screen, for the screen's life; nothing of
// it is kept anywhere.
//
// The form is stackView, an ordered list of records; the screen shows it in a TableView,
// which builds widgets only for the rows on screen, so a large form is interactive as soon
// as its records exist.
class CreateFunc : public QObject {
    Q_OBJECT
public:
    using Record = FieldRecordList::Record;

    explicit CreateFunc(QObject *parent = nullptr);
    ~CreateFunc() override;

    Common common;
    // The form's records in order (every field, the attachment field, bundle rows).
    FieldRecordList *const stackView;
    // The form's attachment field, once a builder made it.
    Record attachmentView;
    // The REST body of the request, its field values by field id, and the web-form body.
    platform::Json paramArray = platform::Json::object();
    platform::Json dictionary = platform::Json::object();
    platform::Json paramArrayWithWebApi = platform::Json::object();
    // The web-form values as {"fieldId", "value"} objects, sent with asset-object searches.
    QList<platform::Json> paramArrayForInsight;
    // What each field reported, handed back to a record rebuilt for the same field.
    platform::Json valuesAssignedByUser = platform::Json::object();
    // The server dynamic-form rules per dependent field id.
    QHash<QString, QList<platform::Json>> dynamicFormsServerParamArray;
    // The dynamic-field entries of a cloud extender form, sent as an issue property.
    QList<platform::Json> dynamicFieldCloudParamArray;
    // The data-feed and asset-object fields' dependency entries.
    QHash<QString, std::optional<platform::Json>> nFeedViews;
    QHash<QString, std::optional<platform::Json>> insightViews;
    // The fields' current values by field id (lists of option or object ids).
    platform::Json nFeedStringFieldsValues = platform::Json::object();
    // The Elements Connect value entries of a cloud form.
    QList<platform::Json> nFeedParameters;
    QString requestTypeId;
    // The dependent fields a server dynamic-form rule makes required right now.
    QStringList dynamicRequiredFieldsIDServer;
    // The extender conditions by field id, and the bundles' conditions and values.
    QHash<QString, std::optional<QList<platform::Json>>> dynamicFieldCondition;
    platform::Json bundleFieldCondition = platform::Json::object();
    const std::shared_ptr<UserInfo> entityInfo;
    const EditRequestApi editRequestApiData;

    // The first record of the form that carries id; otherwise a record in no form, which
    // ignores whatever it is sent. An empty id, or one that is no text, names no field.
    Record fieldView(const QString &id) const { return stackView->fieldView(id); }
    Record fieldView(const platform::Json &id) const { return stackView->fieldView(id); }

    // Every record of the form, shown or not, for the submission and the conditions.
    const QList<Record> &records() const { return stackView->records(); }
};
