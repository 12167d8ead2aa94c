#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QAbstractButton>

#include <functional>

namespace quillbox {

// One 28-pt row of a library dropdown: its contents, drawn by the owner 10 pt in from each side,
// over the hover highlight that the owning dropdown switches on. The whole row takes clicks.
class Mac_LibraryDropdownRow : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryDropdownRow)

public:
    using PaintContents = std::function<void(QPainter &painter, const QRectF &contents, ColorScheme scheme)>;

    Mac_LibraryDropdownRow(QString key, const QString &accessibleName, PaintContents paintContents,
                           QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_isHighlighted; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void pointerEntered(const QString &key);
    void pointerLeft(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_focusFromKeyboard = false;
    QString m_key;
    PaintContents m_paintContents;
    bool m_isHighlighted = false;
};

} // namespace quillbox
