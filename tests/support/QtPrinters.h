#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show Qt strings as text in failure messages instead of raw bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
