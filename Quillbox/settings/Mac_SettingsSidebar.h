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
//
// The keyboard reaches it as one stop of the Tab order, a tab list: Up and Down move the keyboard
// through the rows that are not greyed out and show each row's page as it arrives, Return and
// Space choose the row the keyboard is on, and that row wears a ring while the column has the
// keyboard. Screen readers find the column as a page tab list of the rows
// (Mac_SettingsSidebarAccessible), the row the keyboard is on focused.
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
    // Every row, top to bottom: the sections with the writing assistant's sub-pages after it.
    static QList<Item> allItems();
    static QString title(const Item &item);
    // The row whose page shows.
    bool isCurrent(const Item &item) const;
    bool isDisabled(const Item &item) const;
    // The row the keyboard is on; the current one until an arrow moves it.
    Item keyboardItem() const;
    // What a click on the row does.
    void choose(const Item &item);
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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::optional<Item> itemAt(const QPoint &point) const;
    void setHovered(std::optional<Item> item);
    void change(Mac_SettingsSection selection, Mac_AssistantSection writingSub);
    bool checkerEnabled() const;
    Item currentItem() const;
    void moveKeyboard(int step);
    // Tells a screen reader which row the keyboard is on, while the sidebar has it.
    void announceKeyboardItem();

    Options m_options;
    QPointer<Mac_CheckerSettingsStore> m_checkerSettings;
    Mac_SettingsSection m_selection = Mac_SettingsSection::general;
    Mac_AssistantSection m_writingSub = Mac_AssistantSection::general;
    std::optional<Item> m_hovered;
    std::optional<Item> m_keyboardItem;
};

} // namespace quillbox
