#include "site/ManagedRecord.h"

QVariant ManagedRecord::fromText(const std::optional<QString> &value)
{
    if (!value)
        return {};
    // A null QString would be written as SQL NULL and come back absent.
    return value->isNull() ? QVariant(QStringLiteral("")) : QVariant(*value);
}

QVariant ManagedRecord::fromObject(const std::optional<QByteArray> &value)
{
    if (!value)
        return {};
    return value->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*value);
}

std::optional<QString> ManagedRecord::toText(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> ManagedRecord::toObject(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

bool ManagedRecord::toBoolean(const QVariant &value)
{
    return value.isValid() && value.toBool();
}
