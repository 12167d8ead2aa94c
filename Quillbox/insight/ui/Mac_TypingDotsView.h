#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quillbox {

// Three dots that pulse one after another while an answer is on its way. The animation runs only
// while the view is shown.
class Mac_TypingDotsView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_TypingDotsView)

public:
    explicit Mac_TypingDotsView(QWidget *parent = nullptr);

    bool isAnimating() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
};

} // namespace quillbox
