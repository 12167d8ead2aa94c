#pragma once

#include <QWidget>

namespace quillbox {

// The caption above a group of settings rows: the title in upper case, small, tracked and
// secondary, with an optional accessory right after it.
class Mac_SettingsSectionLabel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsSectionLabel)

public:
    // The title is shown as given (callers localise it) in upper case.
    explicit Mac_SettingsSectionLabel(QString title, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString title() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont captionFont() const;

    QString m_title;
    QWidget *m_trailing;
};

} // namespace quillbox
