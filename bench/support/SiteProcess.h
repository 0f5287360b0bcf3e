#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The fake site started as a program of its own on a free loopback port, so what it copies
// of a request is not counted in the benchmark's process; stopped with this object.
class SiteProcess {
public:
    // arguments go after the port's, for example the site's answer delay.
    explicit SiteProcess(const QString &program, const QStringList &arguments = {});
    ~SiteProcess();
    SiteProcess(const SiteProcess &) = delete;
    SiteProcess &operator=(const SiteProcess &) = delete;

    // Empty when the site did not start or name its port.
    const QString &address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};
