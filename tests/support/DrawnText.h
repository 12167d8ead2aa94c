#pragma once

#include "Quillbox/design/StyledButton.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace quillbox::test {

// What a picture of a widget tree shows of its texts: each visible QLabel, StyledButton and button
// drawing its own title (a menu or dropdown row) with a text below `frame` lies inside every widget above it up to the
// frame (or up to a scroll area's viewport, which may cut what scrolls past its edge; one scrolled out of sight is left
// out), the text fits its rectangle at its width, and the picture (the frame drawn at `origin`, in the picture's device
// pixels) has ink there. With `named`, one of them must say it. A widget that paints its own text tells it through
// `ownText` (empty for any other widget).
namespace drawn_text_detail {

inline QString shownText(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (Qt::mightBeRichText(label->text())) {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return label->text();
    }
    if (const auto *button = qobject_cast<const StyledButton *>(&widget))
        return button->label().spokenText();
    if (const auto *row = qobject_cast<const QAbstractButton *>(&widget))
        return row->text();
    return {};
}

inline bool fits(const QWidget &widget)
{
    // A wrapping text needs the height its lines take at its width.
    const auto *label = qobject_cast<const QLabel *>(&widget);
    if (label ? label->wordWrap() : widget.hasHeightForWidth())
        return widget.heightForWidth(widget.width()) <= widget.height() + 1;
    // A styled button may shorten its label down to its minimum; a label or a row that draws its own
    // title needs its natural size, or its text is cut.
    const QSize natural = qobject_cast<const StyledButton *>(&widget) ? widget.minimumSizeHint().expandedTo(QSize(0, 0))
                                                                      : widget.sizeHint().expandedTo(QSize(0, 0));
    return natural.width() <= widget.width() + 1 && natural.height() <= widget.height() + 1;
}

// Pixels far from the rectangle's most common colour.
inline int inkPixels(const QImage &picture, const QRect &rect)
{
    const QRect inside = rect.intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    if (counts.empty())
        return 0;
    const QRgb background
        = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first;
    int ink = 0;
    for (const auto &[color, count] : counts) {
        const int distance
            = std::max({std::abs(qRed(color) - qRed(background)), std::abs(qGreen(color) - qGreen(background)),
                        std::abs(qBlue(color) - qBlue(background))});
        if (distance > 48)
            ink += count;
    }
    return ink;
}

} // namespace drawn_text_detail

inline testing::AssertionResult textsDrawnWhole(const QWidget &frame, const QImage &picture, QPoint origin = {},
                                                const QString &named = {},
                                                const std::function<QString(const QWidget &)> &ownText = {})
{
    const qreal ratio = picture.devicePixelRatio();
    bool found = named.isEmpty();
    int checked = 0;
    for (const QWidget *widget : frame.findChildren<const QWidget *>()) {
        QString text = drawn_text_detail::shownText(*widget).trimmed();
        if (text.isEmpty() && ownText)
            text = ownText(*widget).trimmed();
        if (text.isEmpty() || !widget->isVisibleTo(&frame))
            continue;
        const std::string what = "\"" + text.toStdString() + "\"";
        // Up to a scrolled viewport, which may cut what scrolls past its edge.
        bool scrolledAway = false;
        for (const QWidget *child = widget; child != &frame; child = child->parentWidget()) {
            const QWidget *parent = child->parentWidget();
            const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            if (area && area->viewport() == parent) {
                scrolledAway = !parent->rect().intersects(QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size()));
                break;
            }
            if (!parent->rect().contains(child->geometry()))
                return testing::AssertionFailure() << what << " reaches outside " << parent->metaObject()->className();
        }
        // One that a surface above it covers (an open dropdown or menu) is not in the picture.
        const QWidget *top = frame.childAt(widget->mapTo(&frame, widget->rect().center()));
        const bool covered = top && top != widget && !widget->isAncestorOf(top) && !top->isAncestorOf(widget);
        if (scrolledAway || covered)
            continue;
        ++checked;
        if (!drawn_text_detail::fits(*widget))
            return testing::AssertionFailure()
                << what << " does not fit its " << widget->width() << "x" << widget->height() << " rectangle";
        const QRect inFrame(widget->mapTo(&frame, QPoint(0, 0)), widget->size());
        const QRect inPicture((inFrame.topLeft() + origin) * ratio, inFrame.size() * ratio);
        // A disabled control is drawn dimmed, which may leave it too faint to tell from its background.
        if (widget->isEnabled() && drawn_text_detail::inkPixels(picture, inPicture) == 0)
            return testing::AssertionFailure() << what << " is not drawn: nothing shows at its place in the picture";
        found = found || text == named || text.contains(named);
    }
    if (checked == 0)
        return testing::AssertionFailure() << "no text is shown";
    if (!found)
        return testing::AssertionFailure() << "nothing says \"" << named.toStdString() << "\"";
    return testing::AssertionSuccess();
}

// Some pixel inside `rect` (all of the picture when empty) has the colour, to within `tolerance`
// in each channel.
inline bool showsColor(const QImage &picture, const QColor &color, QRect rect = {}, int tolerance = 10)
{
    const QRect inside = rect.isEmpty() ? picture.rect() : rect.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
                && std::abs(qBlue(pixel) - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// The share of the pixels inside `rect` (all of them when empty) that differ by more than
// `tolerance` in a channel between two pictures of one size.
inline qreal differingShare(const QImage &a, const QImage &b, QRect rect = {}, int tolerance = 8)
{
    if (a.size() != b.size())
        return 1;
    const QRect inside = rect.isEmpty() ? a.rect() : rect.intersected(a.rect());
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))})
                > tolerance;
        }
    }
    return inside.isEmpty() ? 0 : qreal(differing) / (inside.width() * inside.height());
}

} // namespace quillbox::test
