#pragma once

#include "Quillbox/settings/Mac_SettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <variant>

namespace quillbox {

class Mac_CheckerSettingsStore;

// The left column of the settings window: the four sections, the writing assistant's sub-pages
// indented beneath it, and the version and notice lines at the bottom. The sub-pages that need
// the checker are greyed out and inert while checking is off.
class Mac_SettingsSidebar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsSidebar)

public:
    using Item = std::variant<Mac_SettingsSection, Mac_AssistantSection>;

    struct Options {
        QString version;
        // Read for isEnabled; without one, checking counts as on.
        Mac_CheckerSettingsStore *checkerSettings = nullptr;
        int width = 180;
    };

    explicit Mac_SettingsSidebar(Options options, QWidget *parent = nullptr);

    Mac_SettingsSection selection() const;
    Mac_AssistantSection writingSub() const;
    // Shows a selection made elsewhere, without telling.
    void setSelection(Mac_SettingsSection selection, Mac_AssistantSection writingSub);

    void selectSection(Mac_SettingsSection section);
    void selectAssistantSection(Mac_AssistantSection sub);
    void checkerEnabledDidChange(bool isEnabled);

    bool isDisabled(Mac_AssistantSection sub) const;
    std::optional<Item> hovered() const;
    QRect rowRect(const Item &item) const;
    // The two footer lines.
    QStringList footerLines() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // After every change of the selection or the sub-page.
    void selectionChanged(quillbox::Mac_SettingsSection selection, quillbox::Mac_AssistantSection writingSub);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<Item> itemAt(const QPoint &point) const;
    void setHovered(std::optional<Item> item);
    void change(Mac_SettingsSection selection, Mac_AssistantSection writingSub);
    bool checkerEnabled() const;

    Options m_options;
    QPointer<Mac_CheckerSettingsStore> m_checkerSettings;
    Mac_SettingsSection m_selection = Mac_SettingsSection::general;
    Mac_AssistantSection m_writingSub = Mac_AssistantSection::general;
    std::optional<Item> m_hovered;
};

} // namespace quillbox
