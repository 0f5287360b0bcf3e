#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"

#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"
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
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto" || scheme == u"tel") {
        WebviewController::openOnDesktop(url);
        return;
    }
    // A label is the add-on's data: only a web page is shown, never a script or a file.
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return;
    if (navigationController && navigationController->presentingViewController())
        navigationController->dismiss(false);
    navigationController = HtmlValuePage::presentPage(mainController_, url);
}
