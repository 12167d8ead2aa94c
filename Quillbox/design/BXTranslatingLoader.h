#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillbox {

class ActivitySpinner;

// The placeholder where a result will appear: spinner and label, an optional Cancel button and pulsing skeleton
// bars on one or two cards. The translator: (tr("Translating..."), {}, true, true, false); the Improve panel:
// (tr("Improving..."), Palette::improveTint(), false, true, true), whose Cancel button emits cancelRequested.
class BXTranslatingLoader : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(BXTranslatingLoader)

public:
    BXTranslatingLoader(const QString &label, std::optional<QColor> tint, bool showSecondaryCard, bool isInline,
                        bool cancellable, QWidget *parent = nullptr);

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor tintColor() const;
    void applyColors();

    std::optional<QColor> m_tint;
    bool m_isInline;
    ActivitySpinner *m_spinner;
    QLabel *m_label;
    QWidget *m_mainCard;
    QWidget *m_secondaryCard = nullptr;
};

} // namespace quillbox
