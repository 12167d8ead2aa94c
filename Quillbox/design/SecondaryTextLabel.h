#pragma once

#include <QLabel>

namespace quillbox {

// A centred line of text in the system font at a size, in the secondary colour of the current
// scheme, such as a list's message that it has nothing to show.
class SecondaryTextLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(SecondaryTextLabel)

public:
    SecondaryTextLabel(const QString &text, qreal pointSize, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();
};

} // namespace quillbox
