#include "form/engine/BundleFieldView.h"

#include "form/engine/BundleFieldViewWidget.h"

#include <algorithm>

using platform::Json;

BundleFieldView::BundleFieldView(const Json &definition, bool rowless)
    : FieldRecord(bundleId(definition), definition, rowless ? rowlessKind() : rowKind()),
      bundleFieldJson(definition),
      bundleStackView(new FieldRecordList(this)),
      rowless_(rowless)
{
}

BundleFieldView::~BundleFieldView() = default;

QString BundleFieldView::rowKind() { return QStringLiteral("bundleFieldView"); }

QString BundleFieldView::rowlessKind() { return QStringLiteral("bundleFieldViewNoRows"); }

QString BundleFieldView::bundleId(const Json &definition)
{
    return QString::number(definition["id"].integer().value_or(0));
}

int BundleFieldView::rowsAtStart(const Json &definition)
{
    return int(std::clamp<qint64>(definition["minRows"].integer().value_or(0), 0, mostRowsAtStart));
}

QString BundleFieldView::bundleLabel() const { return bundleFieldJson["name"].string().value_or(QString()); }

void BundleFieldView::setButtons(bool addHidden, bool deleteHidden, int addButtonTrailing, int labelTrailing)
{
    addButtonHidden_ = addHidden;
    deleteButtonHidden_ = deleteHidden;
    addButtonTrailing_ = addButtonTrailing;
    labelTrailing_ = labelTrailing;
    emit buttonsChanged();
}

void BundleFieldView::hideRowButtons() { setButtons(true, true, 0, 8); }

void BundleFieldView::pressAdd()
{
    if (addAction && !addButtonHidden_)
        addAction(true);
}

void BundleFieldView::pressDelete()
{
    if (deleteAction && !deleteButtonHidden_)
        deleteAction(true);
}

void BundleFieldView::resetView()
{
    if (resetViews)
        resetViews(true);
}

QWidget *BundleFieldView::makeWidget() { return new BundleFieldViewWidget(this); }
