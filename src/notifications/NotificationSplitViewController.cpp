/*
 * Passes the parent on to the base split controller and adds nothing.
 */
#include "notifications/NotificationSplitViewController.h"

NotificationSplitViewController::NotificationSplitViewController(QObject *parent) : ::SplitViewController(parent) {}
