#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Builds a URL byte by byte in its encoded form, so what the server receives is exactly
// what was built: each path segment and query name/value is percent-encoded (everything
// but unreserved characters, so "R&D/x" stays one segment and a typed "+" stays a "+"),
// while the base URL and raw tails taken from a site are kept as they are encoded already.
class UrlBuilder {
public:
    // base may hold escapes already ("https://h/a%20b"); they are kept, never encoded again.
    explicit UrlBuilder(const QUrl &base);
    // Text of a URL, read tolerantly: escapes kept, a space or a stray '%' encoded.
    explicit UrlBuilder(const QString &base);

    // One path segment, encoded whole; an empty segment gives a trailing '/'. A segment
    // "." or ".." makes build() return an invalid URL: it cannot be sent as data.
    UrlBuilder &segment(const QString &segment);
    UrlBuilder &segment(qint64 number) { return segment(QString::number(number)); }
    UrlBuilder &segments(const QStringList &segments);

    // A path already encoded (one a site returned, e.g. "/portal/item%201"), appended without
    // re-encoding its escapes. A "?query" or "#fragment" in it is kept as such.
    UrlBuilder &encodedPath(const QString &tail);

    UrlBuilder &query(const QString &name, const QString &value);
    UrlBuilder &query(const QString &name, qint64 value) { return query(name, QString::number(value)); }
    UrlBuilder &query(const QList<QPair<QString, QString>> &items);

    QByteArray toEncoded() const;
    // Parsed in strict mode: invalid (isValid() false) rather than silently repaired.
    QUrl build() const;

private:
    void appendPath(const QByteArray &encoded);
    void appendQuery(const QByteArray &encoded);

    QByteArray origin_;    // scheme://authority
    QByteArray path_;
    QByteArray query_;
    QByteArray fragment_;
    bool hasQuery_ = false;
    bool hasFragment_ = false;
    bool dotSegment_ = false;
};

} // namespace platform
