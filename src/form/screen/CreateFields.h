#pragma once

#include "form/engine/CreateFunc.h"
#include "form/screen/CreateFieldsApi.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"
#include "session/CommonRestApi.h"
#include "site/Common.h"
#include "site/UserInfo.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CommonErrors;
class ReadMoreTextView;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class RefreshControl;
class TableView;
} // namespace platform

// The screen on which a customer fills in the form of one request type, to raise a new
// request or to change an existing one. Openers set portalId, serviceDeskId and
// requestTypeId (and for an edit isEdit, reporterKey and issueKey) before it is shown.
//
// From top to bottom in one list: the request type's description, cut to three lines with
// a toggle, then the form's rows, which the engine keeps as records and the list builds
// only while they are on screen. The button on the right of the navigation bar submits.
// While it loads it shows a spinner (or the pull-to-refresh control the user pulled); a
// failed load shows a status page with "Refresh", signs in again after a 401, or offers to
// sign out when the credentials are gone.
class CreateFields : public platform::ViewController {
    Q_OBJECT
    Q_PROPERTY(QString portalId MEMBER portalId)
    Q_PROPERTY(QString serviceDeskId MEMBER serviceDeskId)
    Q_PROPERTY(QString requestTypeId MEMBER requestTypeId)
    Q_PROPERTY(bool isEdit MEMBER isEdit)
    Q_PROPERTY(QString reporterKey MEMBER reporterKey)
    Q_PROPERTY(QString issueKey MEMBER issueKey)
public:
    explicit CreateFields(QObject *parent = nullptr);
    ~CreateFields() override;

    ReadMoreTextView *createDescription = nullptr;
    // The list that scrolls the description and the form's rows.
    platform::TableView *scrollView = nullptr;
    QString portalId;
    QString projectId;
    QString serviceDeskId;
    QString requestTypeId;
    bool isEdit = false;
    // The site's XSRF token for the portal's web form.
    QString token;
    QString issueId;
    platform::BarButtonItem *createButton = nullptr;
    CreateFieldsApi requestApi;
    Common common;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    FieldRecordList::Record attachmentView;
    std::shared_ptr<UserInfo> entityInfo;
    CommonRestApi modelApiFunc;
    CreateFunc *commonCreateFunc = nullptr;
    CommonErrors *errorsInCommon = nullptr;
    platform::RefreshControl *refreshController = nullptr;
    QString reporterKey;
    QString issueKey;

    // The portal models body of the create form, for a cloud or a server site.
    platform::Json createFormModelsBody() const;

    // Loads the form's definition again; firstLoad shows the spinner, a pull the control.
    virtual void loadForm(bool firstLoad);
    void setupCreateButton();
    void setupDescription();
    // What a failed load shows for its HTTP status.
    void handleLoadFailure(int statusCode);

    // The message of the status page shown now, empty without one.
    QString statusMessage() const;

signals:
    // The portal models answer of a load arrived; the rows of the previous load are gone.
    void formDefinitionLoaded(const platform::Json &models, bool firstLoad);
    void statusShown(const QString &message);
    // The create (or edit) button was pressed.
    void submitRequested();

public slots:
    void createDataWithSender();
    void pulledRefreshControl();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    // The models answer of a load: what the screen keeps of it, then the builders' turn.
    virtual void readModels(const platform::Json &models, bool firstLoad);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopLoadingIndicator(bool firstLoad);
    void showStatus(const QString &messageKey, const QString &imageName);
    void removeStatus();
    void relayoutHeader();

    QWidget *header_ = nullptr;
    // Each load's answer is for the latest load only; an older one still in flight is dropped.
    int loadGeneration_ = 0;
};
