#pragma once

#include "platform/ui/TableViewCell.h"

// A row of the profile tab: its icon, its title and, for the version row, a detail text.
class ProfileCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifierName() { return QStringLiteral("profileCell"); }

    explicit ProfileCell(QWidget *parent = nullptr);

    QLabel *notificationImageView = nullptr;
    QLabel *notificationLabel = nullptr;
    QLabel *labelTextDetail = nullptr;
};
