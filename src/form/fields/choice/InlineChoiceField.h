#pragma once

#include "form/fields/choice/ChoiceField.h"
#include "form/fields/choice/ChoiceGlyphs.h"

#include <QList>

// The fields whose options are all listed in the field's own row, each with a mark that a
// tap changes (radio buttons and check boxes). The record holds the rows and the choice; its
// widget, made while the row is on screen, draws every option and hands each tap back here.
class InlineChoiceField : public ChoiceField {
    Q_OBJECT
public:
    InlineChoiceField(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                      const QString &kind);

    // The rows, in display order.
    QList<MultiSingleSelectDataHolder> checkBoxArray;

    // Whether two rows stand for the same choice: the same value (two without a value are
    // the same) and both or neither the "none" row.
    static bool sameRow(const MultiSingleSelectDataHolder &a, const MultiSingleSelectDataHolder &b);

    // Whether the row's mark shows on.
    virtual bool isRowChecked(int row) const = 0;
    // A tap on the row.
    virtual void rowTapped(int row) = 0;
    // The glyphs of a row's mark, on and off.
    virtual ChoiceGlyphs::Role onRole() const = 0;
    virtual ChoiceGlyphs::Role offRole() const = 0;

    // The rows (on the first load), flags, defaults and kept choice become the choice.
    virtual void loadValues(bool isFirstTime, bool notify) = 0;
    void applyInitialValue(bool notify) override;
    bool loaded() const { return loaded_; }

    QWidget *makeWidget() override;

protected:
    // The family's reading, with this kind's title: "label", else "name".
    void setupField(const platform::Json &field);

private:
    bool loaded_ = false;
};
