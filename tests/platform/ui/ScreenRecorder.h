#pragma once

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "platform/ui/Animations.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// A screen that writes every moment of its life into a shared log as "<name>.<moment>",
// and shows its name in a label.
class RecordingScreen : public platform::ViewController {
public:
    RecordingScreen(const QString &name, QStringList *log) : name_(name), log_(log)
    {
        setObjectName(name);
        setTitle(name);
    }
    QString name() const { return name_; }

protected:
    QWidget *loadView() override
    {
        auto *v = new QWidget;
        auto *l = new QVBoxLayout(v);
        auto *label = new QLabel(name_, v);
        label->setObjectName(QStringLiteral("screenLabel"));
        l->addWidget(label);
        v->setAutoFillBackground(true);
        return v;
    }
    void viewDidLoad() override { note(u"didLoad"); }
    void viewWillAppear(bool) override { note(u"willAppear"); }
    void viewDidAppear(bool) override { note(u"didAppear"); }
    void viewWillDisappear(bool) override { note(u"willDisappear"); }
    void viewDidDisappear(bool) override { note(u"didDisappear"); }

private:
    void note(QStringView moment)
    {
        if (log_)
            log_->append(name_ + u'.' + moment.toString());
    }
    QString name_;
    QStringList *log_;
};

// A shown window at phone size with animations off, for one test.
class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Animations::setEnabled(false);
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        window = std::make_unique<platform::Window>();
    }
    void TearDown() override
    {
        window.reset();
        platform::Device::setIdiomOverride(std::nullopt);
    }
    RecordingScreen *screen(const QString &name) { return new RecordingScreen(name, &log); }
    // The log since the last call.
    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
    std::unique_ptr<platform::Window> window;
};
