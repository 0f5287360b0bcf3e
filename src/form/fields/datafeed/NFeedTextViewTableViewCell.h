#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

#include <QString>

#include <functional>

class QLabel;

// The row of the data-feed choice lists: an option's text, read only, and at the end a mark
// saying whether the option is chosen, drawn for a list of one choice (a radio mark) or of
// several (a box). Rich text is shown in the lists' reading face with its links, which act
// (the add-on's labels are outside text: only web, mail and telephone links leave for the
// desktop, anything else does nothing); a tap elsewhere on the text is the list's to answer (textClicked), and does nothing when
// the list set none, so the text never passes the tap on as a row tap of its own.
class NFeedTextViewTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("nFeedTextViewTableViewCell"); }
    static constexpr int markSide = 25;

    explicit NFeedTextViewTableViewCell(QWidget *parent = nullptr);

    std::function<void(bool)> textClicked;

    QLabel *textView() const { return textView_; }
    QLabel *checkBoxImage() const { return checkBoxImage_; }

    // The option's rich text, every run in "Palatino-Roman" 16 and "#42526E", links kept.
    void setOptionText(const platform::AttributedString &text);
    // An option that has only a plain label.
    void setPlainText(const QString &text);
    // The row's selected state and its mark for the list's kind.
    void setChecked(bool checked, bool isMultiple);
    bool isChecked() const { return checked_; }
    // The icon glyph of a row's mark.
    static QString markGlyph(bool checked, bool isMultiple);
    // Hands a link of the option's text to the desktop's door, which takes only a web, mail
    // or telephone address; false for every other link, which is not followed.
    static bool openLink(const QString &link);

    void prepareForReuse() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *textView_;
    QLabel *checkBoxImage_;
    QString hoveredLink_;
    bool checked_ = false;
};
