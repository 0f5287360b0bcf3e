#pragma once

#include "form/engine/EditRequestApi.h"
#include "form/engine/ExtenderConditionWorkList.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "form/engine/FieldViewArguments.h"
#include "form/engine/FieldViewMakers.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"
#include "site/Common.h"
#include "site/HttpErrorHandler.h"
#include "site/MultiSingleSelectDataHolder.h"
#include "site/UserPickerDataHolder.h"
#include "site/UserInfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class InsightFieldRecord;

// The form engine of the create and edit screen: the form's records in order, the request
// bodies their value handlers fill, the add-ons' dependency and condition data, and the
// site record and REST client it needs. One per screen, for the screen's life; nothing of
// it is kept anywhere.
//
// The form is stackView, an ordered list of records; the screen shows it in a TableView,
// which builds widgets only for the rows on screen, so a large form is interactive as soon
// as its records exist.
//
// One class, written in five files by concern: CreateFunc.cpp (the values and kept values),
// CreateFuncFieldFactory.cpp, CreateFuncLayout.cpp (the layout and the bundles' rows),
// CreateFuncDependencies.cpp (conditions, add-on and server rules, data-feed and asset-object
// parents) and CreateFuncSubmission.cpp (the request bodies).
class BundleFieldView;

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
    // An attachment field the next build takes again instead of making one: a form read
    // again or built afresh keeps the field it had, its files (those no request took) with
    // their uploads and whatever a failed upload left to retry.
    Record reusedAttachmentView;
    // The REST body of the request, its field values by field id, and the web-form body.
    platform::Json paramArray = platform::Json::object();
    platform::Json dictionary = platform::Json::object();
    platform::Json paramArrayWithWebApi = platform::Json::object();
    // The web-form values as {"fieldId", "value"} objects, sent with asset-object searches.
    QList<platform::Json> paramArrayForInsight;
    // What each field reported, handed back to a record rebuilt for the same field.
    platform::Json valuesAssignedByUser = platform::Json::object();
    // The same for bundles: bundle id -> each row's kept values, in row order. A bundle
    // rebuilt with kept rows gets that many rows back (its least number at the fewest, its
    // greatest at the most), each with its sub-fields' values.
    QHash<QString, QList<platform::Json>> keptBundleRows;
    // Every bundle's rows of the form now, as keptBundleRows holds them.
    QHash<QString, QList<platform::Json>> bundleRowsNow() const;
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
    // hidden records are not asked, as they are not sent. A shown bundle row asks its shown
    // sub-fields too. The cloud submission check.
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
    // The one way the engine empties a field it hides: the record shows no value (its reset
    // reports nothing the engine keeps), the field's entries leave the value maps and the
    // extender value list, and it counts as emptied; the rules then judge it empty.
    void emptyField(const Record &record);
    // A field emptied (by the user, or by the engine as it hid it) is rebuilt empty by every
    // reload rather than with the site's default or marks: the form shows again what it
    // showed. A value kept for the field since ends it; a form started afresh (after a
    // request went) forgets them all, as it forgets the kept values.
    void markEmptiedByUser(const QString &fieldId);
    bool isEmptiedByUser(const QString &fieldId) const;
    void forgetEmptiedFields();
    // Before the form is read again: a shown field's choice that sends nothing (see
    // FieldRecord::unsentChoice) becomes its kept value, so the rebuilt field shows it
    // again, and still sends nothing; one that shows no choice any more keeps none.
    void keepUnsentChoices();
    // The fields emptied so far, which a form's draft carries to the next form of its kind.
    QSet<QString> emptiedFields() const { return emptiedFields_; }
    void takeEmptiedFields(const QSet<QString> &fields) { emptiedFields_ = fields; }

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
    // the single-value kinds, [] for "multiselect", "checkbox" and "attachment" (its ids);
    // nothing for the others.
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
    // Whether fieldId's data-feed value is no longer the one the form was last built with:
    // a child's choice handed back from before was made under the old one, and goes.
    bool nFeedParentMoved(const QString &fieldId) const;
    // A child of a parent whose value changed falls back to its value from before, which
    // is none once the parent moved from the value that was chosen under.
    void resetNFeedChild(const Record &child, bool parentMoved);
    // Fields whose reported text cannot be sent in the shape the site needs (a number that
    // does not read as one), with the message their record shows. The submission refuses
    // while a field that is on the form and shown stands here. shownOn is the record that
    // shows the message: the one reporting, which may not be placed in the form yet (its
    // first report comes while it is built); by default the form's record of the id.
    void markUnreadableValue(const QString &fieldId, const QString &message, FieldRecord *shownOn = nullptr);
    void clearUnreadableValue(const QString &fieldId, FieldRecord *shownOn = nullptr);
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
    // give an empty record, which takes no room and reports nothing. The form's attachment
    // field is placed at the end of stackView by the factory itself and kept as
    // attachmentView; an empty record is returned in its place. An attachment sub-field of a
    // bundle row is returned like any other sub-field, and attachmentView is left alone.
    Record createFieldView(const FieldViewArguments &arguments);

    // The kinds of field the engine makes, by the names their records carry in
    // FieldRecord::fieldKind: one per field a customer meets as a field of its own. They are
    // the factory's rows, split where one row makes two different fields (an asset-object
    // picker beside a people picker, a date and time beside a date), the Insight objects a
    // "text" field may be, and the kinds the cloud data-feed items are made as. A record is
    // only ever tagged with a name of this list.
    struct FieldKind {
        QString name;
        // Whether a cloud site's form can hold it: the data-feed kinds that only a server
        // site's data-feed configuration names cannot.
        bool onCloud = true;
    };
    static const QList<FieldKind> &fieldKinds();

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

    // ---- Laying out a form ----
    // How an edit form's layout ended. Only the request's configured fields are ever laid
    // out: the portal fields would record their defaults as chosen and write them over the
    // request's values on save.
    enum class EditLayout {
        LaidOut,       // the configured fields are in stackView
        NothingToEdit, // no field is configured, or the site described none: nothing laid out
        Failed,        // one of the two calls failed: nothing laid out
    };
    struct EditFormOutcome {
        EditLayout layout = EditLayout::LaidOut;
        std::optional<HttpErrorHandler> failure; // with Failed
    };
    using EditFormCompletion = std::function<void(const EditFormOutcome &)>;

    // Starts a read's rules afresh: the server rules, the fields they require, the marks sent
    // and the extender conditions of an earlier read all go. On server sites it then keeps the
    // dependency rules of the extender add-on's footer panel of the create page (models: the
    // "models" answer): the first panel of its key, parsed by parseExtenderConditions. A cloud
    // site's conditions come with the records its add-on form lays out.
    void readExtenderPanels(const platform::Json &models);

    // The portal fields of a request type, in list order, appended to stackView: entries
    // not "displayed" or of the kind "unsupported" make no record but keep their place in
    // the field index; each entry goes through the data-feed mapping and gets the screen's
    // three ids before the factory builds it.
    void buildRequestTypeFieldViews(platform::ViewController *mainController, const platform::Json &fields,
                                    const std::optional<platform::Json> &nFeedConfiguration,
                                    const platform::Json &serviceDeskFields, const platform::Json &models,
                                    const platform::Json &insightConfiguration, const QString &portalId,
                                    const QString &projectId, const QString &requestTypeId);

    // The form of a request being edited. With an edit configuration naming fields, the
    // request's edit metadata and field configurations are fetched together and one system
    // field record is built per configuration, in their order (fields: the request type's
    // portal field list, which the system fields read). Without configured fields, or when
    // either answer is empty, nothing is laid out. completion hears how it ended, once,
    // after the records are in stackView. A field the user gave a value (valuesAssignedByUser:
    // a pull's rebuild, or an earlier edit form of the request left unsaved) shows that value.
    void buildFieldViews(const std::optional<platform::Json> &editConfiguration, const QString &issueKey,
                         const QString &user, platform::ViewController *mainController, const platform::Json &fields,
                         const QString &portalId, const QString &projectId, const QString &requestTypeId,
                         EditFormCompletion completion = {});

    // The extender add-on's cloud form below the portal fields: each ordinary field from its
    // create metadata definition with the add-on's entry merged in (the definition's own
    // "allowedValues" kept, the translated or display name as its title), each bundle as its
    // first rows; their conditions are kept and decide at once whether they show.
    void buildFieldsFromCreatemeta(platform::ViewController *mainController,
                                   const std::optional<platform::Json> &description, const platform::Json &fields,
                                   const QString &projectId, const QString &portalId, const QString &requestTypeId);

    // ---- Bundle rows ----
    // One row of a bundle (definition: the add-on's "bundledFields" with "rowsAdded" and
    // "bundleFirstViewInStackView"), inserted into stackView at position, its sub-fields
    // built by the factory and given their blank element at the row's index; kept: the
    // values the row's sub-fields take back (sub-field id -> value).
    void buildBundleRow(const platform::Json &definition, platform::ViewController *mainController,
                        const platform::Json &fields, const QString &projectId, const QString &portalId,
                        const QString &requestTypeId, const QString &extenderFieldId, int position,
                        const platform::Json &kept = platform::Json::object());
    // A row below the pressed one (in place of the stand-in of a bundle without rows).
    void addBundleRow(BundleFieldView *row);
    // Asks first; the row goes only when the user confirms.
    void confirmBundleRowDeletion(BundleFieldView *row);
    // The row and its elements of the bundle's value lists go at once.
    void deleteBundleRow(BundleFieldView *row);
    // The conditions showed or hid the bundle: its values are sent only while it shows.
    void resetBundle(BundleFieldView *row);

    // ---- Submitting ----
    struct Bodies {
        // The REST body, with the field values under "requestFieldValues" or, for an edit,
        // "fields".
        platform::Json rest;
        // The portal web form's parameters.
        platform::Json webForm;
    };
    // Completes both bodies and checks the form: nothing while a shown field holds a value
    // that cannot be sent (a number that does not read), on cloud sites while a shown record
    // (or shown sub-field of a shown bundle row) fails its add-on rules (all are asked, so
    // each shows its message), on server sites while a field the rules made required has no
    // web-form parameter.
    std::optional<Bodies> validateAndCollectValues(bool isEdit);
    // The add-ons' request properties of a cloud site, each a JSON text, into the web-form
    // body's "requestProperties" (an empty object when none applies).
    void addCloudAddonProperties();
    // The ids of the fields the form holds only hidden (every record of the id is hidden).
    QSet<QString> hiddenFieldIds() const;
    // The temporary ids of the attachment field's uploaded items into "filetoconvert" and
    // the field's REST member (cloud and servers newer than 4.0.0), or on an extender form
    // its value list entry; rewritten on every call, so an item removed, a field hidden or
    // a list without uploads leaves no id of an earlier attempt. An attachment sub-field of a
    // bundle row sends its ids as the row's element of the bundle's value list.
    void collectAttachmentIds();

    // ---- Server dynamic-form rules ----
    // Decides once whether a new record starts hidden, shown or shown and required, from
    // the rules filed under its id and the parents' values in the data-feed value map.
    // Cloud sites, and a form without rules, leave the record alone.
    void applyInitialServerDependencies(const Record &record, const platform::Json &fields);

    // Server rules, after fieldId's value changed to the options optionIds ([] when
    // cleared); the stores call it last. Every dependent field is judged again: its own
    // rules naming fieldId decide first, rules naming other fields read their values in
    // nFeedStringFieldsValues. A record is touched only when what it shows changes, so a
    // keystroke in a text field costs no widget work. Cloud forms hold no server rules.
    virtual void applyDynamicFormRules(const QString &fieldId, const QStringList &optionIds);

    // The dependency rules of the extender add-on's footer panel, by dependent field id.
    virtual QHash<QString, QList<platform::Json>> parseExtenderConditions(const platform::Json &panel);
    // Whether an extender field (or bundle) with these conditions is hidden by the form's
    // current values.
    virtual bool isHiddenByExtenderConditions(const QList<platform::Json> &conditions);
    // ---- Data-feed and asset-object dependencies ----
    // The data-feed fields that name fieldId as a parent drop their choice and fetch their
    // options again for the form's current values. Only the children of fieldId are visited.
    virtual void refreshNFeedChildren(const QString &fieldId);
    // The asset-object fields that reference fieldId ("customfield_" and their parent's
    // number, exactly) lose their value.
    void resetInsightChildren(const QString &fieldId);
    // A data-feed record's open action: its list opens for the form's data-feed values.
    virtual void loadNFeedOptions(const Record &record);
    // The cloud Elements Connect fields of the add-on's item list ({"items": [...]}),
    // appended to stackView in list order: "SELECT" items as selects, "READONLY" ones read
    // only, other types none. A field without parents loads its options at once.
    void applyNFeedCloudDependencies(const std::optional<platform::Json> &itemList, const QString &portalId,
                                     const QString &projectId, const QString &requestTypeId,
                                     platform::ViewController *mainController);
    // The value of a cloud Elements Connect field (an option record, null when cleared):
    // its item parameter and its data-feed value, then its children are refreshed.
    void storeNFeedCloudValue(const platform::Json &option, const QString &itemId, const platform::Json &fieldData);

    // ---- Field kinds of the add-ons ----
    // The field's JSON with what the data-feed configuration says of it: "nFeedData" (its
    // entry), "fieldType" (the record kind its widget calls for) and, unless the entry
    // carries an "errorMessage", "requestTypeFieldsType" (its Jira type key). Unchanged
    // when the configuration has no entry for fieldId.
    // The extender add-on's conditions over dynamicFieldCondition, after fieldId's value
    // on an extender form changed: the fields whose conditions read it are shown or hidden
    // again, and theirs in turn (a field that changes state starts empty). Nothing until
    // the form has started its conditions.
    virtual void applyExtenderConditions(const QString &fieldId);
    virtual platform::Json mapNFeedWidgetType(const std::optional<platform::Json> &configuration, const QString &fieldId,
                                              const QList<platform::Json> &requestTypeFields,
                                              const platform::Json &fieldRecord);
    // The asset-object record of a field from its Insight configuration entry: one object
    // when "multiple" or "multi" is false, else several. Its choices go to the bodies, its
    // searches carry the form's values; it is given its initial server-rule decision
    // before it is handed back.
    virtual Record createInsightFieldView(const platform::Json &entry, const platform::Json &field,
                                          const platform::Json &fields);
    // The values of an asset-object field: REST [{"key": K}...], web form "K1,K2", the
    // data-feed map [K...]. Objects without an id or a key are not sent. Its dependants
    // follow 0.2 s later (runDependencies), one run per change, in order.
    void storeInsightValue(const std::optional<UserPickerDataHolder> &object, const QString &fieldId);
    void storeInsightValues(const QList<UserPickerDataHolder> &objects, const QString &fieldId);
    // After an asset-object change: data-feed children, asset-object children, then the
    // server rules.
    void runDependencies(const QString &fieldId, const QStringList &optionIds);
    // Before an asset-object search: the form's values into the record's insightData, and
    // the search run under the referenced field's web-form value (none without one).
    void prepareInsightSearch(InsightFieldRecord *record, bool reference, const platform::Json &configuration);
    // paramArrayForInsight again from the web-form body: texts as they are, lists of texts
    // joined with ","; other values are left out.
    void collectInsightRequestFields();

private:
    // What a bundle's rows are built with, kept from its first row for the rows added later.
    struct BundleContext {
        platform::Json definition;
        QPointer<platform::ViewController> mainController;
        platform::Json fields;
        QString projectId;
        QString portalId;
        QString requestTypeId;
        QString extenderFieldId;
    };

    // The conditions step of an extender field or bundle row laid out from firstNew on:
    // the record of viewId among them is shown or hidden by the conditions (reset after,
    // for bundles) and the conditions are kept under key. Malformed conditions do nothing.
    void applyConditionsToLast(const platform::Json &conditions, const QString &viewId, const QString &key,
                               bool reset, int firstNew);
    void keepBundleContext(const platform::Json &definition, platform::ViewController *mainController,
                           const platform::Json &fields, const QString &projectId, const QString &portalId,
                           const QString &requestTypeId, const QString &extenderFieldId);
    void installBundleActions(BundleFieldView &row);
    void insertRowlessBundle(const platform::Json &definition, platform::ViewController *mainController,
                             const platform::Json &fields, const QString &projectId, const QString &portalId,
                             const QString &requestTypeId, const QString &extenderFieldId, int position);
    // The rows of the bundle at first..first+rows-1 learn the bundle's count, first row and
    // button states (after an add: at "maxRows" no add; after a delete: at "minRows" no delete).
    void refreshBundleRows(const QString &bundleId, int first, int rows, bool added);
    // The rows of other bundles from position on moved by `by`.
    void shiftBundlesBelow(int from, const QString &bundleId, int by);
    // After a row of the bundle came or went: the conditions judge the bundle's rows and
    // whatever reads the bundle or its sub-fields (definition's "layout" names them).
    void judgeBundleRows(const QString &bundleId, const platform::Json &definition);
    // Every bundle row's attachment sub-fields write their uploaded ids at the row's index.
    void collectBundleAttachmentIds();

    QHash<QString, BundleContext> bundleContexts_;
    // The children of each parent, read once from a dependency map (fixed once the form is
    // built) and read again only when the map was changed since.
    template <typename Map>
    struct ChildIndex {
        Map source;
        QHash<QString, QList<platform::Json>> byParent;
    };
    const QList<platform::Json> &nFeedChildren(const QString &parent) const;
    const QList<platform::Json> &insightChildren(const QString &parent) const;
    void scheduleDependencies(const QString &fieldId, const QStringList &optionIds);

    QStringList unreadableValues_;
    // The data-feed values as the form was last built.
    platform::Json nFeedValuesAtBuild_ = platform::Json::object();
    mutable ChildIndex<QHash<QString, std::optional<platform::Json>>> nFeedIndex_;
    mutable ChildIndex<QHash<QString, std::optional<platform::Json>>> insightIndex_;
    // The required mark each dependent field's record was last sent by the rules.
    struct SentMark {
        QPointer<FieldRecord> record;
        bool required = false;
    };
    QHash<QString, SentMark> sentRequiredMarks_;
    // Sends the record its required mark unless it already shows that one.
    void sendRequiredMark(const Record &record, const QString &fieldId, bool required);
    // The field's entries leave the four value maps (an edit keeps null for a sent one).
    void forgetFieldValue(const QString &fieldId);
    ExtenderConditionWorkList extenderConditions_;
    QSet<QString> emptiedFields_;
    // Whether a rule of a parent other than fieldId requires the dependent its rules are for.
    bool requiredByOtherParents(const QList<platform::Json> &rules, const QString &fieldId) const;
};
