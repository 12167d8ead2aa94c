#pragma once

#include <QFont>
#include <QLabel>

namespace quillbox {

// The result card's translation: plain, wrapped, selectable text. A selectable label lays its whole
// text out twice for every height it is asked for (at the width asked, then back at its own); a
// layout pass asks several times, and a long answer is asked again at every relayout of the popup.
// This one answers from the heights it has already measured for the same text and width, laid out
// the same way.
class TranslationLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(TranslationLabel)

public:
    explicit TranslationLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // What a height depends on besides the width.
    struct Layout {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        int margin = 0;
        int indent = 0;

        bool operator==(const Layout &other) const = default;
    };
    struct Measured {
        int width = -1;
        int height = 0;
    };

    Layout currentLayout() const;
    void forgetHeights() const;

    // The layout the heights belong to; any other empties them.
    mutable Layout m_measuredLayout;
    // The last few widths asked, newest first: a pass asks for one or two.
    mutable Measured m_measured[3];
};

} // namespace quillbox
