#pragma once

#include "attachments/SFButton.h"
#include "attachments/SFButtonError.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Window.h"
#include "ui/SFWaveformView.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPoint>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

// The speech button in a phone-wide host with the waveform and the activity indicator the
// host lends it, listening in US English; the errors it reports are written down. Each test
// keeps the transcripts as it needs them, so the result handler is the test's.
class SFButtonHost {
protected:
    // Built but not shown, so a test can dress the host before it is laid out.
    void buildButtonHost()
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        waveform = new SFWaveformView;
        indicator = new platform::ActivityIndicator;
        indicator->setCentred(false);
        button = new SFButton;
        button->setMinimumSize(120, 60);
        button->setWaveformView(waveform);
        button->setActivityIndicatorView(indicator);
        button->locale = QLocale(QStringLiteral("en_US"));
        button->errorHandler = [this](const std::optional<SFButtonError> &error) {
            if (error)
                errors.append(*error);
        };
        layout->addWidget(waveform);
        layout->addWidget(indicator);
        layout->addWidget(button);
    }

    void showButtonHost()
    {
        host->resize(platform::Window::defaultWidth, 300);
        host->show();
        QCoreApplication::processEvents();
    }

    QPoint inside() const { return button->rect().center(); }
    QPoint outside() const { return QPoint(button->width() + 40, button->height() / 2); }

    std::unique_ptr<QWidget> host;
    SFWaveformView *waveform = nullptr;
    platform::ActivityIndicator *indicator = nullptr;
    SFButton *button = nullptr;
    QList<SFButtonError> errors;
};
