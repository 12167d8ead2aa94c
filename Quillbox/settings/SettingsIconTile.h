#pragma once

#include <QColor>
#include <QWidget>

namespace quillbox {

// A symbol centred on a rounded square of its tint at low opacity: the icons of the privacy notes
// and of the sign-in prompt.
class SettingsIconTile : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsIconTile)

public:
    struct Options {
        QString symbol;
        qreal pointSize = 15;
        QColor tint;
        int side = 28;
        qreal cornerRadius = 6;
        qreal fillOpacity = 0.18;
    };

    explicit SettingsIconTile(Options options, QWidget *parent = nullptr);

    QString symbol() const { return m_options.symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
};

} // namespace quillbox
