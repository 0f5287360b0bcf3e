#pragma once

#include "platform/ui/AttributedString.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class ReadMoreTextView;

namespace platform {
class StackView;
}

// One banner of the announcement list: an icon, the announcement's text and, for a banner
// the customer may close, a remove button. Closing stores the banner's id for its site and
// takes the banner out of its stack.
class AnnouncementView : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementView(QWidget *parent = nullptr);

    QWidget *containerView = nullptr;
    QLabel *alertImage = nullptr;
    ReadMoreTextView *textViewAlertDesription = nullptr;
    QPushButton *removeButton = nullptr;
    // The stack that holds a closable banner (unset for general announcements).
    QPointer<platform::StackView> stackView;
    // The site whose closed banners the id joins.
    QString site;

    // The id the remove button closes; 0 for a banner that cannot be closed.
    qint64 removeTag() const { return removeTag_; }
    // Shows the remove button for a closable banner with a real id; without one the
    // button stays hidden rather than offer a close that could not be kept.
    void setClosable(qint64 id);

    void setIcon(const QString &imageName);
    void setBorderColor(const QString &colorName);
    void setText(const platform::AttributedString &text, const QFont *font);

    void removeAnnouncement();

signals:
    void announcementRemoved(qint64 id);

private:
    void restyle();

    qint64 removeTag_ = 0;
    QString borderColorName_;
};
