#pragma once

#include "Quillbox/design/AdaptiveColor.h"

#include <QWidget>

namespace quillbox {

// A settings row's title with its optional subtitle beneath it, both wrapping at word boundaries to
// the width they are given: the row's layout asks it for its height at that width.
class SettingsRowText : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsRowText)

public:
    SettingsRowText(const AdaptiveColor &titleColor, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    QString title() const { return m_title; }
    // Empty when there is no second line.
    QString subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF titleBounds(qreal width) const;
    QRectF subtitleBounds(qreal width) const;

    const AdaptiveColor &m_titleColor;
    QString m_title;
    QString m_subtitle;
};

} // namespace quillbox
