#pragma once

#include <QString>

namespace platform {

// What a recogniser heard in a whole recording: only final results are handed on.
struct SpeechRecognitionResult {
    // The words, lowercase, separated by single spaces; empty when nothing was recognised.
    QString bestTranscription;
    bool isFinal = true;

    bool operator==(const SpeechRecognitionResult &) const = default;
};

} // namespace platform
