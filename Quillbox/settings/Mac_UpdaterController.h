#pragma once

#include "Quillbox/platform/update/SoftwareUpdater.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quillbox {

class SettingsAlert;

// The program's one software updater, started when made. "Check for Updates…" reads the feed and
// shows the outcome in the program's own dialog: up to date, a newer version with its notes and a
// button that opens its page, or the failure. It never downloads or runs a release.
class Mac_UpdaterController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_UpdaterController)

public:
    // Over the "updateFeed" deployment setting and the program's version; made on first use and
    // kept for the whole process.
    static Mac_UpdaterController &shared();

    explicit Mac_UpdaterController(SoftwareUpdater::Configuration configuration, QObject *parent = nullptr);
    ~Mac_UpdaterController() override;

    const SoftwareUpdater &controller() const;

    // Shows the dialog over the parent's window, or brings an open one forward, and checks.
    void checkForUpdates(QWidget *parent = nullptr);
    // The open dialog; nullptr when none is.
    SettingsAlert *dialog() const;
    bool isChecking() const;

Q_SIGNALS:
    void checkFinished(const quillbox::SoftwareUpdater::Result &result);

private:
    QCoro::Task<> check();
    void showResult(const SoftwareUpdater::Result &result);

    SoftwareUpdater m_controller;
    QPointer<SettingsAlert> m_dialog;
    bool m_isChecking = false;
};

} // namespace quillbox
