#pragma once

#include "Quillbox/design/AdaptiveColor.h"

#include <QWidget>

namespace quillbox {

class SettingsRowText;

// One settings row: a title with an optional subtitle beneath it, and a control or accessory at
// its right end. A row with an action is a button across its whole width: it shows the hover fill
// and emits triggered, its action, when clicked anywhere outside its own controls, or with Space or Return; a
// screen reader finds it as a push button (Mac_SettingsRowAccessible).
class Mac_SettingsRow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsRow)

public:
    enum class Tone { normal, link, destructive };

    struct Options {
        // Shown as given: callers localise the texts.
        QString title;
        QString subtitle;
        Tone tone = Tone::normal;
        // A button across the row's width, whose action runs on triggered.
        bool hasAction = false;
        // Taken over by the row.
        QWidget *trailing = nullptr;
    };

    explicit Mac_SettingsRow(Options options, QWidget *parent = nullptr);

    static const AdaptiveColor &toneColor(Tone tone);

    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    bool hasAction() const;
    // Emits triggered, as a click does, on a row with an action.
    void trigger();
    bool isHovered() const;

    // As tall as the wrapped texts need at the width the row has now.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The row's action: a click, Space or Return, or a screen reader's press.
    void triggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(bool hovered);

    Options m_options;
    // Title and subtitle, wrapping to the width left beside the trailing view.
    SettingsRowText *m_text;
    bool m_isHovered = false;
};

} // namespace quillbox
