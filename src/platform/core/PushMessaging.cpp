#include "platform/core/PushMessaging.h"

#include <QFile>
#include <QRandomGenerator>

#include <cctype>

#include "platform/core/AppPaths.h"
#include "platform/core/MessagingLog.h"

namespace platform {

namespace {
bool plausibleToken(const QByteArray &text)
{
    if (text.size() < 32 || text.size() > 512)
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}
} // namespace

PushMessaging::PushMessaging(const AppPaths &paths, QObject *parent)
    : QObject(parent), folder_(paths.privateDataDir() + QStringLiteral("/push"))
{
}

QString PushMessaging::tokenFilePath() const { return folder_ + QStringLiteral("/registration-token"); }

void PushMessaging::configure()
{
    if (configured_)
        return;
    configured_ = true;
    prepareToken();
    if (!tokenKept_) {
        tokenKept_ = true;
        if (!AppPaths::ensurePrivateDir(folder_) || !AppPaths::writePrivateFile(tokenFilePath(), token_.toLatin1()))
            qCWarning(lcPlatformMessaging) << "the push registration token could not be kept; it changes at the next start";
    }
    QMetaObject::invokeMethod(this, [this] { emit didReceiveRegistrationToken(token_); }, Qt::QueuedConnection);
}

void PushMessaging::prepareToken()
{
    if (!token_.isEmpty())
        return;
    QFile file(tokenFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray stored = file.readAll().trimmed();
        if (plausibleToken(stored)) {
            token_ = QString::fromLatin1(stored);
            tokenKept_ = true;
            return;
        }
    }
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    token_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void PushMessaging::appDidReceiveMessage(const Json &payload)
{
    ++received_;
    lastMessageId_ = payload[messageIdKey].asText();
}

} // namespace platform
