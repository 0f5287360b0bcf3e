#pragma once

#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"

#include <QPointer>
#include <QString>

#include <functional>

// One row of a bundle: a group of sub-fields the customer may repeat between the bundle's
// least and greatest number of rows. The row is a record of the form like any field; its
// sub-fields are records of its own list. Every row carries the bundle's id as its field
// id, so the add-on's conditions hide and show all rows of a bundle together.
//
// A bundle left with no row at all is shown by a row record without sub-fields (rowless),
// which keeps the bundle's title and add button on the form; it counts as no row.
class BundleFieldView : public FieldRecord {
    Q_OBJECT
public:
    using RowAction = std::function<void(bool)>;

    // The row keeps definition as its bundleFieldJson; its id is the decimal text of the
    // definition's "id" (0 when absent). A new row shows the add button, not delete.
    explicit BundleFieldView(const platform::Json &definition, bool rowless = false);
    ~BundleFieldView() override;

    // The kind literals of a row and of the bundle's stand-in while it has no row.
    static QString rowKind();
    static QString rowlessKind();
    // The bundle id of a definition, as text.
    static QString bundleId(const platform::Json &definition);
    // The rows a bundle starts with: its "minRows", none when that is absent or below one,
    // and at most mostRowsAtStart. Each row is a set of records, so a least number in the
    // millions would keep the form from ever finishing its layout.
    static constexpr int mostRowsAtStart = 100;
    static int rowsAtStart(const platform::Json &definition);

    bool isRowless() const { return rowless_; }
    // The bundle's title, the definition's "name"; empty when that is no text.
    QString bundleLabel() const;

    // The row's copy of the bundle definition: its "rowsAdded" (the bundle's rows now) and
    // "bundleFirstViewInStackView" (the form position of the bundle's first row).
    platform::Json bundleFieldJson;
    // The row's sub-field records.
    FieldRecordList *const bundleStackView;
    // What the row's sub-fields hold, as a rebuilt row takes it back: sub-field id -> the
    // value in the form the field's record is given it.
    platform::Json keptValues = platform::Json::object();
    // The bundle's first row.
    QPointer<FieldRecord> firstItemViewForBundle;
    // What the add and delete buttons run, and what a reset by the conditions runs.
    RowAction addAction;
    RowAction deleteAction;
    RowAction resetViews;

    // The buttons' state as the row's widget shows it.
    bool addButtonHidden() const { return addButtonHidden_; }
    bool deleteButtonHidden() const { return deleteButtonHidden_; }
    int addButtonTrailingToMainView() const { return addButtonTrailing_; }
    int bundleLableTrailingtoDeleteButton() const { return labelTrailing_; }
    void setButtons(bool addHidden, bool deleteHidden, int addButtonTrailing, int labelTrailing);
    // A bundle whose least and greatest number of rows are equal offers neither button.
    void hideRowButtons();

    // As a tap on the row's buttons.
    void pressAdd();
    void pressDelete();

    // The conditions' reset: the row's resetViews with true.
    void resetView() override;
    QWidget *makeWidget() override;

signals:
    void buttonsChanged();

private:
    bool rowless_ = false;
    bool addButtonHidden_ = false;
    bool deleteButtonHidden_ = true;
    int addButtonTrailing_ = 0;
    int labelTrailing_ = 96;
};
