#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace platform {
class NavigationController;
}
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;

// The one text field of the signed-out screens: an icon beside a single-line field. Its
// kind ("url", "email", "password", "userName", anything else plain) decides the input
// hints, the masking and what a tap on the icon does (password: show or hide the text;
// url: open the page that explains which address to type). The field keeps no text for
// its owner: whenever editing ends (Return, another field, a tap outside, the owner ending
// editing) it hands the current text to selection.
class TextFieldsDesign : public QWidget {
    Q_OBJECT
public:
    using Selection = std::function<void(const QString &)>;

    // The masking state lives in the icon's tag.
    static constexpr int maskedTag = 0;
    static constexpr int visibleTag = 1;
    static constexpr int glyphSize = 15;

    TextFieldsDesign(const QPixmap &image, const QString &fieldType, const QString &placeholder,
                            Selection selection, QWidget *parent = nullptr);

    QLabel *imageField = nullptr;
    Selection selection;
    QFrame *contentView = nullptr;
    QLineEdit *textField = nullptr;
    QString fieldType;

    void configure(const QString &placeholder);
    // Hands the text over (empty text when the field has none).
    void textViewDidEndEditing();
    // The help page of the site-address field.
    void imagePressed();
    void passwordImagePressed();

    int imageTag() const { return imageTag_; }
    bool isMasked() const;

    // The error state: the box drawn in "AlertBackColor" with message under it; an empty
    // message ends it.
    void setErrorMessage(const QString &message);
    QString errorMessage() const;
    QLabel *errorLabel = nullptr;

    // Height of the box (the error line comes on top of it).
    static constexpr int boxHeight = 52;
    // The icon as shown, on its square of 32.
    static constexpr int iconSide = 18;

    // The help page, in the app's own browser over the whole window; the last one shown
    // stays here until the next replaces it.
    QPointer<platform::NavigationController> navigationController;
    // The help page's back button.
    void goBack();

signals:
    // The Return key ended editing ("editing did end on exit").
    void editingDidEndOnExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setGlyph(const QString &name);
    void setIcon(const QPixmap &image);
    void updateFrame();
    void nameIcon();

    int imageTag_ = maskedTag;
    bool tapsIcon_ = false;
    bool focused_ = false;
    std::optional<QColor> ownBorder_;
    bool settingBorder_ = false;
};
