#pragma once

#include "Quillbox/design/Mac_DropdownPanel.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QAbstractButton;

namespace quillbox {

// The tone picker under the input card's tone pill: one row per tone, each with its icon and a
// checkmark on the current one. A pick stores the tone and asks the host to close (dismissed); it never
// translates, the next translation reads the stored tone. Once shown the keyboard is on the chosen
// tone's row.
class Mac_ToneDropdown : public Mac_DropdownPanel
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_ToneDropdown)

public:
    static constexpr qreal panelWidth = 160;

    // The current tone, read when the rows are built and written on a pick.
    struct Selection {
        std::function<QString()> get;
        std::function<void(const QString &)> set;
    };
    struct Options {
        // In display order; each is both the stored value and the key of its label.
        QStringList options;
        // The symbol before each tone; "text.bubble" for a tone without one.
        QHash<QString, QString> icons;
    };

    Mac_ToneDropdown(Selection selected, QRectF triggerFrame, const Options &options, QWidget *parent);
    ~Mac_ToneDropdown() override;

    // "Friendly" and "Official" with their icons.
    static Options toneOptions();
    // The symbol a tone's row shows.
    static QString iconName(const Options &options, const QString &tone);

    // The rows, in display order.
    QList<QAbstractButton *> rows() const;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace quillbox
