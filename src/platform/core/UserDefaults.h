#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

// Small typed preferences of the app, kept in one owner-only file of the private folder.
// Only a change writes the file: a value set again as it stands, or the removal of a
// missing key, leaves the disk alone.
class UserDefaults {
public:
    explicit UserDefaults(const QString &filePath);
    ~UserDefaults();

    bool contains(const QString &key) const;
    QStringList keys() const;

    std::optional<QString> string(const QString &key) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 intValue(const QString &key, qint64 fallback = 0) const;
    std::optional<QDateTime> date(const QString &key) const;
    QList<QVariantMap> mapList(const QString &key) const;
    QStringList stringList(const QString &key) const;
    // The stored list as it stands, elements of any kind (empty when absent or no list), for
    // readers that must judge every element themselves.
    QVariantList variantList(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDate(const QString &key, const QDateTime &value);
    void setMapList(const QString &key, const QList<QVariantMap> &value);
    void setStringList(const QString &key, const QStringList &value);
    void setVariantList(const QString &key, const QVariantList &value);

    void remove(const QString &key);
    void removeAllExcept(const QStringList &keep);
    void clear() { removeAllExcept({}); }

    // Writes pending changes to disk (also done by every setter) and keeps the file 0600.
    void sync();

    // While a hold lasts, setters change the values at once but leave the disk alone; the
    // last release writes what changed meanwhile in one go. Holds nest.
    void holdWrites();
    void releaseWrites();
    bool writesHeld() const { return holds_ > 0; }
    QString filePath() const { return path_; }

private:
    // Stores value unless the key holds it already; true when it was written.
    bool put(const QString &key, const QVariant &value);
    bool createEmpty() const;
    // A change made: written now, or when the last hold ends.
    void changed();

    QString path_;
    std::unique_ptr<QSettings> settings_;
    int holds_ = 0;
    bool pending_ = false;
};

} // namespace platform
