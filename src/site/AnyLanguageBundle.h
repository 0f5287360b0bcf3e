#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The string tables of one language folder (":/strings/<code>.lproj"). Each table is a
// JSON object "<table>.json" mapping keys to texts; "Localizable" is the default table.
// Tables are read once per process and shared by every bundle of the same folder.
class AnyLanguageBundle {
public:
    using Table = QHash<QString, QString>;

    explicit AnyLanguageBundle(QString path);

    QString path() const { return path_; }
    // False when there is no folder at the path.
    bool isValid() const;

    // The text of key in table (empty table name: "Localizable"). A key the table lacks
    // gives value, or the key itself when value is absent or empty.
    QString localizedString(const QString &key, const std::optional<QString> &value = std::nullopt,
                            const QString &table = {}) const;
    // The text of key, or nothing when the table lacks it.
    std::optional<QString> text(const QString &key, const QString &table = {}) const;
    // Every key-text pair of the table; empty when the table is missing or unreadable.
    std::shared_ptr<const Table> table(const QString &name = {}) const;

    static QString defaultTableName() { return QStringLiteral("Localizable"); }

private:
    QString path_;
};
