#pragma once

#include <QtGlobal>

#include <cmath>

namespace platform {

// The average power of 16-bit samples in decibels of full scale: 0 for a full-scale square
// wave, -160 for silence (the floor meters use).
inline float averagePowerOf(const qint16 *samples, qsizetype count)
{
    if (count <= 0)
        return -160.0f;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double s = samples[i] / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(count));
    return rms <= 1e-8 ? -160.0f : float(std::max(-160.0, 20.0 * std::log10(rms)));
}

} // namespace platform
