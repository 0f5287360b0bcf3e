#pragma once

#include "form/engine/FieldRecord.h"
#include "platform/core/Json.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class CreateFunc;

// What a field's record reports when its value changes, turned into the shapes the request
// bodies, the web form and the add-ons expect, and recorded in the engine; then the fields
// that depend on it are told. One handler per field, made when its record is built; the
// record owns it through its selection.
//
// Where a value goes is decided by what the handler captured, never by the kind of site:
// a portal form writes the engine's four value maps, an extender form its extender value
// list, a field inside a bundle row that row's element of the bundle value tree.
class SelectionHandler {
public:
    // What the handler is made with.
    struct Capture {
        CreateFunc *engine = nullptr;
        QString fieldId;
        // The kind literal the record was built for ("multiselect", "cmdbobjectpicker", ...).
        QString fieldType;
        // The field belongs to the extender add-on's form (also every field of a bundle row).
        bool isExtenderForm = false;
        // The bundle row that holds the field; none outside bundles.
        FieldRecord *bundleView = nullptr;
        // The field's own record.
        FieldRecord *view = nullptr;
    };

    explicit SelectionHandler(const Capture &capture);
    virtual ~SelectionHandler();
    SelectionHandler(const SelectionHandler &) = delete;
    SelectionHandler &operator=(const SelectionHandler &) = delete;

    // The record's value as it reported it; each handler reads its own shape from it.
    virtual void report(const platform::Json &value) = 0;

    // Makes handler the record's selection: every value the record reports reaches it.
    static void install(const std::shared_ptr<SelectionHandler> &handler, FieldRecord &record);

    // An option value read as a whole number for a bundle row: an optional sign and decimal
    // digits only, within 64 bits; anything else is null.
    static platform::Json wholeNumber(const std::optional<QString> &text);

    const Capture &capture() const { return capture_; }

protected:
    CreateFunc *engine() const;
    FieldRecord *view() const { return view_.data(); }
    const QString &fieldId() const { return capture_.fieldId; }
    const QString &fieldType() const { return capture_.fieldType; }
    bool isExtenderForm() const { return capture_.isExtenderForm; }
    FieldRecord *bundleView() const { return bundleView_.data(); }

    // A date's report: the value and its shown text, as a pair ([value, text] or
    // {"value", "text"}) or as the value alone, whose shown text the record holds.
    std::pair<std::optional<QString>, std::optional<QString>> dateAndShownText(const platform::Json &value) const;

    // The field's title as the extender value list names it: the definition's "label",
    // else its "name", else the empty text.
    QString titleLabel() const;

    // Records an extender form's value: inside a bundle row, the row's element; outside,
    // nothing while the field is hidden (its entry goes), else the value list entry. Outside
    // bundles the kept-values map gets kept, what the record reported in its own terms, so a
    // form built again refills the field and sends its value once more, as a portal field.
    // A row's sub-field keeps nothing: rows are built again empty, as their elements are.
    void recordExtenderValue(const platform::Json &value, const QString &fieldKind, const platform::Json &kept);
    // Forgets the field's extender value (nothing on a portal form).
    void clearExtenderValue();
    // The data-feed fields that name this one as a parent fetch again in 0.2 s.
    void scheduleNFeedRefresh();
    // On an extender form: the add-on's conditions again, then the field's own rules judged
    // and shown again.
    void refreshExtenderForm();

private:
    Capture capture_;
    QPointer<CreateFunc> engine_;
    QPointer<FieldRecord> view_;
    QPointer<FieldRecord> bundleView_;
};
