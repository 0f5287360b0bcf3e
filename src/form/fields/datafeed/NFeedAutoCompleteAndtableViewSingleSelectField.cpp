/*
 * Builds the list that a single-choice field opens and decides where a link in its label goes.
 * keepsColumns picks between a table, which also gets the column titles and hasNext, and an
 * autocomplete list; both report to optionPicked through a callback. openLink shows http and https
 * addresses that have a host in the in-app page and passes the rest to the desktop.
 */
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"

#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "ui/HtmlValuePage.h"
#include "ui/WebviewController.h"

NFeedAutoCompleteAndtableViewSingleSelectField::NFeedAutoCompleteAndtableViewSingleSelectField(
    const FieldViewMakers::Request &request)
    : SingleSelectnFeed(request)
{
}

platform::ViewController *NFeedAutoCompleteAndtableViewSingleSelectField::makeOptionsList()
{
    // Both callbacks hold this guarded pointer, so a pick that arrives after the field is gone is
    // dropped.
    QPointer<NFeedAutoCompleteAndtableViewSingleSelectField> self(this);
    if (keepsColumns()) {
        return new TableViewnFeedSingleSelect(arrayValues, columnNames, hasNext, popUpParameters(),
                                              singleSelectDataHolder,
                                              [self](const std::optional<NFeedSelectDataHolder> &option) {
                                                  if (self)
                                                      self->optionPicked(option);
                                              });
    }
    return new AutoCompletenFeedSingleSelect(arrayValues, popUpParameters(), singleSelectDataHolder,
                                             [self](const std::optional<NFeedSelectDataHolder> &option) {
                                                 if (self)
                                                     self->optionPicked(option);
                                             });
}

void NFeedAutoCompleteAndtableViewSingleSelectField::openLink(const QUrl &url)
{
    // The scheme alone does not decide: "http:page" is http but has no host, so it takes the
    // desktop path.
    const QString scheme = url.scheme().toLower();
    // A label is the add-on's data: only a web page is shown here; anything else goes only
    // as far as the desktop's door lets it (a mail or telephone program), never a script or
    // a file.
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        platform::DesktopHandoff::openOnDesktop(url);
        return;
    }
    // A page still presented from an earlier link is dismissed, without animation, before the next
    // one is presented.
    if (navigationController && navigationController->presentingViewController())
        navigationController->dismiss(false);
    navigationController = HtmlValuePage::presentPage(mainController_, url);
}
