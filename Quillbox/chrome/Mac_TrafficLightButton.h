#pragma once

#include "Quillbox/chrome/Mac_LibraryTrafficLightRole.h"

#include <QAbstractButton>

namespace quillbox {

// One of the title bar's round buttons: its colour always, its glyph only while the bar says it is hovered.
class Mac_TrafficLightButton : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_TrafficLightButton)

public:
    static constexpr int side = 14;

    explicit Mac_TrafficLightButton(Mac_LibraryTrafficLightRole role, QWidget *parent = nullptr);

    Mac_LibraryTrafficLightRole role() const { return m_role; }
    void setGlyphShown(bool shown);
    bool isGlyphShown() const { return m_glyphShown; }

    static QColor fill(Mac_LibraryTrafficLightRole role);
    static QString glyph(Mac_LibraryTrafficLightRole role);

    QSize sizeHint() const override;

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Mac_LibraryTrafficLightRole m_role;
    bool m_glyphShown = false;
};

} // namespace quillbox
