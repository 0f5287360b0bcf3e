#pragma once

#include "ui/SplitViewController.h"

// The notifications tab: the list, and on a tablet the opened request beside it.
class NotificationSplitViewController : public ::SplitViewController {
    Q_OBJECT
public:
    explicit NotificationSplitViewController(QObject *parent = nullptr);
};
