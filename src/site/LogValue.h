#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <concepts>

// One value handed to the log file, already turned into its text: a text unchanged, a
// number in decimal, anything else by a description of its own. Structured values are
// cleaned of secrets (LogRedactor) while their structure is still known.
class LogValue {
public:
    LogValue() = default;
    LogValue(const QString &text);
    LogValue(QStringView text);
    LogValue(const char *utf8);
    LogValue(const char16_t *text);
    LogValue(const QByteArray &utf8);
    LogValue(bool value);
    template <typename T>
        requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
    LogValue(T value) : text_(QString::number(value))
    {
    }
    LogValue(double value);
    LogValue(const QUrl &url);
    LogValue(const QStringList &list);
    LogValue(const QVariant &value);
    LogValue(const QVariantMap &map);
    LogValue(const QVariantList &list);
    LogValue(const platform::Json &json);
    LogValue(const platform::HttpHeaders &headers);
    LogValue(const platform::HttpRequest &request);
    LogValue(const platform::HttpResponse &response);
    LogValue(const platform::HttpFailure &failure);

    QString text() const { return text_; }
    // Texts are quoted where a value is shown in its optional form.
    bool isText() const { return isText_; }
    // "Optional(" + description + ")", a text with its double quotation marks.
    QString optionalForm() const;

    // Bodies in the log are cut to this many bytes, cleaned of secrets.
    static constexpr qsizetype maxBodyBytes = 4096;
    static QString bodyExcerpt(const QByteArray &body);

private:
    QString text_;
    bool isText_ = false;
};
