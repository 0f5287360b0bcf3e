/*
 * A section and row pair that can be compared, hashed, printed for debugging and carried in a
 * QVariant.
 */
#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>

#include <compare>

namespace platform {

// A row of a sectioned list.
struct IndexPath {
    int section = 0;
    int row = 0;

    // Compares fields in declaration order, so section decides first: (0, 9) comes before (1, 0).
    friend auto operator<=>(const IndexPath &, const IndexPath &) = default;
    friend bool operator==(const IndexPath &, const IndexPath &) = default;
};

inline size_t qHash(const IndexPath &p, size_t seed = 0) noexcept { return qHashMulti(seed, p.section, p.row); }

inline QDebug operator<<(QDebug d, const IndexPath &p)
{
    QDebugStateSaver s(d);
    d.nospace() << "IndexPath(" << p.section << ", " << p.row << ')';
    return d;
}

} // namespace platform

Q_DECLARE_METATYPE(platform::IndexPath)
