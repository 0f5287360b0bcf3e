#pragma once

#include <QString>

#include <optional>

namespace platform {

// Which kind of device the app behaves as: screens take the phone or the tablet road by it.
// Chosen by the setting "idiom" (KELVARON_IDIOM=phone|tablet, or AppSettings), by a value a
// test sets, and otherwise by the width of the key window.
class Device {
public:
    enum class Idiom { Phone, Tablet };

    static Idiom idiom();
    static bool isPhone() { return idiom() == Idiom::Phone; }
    static bool isTablet() { return idiom() == Idiom::Tablet; }

    // A test's choice wins over the setting; nullopt goes back to the setting and the width.
    static void setIdiomOverride(std::optional<Idiom> idiom);

    // Widths below this are compact: a split view shows one column there.
    static constexpr int compactWidthLimit = 700;
    static bool isCompactWidth(int width) { return width < compactWidthLimit; }

    static std::optional<Idiom> parseIdiom(const QString &text);
};

} // namespace platform
