/*
 * Passes its parent on and takes its behaviour from the base.
 */
#include "requests/RequestListSplitViewController.h"

RequestListSplitViewController::RequestListSplitViewController(QObject *parent) : ::SplitViewController(parent) {}
