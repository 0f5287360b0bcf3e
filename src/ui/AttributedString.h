#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

// A text with the look it is drawn in: the attributes are a character format whose font
// and foreground are the ones that matter to the labels that show it. Attributes that are
// not set leave the label's own font and colour in place.
class AttributedString {
public:
    AttributedString() = default;
    AttributedString(QString text, QTextCharFormat attributes = {})
        : text_(std::move(text)), attributes_(std::move(attributes))
    {
    }

    static QTextCharFormat attributes(const QFont &font, const QColor &color)
    {
        QTextCharFormat f;
        f.setFont(font);
        f.setForeground(color);
        return f;
    }

    const QString &text() const { return text_; }
    const QTextCharFormat &attributes() const { return attributes_; }
    bool hasFont() const { return attributes_.hasProperty(QTextFormat::FontFamilies) || attributes_.hasProperty(QTextFormat::FontPixelSize) || attributes_.hasProperty(QTextFormat::FontPointSize); }
    QFont font(const QFont &fallback) const { return hasFont() ? attributes_.font() : fallback; }
    bool hasColor() const { return attributes_.hasProperty(QTextFormat::ForegroundBrush); }
    QColor color(const QColor &fallback) const { return hasColor() ? attributes_.foreground().color() : fallback; }

    friend bool operator==(const AttributedString &a, const AttributedString &b)
    {
        return a.text_ == b.text_ && a.attributes_ == b.attributes_;
    }

private:
    QString text_;
    QTextCharFormat attributes_;
};
