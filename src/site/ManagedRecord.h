#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A record of the local store. Subclasses keep their attributes as plain members; the
// store reads and writes them through the flat value list below and finds out what
// changed by comparing that list with the one it last saved, so writers only assign
// members and call CoreDataStack::saveContext().
class ManagedRecord {
public:
    enum class AttributeKind { Text, Boolean, Object };
    struct Attribute {
        QString name;
        AttributeKind kind;
    };

    virtual ~ManagedRecord() = default;

    virtual QString entityName() const = 0;
    // Attribute names and kinds, in the order of attributeValues().
    virtual QList<Attribute> attributes() const = 0;
    // An absent text or object is an invalid QVariant; a Boolean is a bool.
    virtual QVariantList attributeValues() const = 0;
    virtual void setAttributeValues(const QVariantList &values) = 0;

protected:
    static QVariant fromText(const std::optional<QString> &value);
    static QVariant fromObject(const std::optional<QByteArray> &value);
    static std::optional<QString> toText(const QVariant &value);
    static std::optional<QByteArray> toObject(const QVariant &value);
    static bool toBoolean(const QVariant &value);
};
