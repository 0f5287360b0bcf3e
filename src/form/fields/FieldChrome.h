#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ValidationErrorArea;

// What every text, number and date field shows around its value: the title, which sits
// in the value's place (16 high, 32 down) while the field is empty and moves above it
// (14 high) once it holds something; a red " *" on required fields; the accessory button
// (clear, or open a picker) and the description button; the line under the value, in the
// alert colour while a rule fails; and the error area under the line.
class FieldChrome : public QWidget {
    Q_OBJECT
public:
    static constexpr int emptyTitleTop = 32;
    static constexpr int filledTitleTop = 0;

    explicit FieldChrome(QWidget *parent = nullptr);

    // The value's widget (a line edit, a text edit, a label) goes under the title.
    void setValueWidget(QWidget *value);
    QWidget *valueWidget() const { return value_; }

    // The title, with the red mark when required.
    void setTitle(const QString &title, bool requiredMark);
    // A title colour given by the form; none keeps the style's.
    void setTitleColor(const QColor &color);
    // The description button shows only for a field with a description (or when forced,
    // for the password variant); without it the accessory moves to the trailing edge.
    void setDescriptionButtonShown(bool shown);
    void setDescriptionGlyph(const QString &glyph);

    void showFilledStyle(const QString &accessoryGlyph);
    void showEmptyStyle(const QString &accessoryGlyph, bool hideValue = true);
    bool isFilledStyle() const { return filled_; }
    void setAccessoryShown(bool shown);
    // The accessory as a word in a colour of its own in place of a glyph (read by that
    // word); an empty title leaves the button blank.
    void setAccessoryTitle(const QString &title, const QColor &color);
    // The buttons sit beside the value's last line; a field whose value is a long list
    // keeps them beside the title instead.
    void setButtonsBesideTitle(bool besideTitle);

    // Shows results in the error area; the line takes the alert colour while one fails.
    void displayValidation(const QList<platform::Json> &results);
    // Has the field measured anew, for a value widget whose content changed its height.
    void remeasure();
    bool errorShown() const;

    QLabel *labelTitle() const { return title_; }
    QPushButton *buttonAccessorie() const { return accessory_; }
    QPushButton *buttonDescription() const { return description_; }
    QWidget *lineView() const { return line_; }
    ValidationErrorArea *viewError() const { return errorArea_; }
    int labelTitleTop() const { return titleTop_; }

signals:
    void accessoryPressed();
    void descriptionPressed();
    void showValidationListAlert();
    // A tap on the field away from its buttons.
    void contentPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setTitleTop(int top);
    void colourLine(bool failing);
    void nameValue();

    QLabel *title_;
    QWidget *titleSpacer_;
    QWidget *value_ = nullptr;
    QVBoxLayout *valueBox_;
    QHBoxLayout *row_ = nullptr;
    QPushButton *accessory_;
    QPushButton *description_;
    QWidget *line_;
    ValidationErrorArea *errorArea_;
    QString titleText_;
    bool required_ = false;
    bool filled_ = false;
    int titleTop_ = emptyTitleTop;
    bool titleColored_ = false;
    QColor titleColor_;
};
