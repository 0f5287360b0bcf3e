#pragma once

#include <QProcess>
#include <QString>

// The fake site started as a program of its own on a free loopback port, so what it copies
// of a request is not counted in the benchmark's process; stopped with this object.
class SiteProcess {
public:
    explicit SiteProcess(const QString &program);
    ~SiteProcess();
    SiteProcess(const SiteProcess &) = delete;
    SiteProcess &operator=(const SiteProcess &) = delete;

    // Empty when the site did not start or name its port.
    const QString &address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};
