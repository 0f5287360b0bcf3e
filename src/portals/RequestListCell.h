#pragma once

#include "platform/ui/TableViewCell.h"

class CustomImageView;
class QLabel;
class QVBoxLayout;
class ReadMoreTextView;

// One request type in a list: its icon, its name and, below, its introduction cut to a few
// lines. The lists that show request types (a portal's request types, the help-centre search)
// fill the views themselves each time they hand the row out; the cell keeps nothing of its
// own. The portal's name above the title is hidden until a list sets it.
class RequestListCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("requestListCell"); }

    explicit RequestListCell(QWidget *parent = nullptr);

    // The area around the description; hidden by the list when there is no description.
    QWidget *textViewContainer = nullptr;
    QLabel *labelTitleRequestList = nullptr;
    // The column of texts beside the icon.
    QVBoxLayout *stackView = nullptr;
    QLabel *portalName = nullptr;
    ReadMoreTextView *textViewDescriptionRequestList = nullptr;
    CustomImageView *imageViewRequestList = nullptr;

    void prepareForReuse() override;
};
