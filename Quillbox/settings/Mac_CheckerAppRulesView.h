#pragma once

#include "Quillbox/checker/model/Mac_CheckerAppMode.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace quillbox {

class ApplicationIdResolver;
class CheckerApplicationChooser;
class Mac_CheckerSettingsStore;
class StyledButton;

// The "Apps" block of the writing-assistant page: check everywhere but the listed applications, or
// only in them, and the list itself. The running applications come from the window manager when
// the page appears; any installed one can be chosen from the desktop entries. Every change goes to
// the settings store at once.
class Mac_CheckerAppRulesView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerAppRulesView)

public:
    struct AppInfo {
        QString bundleID;
        QString name;

        bool operator==(const AppInfo &other) const = default;
    };

    struct Options {
        // The desktop entries, for names, icons and the chooser; the shared one unless given.
        ApplicationIdResolver *catalog = nullptr;
        // The applications with windows now; the window manager's unless given.
        std::function<QList<FrontmostApplicationMonitor::Info>()> runningApplications;
        // This program's id, never offered; found from its own process unless given.
        std::optional<QString> ownApplicationId;
    };

    Mac_CheckerAppRulesView(Mac_CheckerSettingsStore &settings, Options options, QWidget *parent = nullptr);
    ~Mac_CheckerAppRulesView() override;

    void setMode(Mac_CheckerAppMode mode);
    void removeApp(const QString &bundleID);
    // Offers the installed applications; the chosen ones are added when the dialog is accepted.
    void chooseApplication();
    // The offered running applications: one per id, this program and nameless ones left out, by name.
    void loadRunningApps();

    QList<AppInfo> runningApps() const { return m_runningApps; }
    // The name and icon a listed id is shown with.
    QString appName(const QString &bundleID) const;
    QIcon appIcon(const QString &bundleID) const;

    // What the page shows now.
    QString caption() const;
    // The empty-list text, or none while applications are listed.
    std::optional<QString> emptyText() const;
    QStringList listedIds() const { return m_listedIds; }
    // The add menu, filled as it would open now.
    QMenu *addMenu();
    StyledButton *segment(Mac_CheckerAppMode mode) const;
    StyledButton *removeButton(const QString &bundleID) const;
    // The open chooser, if any.
    CheckerApplicationChooser *chooser() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *appList();
    void showSettings();
    void buildMenu();

    Mac_CheckerSettingsStore &m_settings;
    Options m_options;
    QList<AppInfo> m_runningApps;
    QStringList m_listedIds;
    StyledButton *m_segments[2];
    StyledButton *m_addButton;
    QMenu *m_menu;
    QLabel *m_caption;
    QLabel *m_emptyText;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPointer<CheckerApplicationChooser> m_chooser;
};

} // namespace quillbox
