#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// One row of a form: a field, the attachment field, or a row of a bundle of fields. The
// record is the field's state; its widget exists only while the row is on screen, reads the
// record when it is made and writes every change back, so a row scrolled away and rebuilt
// shows what the user left and every value can be collected without any widget.
//
// The six operations every row answers are virtual with harmless defaults: a kind overrides
// those that concern it. The defaults do nothing, answer valid and report no values, so a
// plain row (and the detached record the lookup answers for an unknown id) can be sent any
// of them.
class FieldRecord : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool)>;
    // What a record reports when its value changes (installed by the engine's factory).
    using Selection = std::function<void(const platform::Json &value)>;

    explicit FieldRecord(const QString &id = {}, const platform::Json &definition = {}, const QString &kind = {});
    ~FieldRecord() override;

    // The field id ("summary", "customfield_10010", ...); empty for rows that are no field.
    QString id() const { return id_; }
    // The id the form's lookup and conditions compare with a field id.
    QString associatedFieldId() const { return id_; }
    // The field's entry of the form definition, as given.
    const platform::Json &definition() const { return definition_; }
    // The kind literal that chose the record's class ("textfield", "select", ...).
    QString kind() const { return kind_; }
    // The kind of field the engine made the record as, one of CreateFunc::fieldKinds();
    // empty for a row that is no field of its own (a bundle row, an empty record).
    QString fieldKind;

    bool isHidden() const { return hidden_; }
    // A hidden record leaves the form's rows; its state stays.
    void setHidden(bool hidden);
    bool isRequired() const { return required_; }
    void setRequired(bool required);

    // The value as the request bodies take it; null when empty.
    const platform::Json &value() const { return value_; }
    // Stores the value; with notify, selection hears it (a widget's edit, a reset). The
    // row's widget hears every change through valueChanged.
    void setValue(const platform::Json &value, bool notify = true);
    Selection selection;
    // Installs the engine's value handler, then has the record take its initial value
    // (a default, or what the form held for the field before it was rebuilt) at once, so
    // the handler hears a non-empty initial value before anything else happens.
    void installSelection(Selection handler);
    // Takes the record's initial value; with notify false an empty one is not reported.
    // Records without an initial value of their own do nothing.
    virtual void applyInitialValue(bool notify);
    // What the record runs when the user asks to choose (installed by the engine's
    // factory; the flag says nothing to most kinds). Empty for kinds that open nothing.
    std::function<void(bool)> action;
    // Opens the record's own option pop-up; records without one do nothing.
    virtual void presentOptionsPopUp();
    // A picker's search context: the form's values when it was last opened.
    platform::Json allFieldsValue;

    // A fault of the reported value itself (a number that does not read), shown under the
    // row whatever the add-on rules say; empty when the value is sound.
    QString valueError() const { return valueError_; }
    void setValueError(const QString &message);

    // The add-on rules of the field ("validations": {"name", "details"} objects) and the
    // latest results of checking them ({"key", "value", "valid"}, in rule order).
    platform::Json validations = platform::Json::array();
    QList<platform::Json> dynamicFieldCloudValidation;

    // The row's widget, made when its row is built (owned by the list that shows it). It
    // reads this record and writes back to it; the default is an empty row.
    virtual QWidget *makeWidget();

    // ---- The operations every row answers ----
    // Drop the value (and the one handed over from before) and show the row empty, with no
    // default or mark. A reset never reports: whoever resets a field decides what the form
    // holds for it (the engine empties one through CreateFunc::emptyField). A kind's reset
    // opens with a QuietReports, so nothing it calls reports either.
    virtual void resetView();
    // The user's clear (the row's cross): the row shows empty as a reset leaves it, and that
    // empty value is reported as the user's own act, so the engine's handler records the
    // field as emptied by the user and the rules and dependants follow.
    void clearByUser();
    // Show the row as required or optional; its own check follows the flag.
    virtual void requiredField(bool required);
    // A field whose value is the site's own rather than the user's (a read-only data-feed
    // field) asks the site for it again, once the engine has emptied it; the answer is
    // reported as every load's answer is. Others do nothing.
    virtual void askForSiteValue() {}
    // A data-feed row falls back to its value from before, or to none.
    virtual void resetNFeedValues();
    // A data-feed row drops the value handed back from before the form was rebuilt: a
    // parent moved away from the value it was chosen under.
    virtual void forgetKeptNFeedValue();
    // A data-feed row fetches its options again for the form's values by field id; the
    // completion may be called once that request has settled.
    virtual void nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<platform::Json> &values,
                                                           Completion completionHandler);
    // Whether the record's starting value (the site's marks) comes with an options load of
    // its own rather than as it is built: such a record starts emptied by itself.
    virtual bool valueComesWithLoad() const { return false; }
    // Whether the value passes the field's add-on rules; a failing row shows its message.
    virtual bool checkIfDynamicFieldsValid();
    // The field's rules judged again on its value and the outcome shown; the engine runs it
    // after every value an extender form's record reports, so what the row shows follows the
    // value. Kinds without a refresh of their own show what their check finds.
    virtual void refreshDynamicValidation();
    // The value as the condition engine reads it ("checked", "allValues", "date", ...).
    virtual platform::Json fieldValues() const;
    // The value as the user reads it, where that differs from what the record reports (a
    // date's "05/Mar/2025" beside its "2025-03-05"); the web form takes this text.
    virtual QString shownText() const;
    // For a row that can show a choice the bodies do not carry (columns chosen short of the
    // last one): what the record rebuilt for the field is to take back, in its kept value's
    // shape, or null when the row shows no choice at all (nothing is to come back). Nothing
    // (the default) where the value the row reported says it all.
    virtual std::optional<platform::Json> unsentChoice() const;

protected:
    // While one lives, the record's values are stored and shown but reach no handler.
    class QuietReports {
    public:
        explicit QuietReports(FieldRecord &record) : record_(record) { ++record_.quiet_; }
        ~QuietReports() { --record_.quiet_; }
        QuietReports(const QuietReports &) = delete;
        QuietReports &operator=(const QuietReports &) = delete;

    private:
        FieldRecord &record_;
    };

signals:
    void hiddenChanged(bool hidden);
    void requiredChanged(bool required);
    void valueChanged(const platform::Json &value);
    // The row must be measured again (its widget changed height).
    void layoutChanged();
    void valueErrorChanged(const QString &message);

private:
    QString id_;
    platform::Json definition_;
    QString kind_;
    bool hidden_ = false;
    bool required_ = false;
    platform::Json value_;
    QString valueError_;
    int quiet_ = 0;
};
