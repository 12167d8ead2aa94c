/*
 * Runs the check for a newer version and shows its progress and outcome in one dialog.
 * checkForUpdates() opens or reuses the dialog and starts check(), a coroutine that waits for the
 * updater and then passes the result to showResult() and to the listeners of checkFinished. The
 * dialog deletes itself when closed while the check goes on, so m_dialog is tested before a result
 * is shown. An available update is only announced, with its notes and perhaps a button for its
 * page.
 */
#include "Quillbox/settings/Mac_UpdaterController.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/workspace/URLOpener.h"
#include "Quillbox/settings/SettingsAlert.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextDocumentFragment>
#include <QWidget>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "QuillboxMac.Updater")

// Release notes come as HTML or text; the dialog shows their text only.
QString plainNotes(const QString &notes)
{
    // Notes without a "<" are returned as they are, since reading plain text as HTML would
    // collapse its line breaks.
    if (!notes.contains(QLatin1Char('<')))
        return notes;
    return QTextDocumentFragment::fromHtml(notes).toPlainText().trimmed();
}

} // namespace

Mac_UpdaterController &Mac_UpdaterController::shared()
{
    // The application object has to exist at the first call, because it becomes the parent that
    // deletes the controller. The reference holds only as long as that object lives.
    static auto *const controller
        = new Mac_UpdaterController({.feed = QUrl(InfoDictionary::main().updateFeed(), QUrl::StrictMode),
                                     .currentVersion = InfoDictionary::main().shortVersionString()},
                                    QCoreApplication::instance());
    return *controller;
}

Mac_UpdaterController::Mac_UpdaterController(SoftwareUpdater::Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_controller(std::move(configuration))
{
    // The configuration is read back from m_controller because the parameter has been moved from.
    // An unacceptable feed is only logged here, and the controller is still built.
    if (!SoftwareUpdater::isAcceptableFeed(m_controller.configuration().feed))
        qCWarning(lcUpdater) << "The update feed setting is not an https address; update checks will fail";
    else
        qCDebug(lcUpdater) << "Updater started for version" << m_controller.configuration().currentVersion;
}

Mac_UpdaterController::~Mac_UpdaterController()
{
    // The dialog's parent is the caller's window or none, not this object, so it has to be deleted
    // here. After it was closed the pointer is null, and deleting that does nothing.
    delete m_dialog.data();
}

const SoftwareUpdater &Mac_UpdaterController::controller() const
{
    return m_controller;
}

SettingsAlert *Mac_UpdaterController::dialog() const
{
    return m_dialog.data();
}

bool Mac_UpdaterController::isChecking() const
{
    return m_isChecking;
}

void Mac_UpdaterController::checkForUpdates(QWidget *parent)
{
    const bool isNewDialog = !m_dialog;
    if (isNewDialog) {
        m_dialog = new SettingsAlert(parent ? parent->window() : nullptr);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A new dialog needs the progress text even if a check is already running, and an idle one
    // still shows the last outcome, so both are filled afresh. A dialog open during a check
    // already has this text and is left alone.
    if (isNewDialog || !m_isChecking) {
        m_dialog->removeButtons();
        m_dialog->setTitle(tr("Checking for Updates…"));
        m_dialog->setMessage(tr("Looking for a newer version of Quillbox."));
        m_dialog->setDetails(QString());
        m_dialog->addButton(tr("Cancel"), SettingsAlert::Role::cancel);
    }
    // One check at a time: a dialog opened during it shows its outcome.
    if (!m_isChecking)
        check();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

QCoro::Task<> Mac_UpdaterController::check()
{
    // The controller can be destroyed while the coroutine is suspended. This guard lives in the
    // coroutine's own frame, so it can still be asked afterwards, before any member is touched.
    QPointer<Mac_UpdaterController> self(this);
    // A QCoro task starts running at the call, so the flag is set by the time check() first
    // returns to checkForUpdates(), and a second call finds it.
    m_isChecking = true;
    const SoftwareUpdater::Result result = co_await m_controller.checkForUpdates();
    if (!self)
        co_return;
    // Cleared before the result goes out, so that a slot on checkFinished can start another check.
    m_isChecking = false;
    showResult(result);
    Q_EMIT checkFinished(result);
}

void Mac_UpdaterController::showResult(const SoftwareUpdater::Result &result)
{
    // A dialog closed while the feed was read shows nothing more.
    if (!m_dialog)
        return;
    // Removes the buttons of the previous state, such as Cancel from the progress text, before the
    // outcome adds its own.
    m_dialog->removeButtons();
    m_dialog->setDetails(QString());
    switch (result.kind) {
    case SoftwareUpdater::Result::Kind::UpToDate:
        m_dialog->setTitle(tr("You’re up to date!"));
        m_dialog->setMessage(tr("Quillbox %1 is currently the newest version available.").arg(result.currentVersion));
        m_dialog->addButton(tr("OK"), SettingsAlert::Role::primary);
        break;
    case SoftwareUpdater::Result::Kind::UpdateAvailable: {
        // A result of this kind has to carry an update, as it is dereferenced without a test.
        const AppcastFeed::Item &update = *result.update;
        m_dialog->setTitle(tr("A new version of Quillbox is available!"));
        m_dialog->setMessage(tr("Quillbox %1 is now available — you have %2. Install it with your "
                                "distribution’s package manager.")
                                 .arg(update.version, result.currentVersion));
        m_dialog->setDetails(plainNotes(update.notes));
        m_dialog->addButton(tr("Later"), SettingsAlert::Role::cancel);
        if (!update.page.isEmpty()) {
            // The signal names the button that was clicked, so the slot compares it with its own.
            // The page is captured by copy, because the result is gone once check() has ended,
            // while the click may come much later.
            QAbstractButton *open = m_dialog->addButton(tr("Open Release Page"), SettingsAlert::Role::primary);
            // Gone with the button when the dialog shows another outcome.
            connect(m_dialog, &SettingsAlert::buttonClicked, open,
                    [open, page = update.page](QAbstractButton *clicked) {
                        if (clicked == open)
                            URLOpener::shared().openURL(page);
                    });
        }
        break;
    }
    case SoftwareUpdater::Result::Kind::Failed:
        m_dialog->setTitle(tr("Update Error!"));
        m_dialog->setMessage(tr("An error occurred while checking for updates. %1").arg(result.error));
        m_dialog->addButton(tr("OK"), SettingsAlert::Role::primary);
        break;
    }
    // The outcomes differ in text, details and buttons, so the dialog is fitted to its new content
    // last.
    m_dialog->adjustSize();
}

} // namespace quillbox
