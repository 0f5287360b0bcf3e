#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <optional>

class CustomImageView;
class QLabel;
class QVBoxLayout;
class ReadMoreTextView;
struct RequestListDataHolder;

// One request type in a list: its icon, its name and, below, its introduction cut to a few
// lines. The lists that show request types (a portal's request types, the help-centre search)
// fill it with showRequestType each time they hand the row out; the cell keeps nothing of its
// own. The portal's name above the title shows only for a row that has one.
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

    // The row's picture (the site's image, else its icon, else the default), the portal's
    // name, the title and the introduction, cut unless the user has opened it.
    void showRequestType(const RequestListDataHolder &row);
    // A request type's text cut to three lines, with the toggles that open and close it.
    // changed runs on each change of the description's height while context lives, told
    // whether the user has opened the text. The first cut of a fresh row is no opening, but its
    // height still changed (the cut is made at the row's final width).
    void followDescription(QObject *context, std::function<void(bool opened)> changed);
    static void configureDescription(ReadMoreTextView *view, const std::optional<platform::AttributedString> &text,
                                     bool trimmed);

    void prepareForReuse() override;
};
