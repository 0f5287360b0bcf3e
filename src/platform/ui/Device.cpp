/*
 * Settles on phone or tablet by trying its sources in a fixed order, the first usable one winning:
 * the override, the parsed setting, then the key window's width. Only the override is kept between
 * calls, so two calls can answer differently after a resize.
 */
#include "platform/ui/Device.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
std::optional<Device::Idiom> &deviceOverride()
{
    static std::optional<Device::Idiom> value;
    return value;
}
} // namespace

std::optional<Device::Idiom> Device::parseIdiom(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("phone"))
        return Idiom::Phone;
    if (t == QStringLiteral("tablet") || t == QStringLiteral("pad"))
        return Idiom::Tablet;
    return std::nullopt;
}

void Device::setIdiomOverride(std::optional<Idiom> idiom) { deviceOverride() = idiom; }

Device::Idiom Device::idiom()
{
    if (deviceOverride())
        return *deviceOverride();
    const QString name = QStringLiteral("idiom");
    QString setting;
    if (auto *settings = Services::current().settings)
        setting = settings->value(name);
    else
        setting = qEnvironmentVariable(AppSettings::environmentName(name).toLatin1().constData());
    // Unset or unknown text parses to nullopt and falls through to the width: a 699 wide window is
    // a phone, a 700 wide one a tablet.
    if (auto parsed = parseIdiom(setting))
        return *parsed;
    if (Window *window = Window::keyWindow())
        return isCompactWidth(window->width()) ? Idiom::Phone : Idiom::Tablet;
    return Idiom::Phone;
}

} // namespace platform
