#pragma once

#include "form/engine/EditRequestApi.h"
#include "form/engine/ExtenderConditionWorkList.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "form/engine/FieldViewArguments.h"
#include "form/engine/FieldViewMakers.h"
#include "platform/core/Json.h"
#include "site/Common.h"
#include "site/MultiSingleSelectDataHolder.h"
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
    ExtenderConditions::Table dynamicFieldCondition;
    platform::Json bundleFieldCondition = platform::Json::object();
    const std::shared_ptr<UserInfo> entityInfo;
    const EditRequestApi editRequestApiData;

    // The first record of the form that carries id; otherwise a record in no form, which
    // ignores whatever it is sent. An empty id, or one that is no text, names no field.
    Record fieldView(const QString &id) const { return stackView->fieldView(id); }
    Record fieldView(const platform::Json &id) const { return stackView->fieldView(id); }

    // Every record of the form, shown or not, for the submission and the conditions.
    const QList<Record> &records() const { return stackView->records(); }

    // ---- The extender conditions ----
    // Once an extender form's records are all placed and dynamicFieldCondition is filled:
    // every conditioned field takes its starting shown state, judged against the whole
    // form, and nothing is reset (a shown field keeps its default). A field that starts
    // hidden sends nothing: its extender value entry goes, a bundle's rows are not sent.
    // Value changes are judged from then on, until the form's records are cleared.
    void startExtenderConditions();
    const ExtenderConditionWorkList &extenderConditions() const { return extenderConditions_; }

    // The fields' own check before sending: every shown record is asked whether its value
    // passes its add-on rules, all of them even after one fails (each shows its message);
    // hidden records are not asked, as they are not sent.
    bool checkShownFields();

    // An edit form: a cleared field is sent as null, so the save clears it on the site.
    bool isEdit = false;

    // ---- The value store of a portal form ----
    // Each writer replaces the field's entry whole in the REST value map (dictionary), the
    // web-form value map (paramArrayWithWebApi), the kept-values map (valuesAssignedByUser)
    // and the data-feed value map (nFeedStringFieldsValues), then has the server rules look
    // at the new value. A web-form or kept-values map that is not an object is left alone.

    // A list-valued field: REST [{"id": v}...], web-form and data-feed [v...] of the options
    // that have a value; the kept-values map gets every option as received.
    void storeSelectedOptions(const QList<MultiSingleSelectDataHolder> &options, const QString &fieldId);
    // One chosen option, as a one-element list (the web form takes the bare value). An
    // option without a value clears the field instead.
    void storeSelectedOption(const MultiSingleSelectDataHolder &option, const QString &fieldId);
    // A single text.
    void storeTextValue(const QString &text, const QString &fieldId);
    // Forgets the field's value; on an edit form the REST value map keeps null for a field
    // that had a value, so the save clears it.
    void clearFieldValue(const QString &fieldId);

    // The data-feed item parameters of a cloud form (nFeedParameters), one per item id in
    // the order items were first chosen. A second set keeps the first name and mirror id.
    void setMirrorFieldParameter(const QString &itemId, const QString &name, const QString &mirrorFieldId,
                                 const platform::Json &values);
    // Drops the first entry of the item; later ones with the same id stay.
    void removeMirrorFieldParameter(const QString &itemId);

    // An option as the kept-values map holds it: the holder's present fields under their
    // own names ("value", "label", "selected", "image", "children"), and back.
    static platform::Json optionRecordJson(const MultiSingleSelectDataHolder &option);
    static MultiSingleSelectDataHolder optionRecordFromJson(const platform::Json &record);

    // ---- The values of an extender form ----
    // The key of a bundle's member in the bundle value tree.
    static QString bundleKey(const QString &bundleId);
    // The blank element of a sub-field kind that keeps one element per bundle row: "" for
    // the single-value kinds, [] for "multiselect" and "checkbox"; nothing for the others.
    static std::optional<platform::Json> bundleBlank(const QString &kind);
    // A bundle row's index: its place among the form's records of the same bundle (hidden
    // ones count), 0 for a row that is not in the form.
    int bundleRowIndex(const FieldRecord *bundleRow) const;
    // Records a value of a field outside bundles in the extender value list: the first
    // entry of the key gets the new value, else a new {"key", "label", "value", "fieldKind"}.
    void storeExtenderFieldValue(const QString &fieldId, const QString &label, const platform::Json &value,
                                 const QString &fieldKind);
    // Replaces the element of one row in a sub-field's list; a write at a missing bundle,
    // sub-field or row is dropped.
    void storeBundleValue(const QString &fieldId, int row, const QString &bundleId, const platform::Json &value);
    // Gives a sub-field its list in the bundle's member, then inserts a blank at row (a row
    // was added) or, inPlace, blanks the row's element (its value was cleared). A row
    // outside the list changes nothing.
    void blankBundleValue(const QString &kind, const QString &fieldId, int row, const QString &bundleId, bool inPlace);
    // Forgets the value of a field of an extender form: outside bundles (no row) the first
    // value list entry of its key goes, inside a row the row's element is blanked. A field
    // of a portal form changes nothing here.
    void clearExtenderFieldValue(const FieldRecord *bundleView, const QString &fieldType, const QString &fieldId,
                                 bool isExtenderForm);

    // ---- Reactions to a value change ----
    // The data-feed fields that name fieldId as a parent drop their choice at once, without
    // asking for options yet (a text still being typed changes what they may offer).
    void resetNFeedDependants(const QString &fieldId);
    // Fields whose reported text cannot be sent in the shape the site needs (a number that
    // does not read as one), with the message their record shows. The submission refuses
    // while a field that is on the form and shown stands here.
    void markUnreadableValue(const QString &fieldId, const QString &message);
    void clearUnreadableValue(const QString &fieldId);
    bool hasUnreadableValues() const;
    QStringList unreadableValueFieldIds() const { return unreadableValues_; }

    // ---- The field view factory ----
    // The record classes by view name; the application's by default.
    FieldViewMakers *viewMakers = &FieldViewMakers::shared();
    // The record of one field, chosen by its kind literal, built from its JSON and what the
    // user gave it before, with its value handler and open action installed and its first
    // steps run: its initial value is recorded at once (a field never scrolled to is still
    // sent) and the server rules decide whether it starts shown. A kind that matches no
    // row, an organisation field without organisations and a "text" field no list names
    // give an empty record, which takes no room and reports nothing. The attachment field
    // is placed at the end of stackView by the factory itself and kept as attachmentView;
    // an empty record is returned in its place.
    Record createFieldView(const FieldViewArguments &arguments);

    // ---- The system fields of an edit form ----
    // The record of one field configuration of a request being edited, chosen by its id
    // ("summary", "description", "components", "priority", "reporter", "labels",
    // "duedate"; any other id is a multiple-user field), built from the add-on's matching
    // definition (equal "fieldId" as JSON: the text "10" is not the number 10) with the
    // current value added as its default. No definition: an empty record.
    Record createSystemFieldView(platform::ViewController *mainController, const platform::Json &configuration,
                                 const QString &projectId, const QString &portalId, const QString &requestTypeId,
                                 const platform::Json &currentValue, const std::optional<platform::Json> &editMetadata,
                                 const platform::Json &fields);
    // The one-line text record of the summary or the description, from the configuration.
    Record createSystemTextFieldView(const platform::Json &configuration, const platform::Json &value);
    // The priority's single select, its default {"id": value, "label": the option's label
    // in the first "priority" entry of fields, else ""}.
    Record createPriorityFieldView(platform::Json definition, const platform::Json &value, const QString &fieldId,
                                   const platform::Json &fields, platform::ViewController *mainController);
    // The due date; a current value that is no whole number of milliseconds gives no
    // default, so an edit without a due date records none.
    Record createDueDateFieldView(platform::Json definition, const platform::Json &value, const QString &projectId,
                                  const QString &fieldId, platform::ViewController *mainController);

    // ---- Look-ups of the field view factory ----
    // The request-type field entries whose "fieldId" is the text fieldId, in list order.
    static QList<platform::Json> requestTypeFieldEntries(const platform::Json &entries, const QString &fieldId);
    // The Insight configuration entries whose whole-number "customFieldId" is the entry's
    // whole-number "jiraSchema"."customId".
    static QList<platform::Json> insightEntriesMatchingRequestTypeField(const platform::Json &entries,
                                                                        const platform::Json &requestTypeField);
    // The Insight configuration entries whose "customFieldId", in decimal, is the text after
    // the id's last "customfield_" (the whole id without one); "007" is not 7.
    static QList<platform::Json> insightEntriesMatchingFieldId(const platform::Json &entries, const QString &fieldId);

    // ---- Server dynamic-form rules ----
    // Decides once whether a new record starts hidden, shown or shown and required, from
    // the rules filed under its id and the parents' values in the data-feed value map.
    // Cloud sites, and a form without rules, leave the record alone.
    void applyInitialServerDependencies(const Record &record, const platform::Json &fields);

    // ---- Steps the later parts of the engine provide ----
    // Each is called where the form needs it; the defaults here do nothing (or hand back
    // what they were given) until the step is filled.

    // The server rules again after fieldId's value changed (values: its values, [] when
    // cleared); the stores call it last.
    virtual void applyServerDynamicDependencies(const QString &fieldId, const QStringList &values);
    // The data-feed fields that name fieldId as a parent fetch their options again.
    virtual void refreshNFeedDependants(const QString &fieldId);
    // A data-feed record opens its options for the form's data-feed values.
    virtual void openNFeedOptions(const Record &record);
    // The extender add-on's conditions over dynamicFieldCondition, after fieldId's value
    // on an extender form changed: the fields whose conditions read it are shown or hidden
    // again, and theirs in turn (a field that changes state starts empty). Nothing until
    // the form has started its conditions.
    virtual void applyExtenderConditions(const QString &fieldId);
    // The data-feed mapping of a field record: its kind and data-feed entry.
    virtual platform::Json mapNFeedWidgetType(const std::optional<platform::Json> &configuration, const QString &fieldId,
                                              const QList<platform::Json> &requestTypeFields,
                                              const platform::Json &fieldRecord);
    // The asset-object record of a field from its Insight configuration entry; it is given
    // its initial server-rule decision before it is handed back.
    virtual Record createInsightFieldView(const platform::Json &entry, const platform::Json &field,
                                          const platform::Json &fields);

private:
    QStringList unreadableValues_;
    ExtenderConditionWorkList extenderConditions_;
};
