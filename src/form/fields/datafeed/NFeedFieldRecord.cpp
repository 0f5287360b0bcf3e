#include "form/fields/datafeed/NFeedFieldRecord.h"

#include "platform/ui/ViewController.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

using platform::Json;

NFeedFieldRecord::NFeedFieldRecord(const QString &id, const Json &definition, const QString &kind,
                                   const std::optional<QString> &titleLabel)
    : ChromeFieldRecord(id, definition, kind, titleLabel)
{
}

NFeedFieldRecord::NFeedFieldRecord(const FieldViewMakers::Request &request)
    : ChromeFieldRecord(request.fieldId.isEmpty() ? request.field["fieldId"].stringValue() : request.fieldId,
                        request.field, request.kind,
                        request.field["label"].string().value_or(request.field["name"].stringValue())),
      mainController_(request.mainController), emptiedByUser_(request.emptied)
{
    const Json &field = request.field;
    if (field["nFeedData"].isObject())
        nFeedData = field["nFeedData"];
    projectId = field["projectId"].string();
    if (!projectId)
        projectId = request.projectId;
    requestTypeId = field["requestTypeId"].string();
    if (!requestTypeId)
        requestTypeId = request.requestTypeId;
    fieldDescription = field["descriptionHtml"].string();
    requiredByField_ = field["required"].boolean() == true;
}

void NFeedFieldRecord::nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<Json> &values,
                                                                 Completion completionHandler)
{
    const quint64 load = ++newestLoad_;
    setLoading(true);
    Request request = requestOptions(values);
    const Reader read = request.read;
    request.reply
        .done(this,
              [this, load, read, completionHandler](const Json &reply) {
                  auto *watcher = new QFutureWatcher<NFeedOptionPage>(this);
                  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load, completionHandler] {
                      watcher->deleteLater();
                      settle(load, watcher->result(), completionHandler);
                  });
                  watcher->setFuture(QtConcurrent::run([read, reply] { return read(reply); }));
              })
        .catchError(this, [this, load, completionHandler](const HttpErrorHandler &) {
            settle(load, std::nullopt, completionHandler);
        });
}

void NFeedFieldRecord::keepFormValues(const std::optional<Json> &values)
{
    if (values)
        nFeedData.set("nFeedFieldsValues", *values);
    else
        nFeedData.remove(QStringLiteral("nFeedFieldsValues"));
}

NFeedOptionQuery::Input NFeedFieldRecord::queryInput(const std::optional<Json> &values) const
{
    NFeedOptionQuery::Input input;
    input.fieldId = id();
    input.projectKey = projectId;
    input.requestTypeId = requestTypeId;
    input.values = values.value_or(Json());
    input.directParentIds = nFeedData["directParentIds"];
    return input;
}

RestPromise NFeedFieldRecord::cloudOptions(const std::optional<Json> &values)
{
    const auto dependencies =
        NFeedOptionQuery::cloudDependencies(nFeedData["dependenciesResult"]["itemDependencies"], values.value_or(Json()));
    return nFeedApi.nFeedOptionApiCloud(this, id(), projectId.value_or(QString()), requestTypeId.value_or(QString()),
                                        dependencies, nFeedData["jwtToken"].stringValue());
}

void NFeedFieldRecord::settle(quint64 load, const std::optional<NFeedOptionPage> &page, const Completion &completion)
{
    const bool newest = load == newestLoad_;
    if (newest) {
        setLoading(false);
        if (page)
            applyOptions(*page);
        else
            applyFailure();
    }
    if (completion)
        completion(newest && page.has_value());
}

void NFeedFieldRecord::openOptions(const Json &values)
{
    allFieldsValue = values;
    presentOptionsPopUp();
}

void NFeedFieldRecord::presentOptionsPopUp()
{
    if (!loading_)
        presentOptions();
}

void NFeedFieldRecord::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    emit loadingChanged(loading);
    emit presentationChanged();
}
