/*
 * Keeps preferences in an INI file through QSettings. Setters go through put(), which ignores
 * unchanged values; a real change or removal ends in changed(), which calls sync() at once or,
 * while a hold is open, leaves that to the last releaseWrites(). Numbers, flags and dates are
 * stored as text, and the getters parse them back, giving a fallback or nothing when the text does
 * not fit.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/AppPaths.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace platform {

UserDefaults::UserDefaults(const QString &filePath)
    : path_(filePath), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    // Opening writes nothing, so a start reads its preferences before its first frame at no
    // cost; sync() makes the file, owner-only, with the first value.
}

// Syncs even while a hold is open, so held changes are not lost.
UserDefaults::~UserDefaults() { sync(); }

bool UserDefaults::put(const QString &key, const QVariant &value)
{
    // A value stored again as it stands is no change: the file is not written for it.
    if (settings_->contains(key) && settings_->value(key) == value)
        return false;
    settings_->setValue(key, value);
    changed();
    return true;
}

void UserDefaults::changed()
{
    // However many changes come during a hold, they end in a single sync().
    if (holds_ > 0) {
        pending_ = true;
        return;
    }
    sync();
}

// Holds nest: after two calls, the first release only counts down and the second one writes.
void UserDefaults::holdWrites() { ++holds_; }

void UserDefaults::releaseWrites()
{
    // A release without a hold is ignored, so the count cannot drop below zero.
    if (holds_ == 0 || --holds_ > 0)
        return;
    if (std::exchange(pending_, false))
        sync();
}

bool UserDefaults::contains(const QString &key) const { return settings_->contains(key); }
QStringList UserDefaults::keys() const { return settings_->allKeys(); }

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant v = settings_->value(key);
    // Lists and maps have no single text form, so they count as no string at all.
    if (!v.isValid() || v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QVariantMap)
        return std::nullopt;
    return v.toString();
}

QString UserDefaults::stringValue(const QString &key, const QString &fallback) const
{
    return string(key).value_or(fallback);
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = settings_->value(key);
    if (!v.isValid())
        return fallback;
    // Compared as text without regard to case, so "TRUE" and "1" are both true; a word such as
    // "yes" gives the fallback.
    const QString text = v.toString().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

qint64 UserDefaults::intValue(const QString &key, qint64 fallback) const
{
    bool ok = false;
    // The whole text must be a number: "12" gives 12, while "12abc" and a missing key give the
    // fallback.
    const qint64 v = settings_->value(key).toString().toLongLong(&ok);
    return ok ? v : fallback;
}

std::optional<QDateTime> UserDefaults::date(const QString &key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    QDateTime d = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QList<QVariantMap> UserDefaults::mapList(const QString &key) const
{
    QList<QVariantMap> out;
    const QVariantList list = settings_->value(key).toList();
    // Entries that are not maps are skipped, so the result may be shorter than the stored list.
    for (const QVariant &item : list)
        if (item.typeId() == QMetaType::QVariantMap)
            out << item.toMap();
    return out;
}

QStringList UserDefaults::stringList(const QString &key) const { return settings_->value(key).toStringList(); }

QVariantList UserDefaults::variantList(const QString &key) const
{
    const QVariant v = settings_->value(key);
    // The type has to match exactly; nothing is converted, and any other value gives an empty
    // list.
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

void UserDefaults::setString(const QString &key, const QString &value) { put(key, value); }
void UserDefaults::setBool(const QString &key, bool value)
{
    // An INI file gives plain values back as strings, so storing text keeps the comparison in
    // put() the same before and after a reload.
    put(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void UserDefaults::setInt(const QString &key, qint64 value) { put(key, QString::number(value)); }
void UserDefaults::setDate(const QString &key, const QDateTime &value) { put(key, value.toString(Qt::ISODateWithMs)); }
void UserDefaults::setMapList(const QString &key, const QList<QVariantMap> &value)
{
    QVariantList list;
    for (const QVariantMap &m : value)
        list << m;
    put(key, list);
}
void UserDefaults::setStringList(const QString &key, const QStringList &value) { put(key, value); }
void UserDefaults::setVariantList(const QString &key, const QVariantList &value) { put(key, value); }

namespace {
// QSettings removes every key under a removed one ("portal" takes "portal/7/name" with
// it): put back those that were not meant to go.
void removeOnly(QSettings &settings, const QStringList &doomed)
{
    // Copied before the first removal, since afterwards the nested values are gone. Removing
    // "portal" also drops "portal/7/name", which is then written back from here.
    QList<std::pair<QString, QVariant>> survivors;
    const QStringList all = settings.allKeys();
    for (const QString &key : all)
        if (!doomed.contains(key))
            survivors.append({key, settings.value(key)});
    for (const QString &key : doomed)
        settings.remove(key);
    // Only survivors that really vanished are set again; the others were not touched.
    for (const auto &[key, value] : survivors)
        if (!settings.contains(key))
            settings.setValue(key, value);
}
} // namespace

void UserDefaults::remove(const QString &key)
{
    // A bare group name is not a key: with only "portal/7/name" stored, removing "portal" does
    // nothing.
    if (!settings_->contains(key))
        return;
    removeOnly(*settings_, {key});
    changed();
}

void UserDefaults::removeAllExcept(const QStringList &keep)
{
    QStringList doomed = settings_->allKeys();
    // Whole keys are compared, so keeping "portal" does not keep "portal/7/name".
    doomed.removeIf([&](const QString &key) { return keep.contains(key); });
    if (doomed.isEmpty())
        return;
    removeOnly(*settings_, doomed);
    changed();
}

bool UserDefaults::createEmpty() const
{
    if (!AppPaths::ensurePrivateDir(QFileInfo(path_).absolutePath()))
        return false;
    QFile file(path_);
    // NewOnly fails when the file exists, so this cannot empty a file that holds values. The
    // permissions apply from creation, leaving no moment with wider ones.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void UserDefaults::sync()
{
    // Everything held back goes out with this sync, so a later release has nothing left to write.
    pending_ = false;
    // Removed behind our back: made owner-only again before QSettings writes (it keeps the mode).
    if (!QFile::exists(path_) && !settings_->allKeys().isEmpty())
        createEmpty();
    settings_->sync();
    // Comes after the write, so that a file QSettings has just made is covered too.
    AppPaths::restrictFile(path_);
}

} // namespace platform
