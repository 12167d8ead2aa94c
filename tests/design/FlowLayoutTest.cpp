/*
 * Pins down how BXFlowLayout breaks children into lines, first without widgets and then with them.
 * A table feeds made-up child sizes to the static rows and compares the flattened result with
 * expected positions, then hands the same rows to sizeThatFits. The second test gives a real
 * layout three widgets with known size hints and reads their geometry back after setGeometry.
 */
#include "Quillbox/design/BXFlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quillbox;

namespace {

// Where one child is expected: its line, its x, and the y of that line rather than of the child,
// so children of unequal height on a line share one y.
struct Placed {
    int row;
    qreal x, y;
};

TEST(BXFlowLayout, BreaksLinesByTheWidthRule)
{
    struct Case {
        const char *name;
        std::optional<qreal> width;
        std::vector<QSizeF> children;
        qreal spacing;
        std::vector<Placed> expected;
        QSizeF size;
    };
    // With width 100 and spacing 6, two children of 47 fill 47 + 6 + 47 = 100 and stay together.
    // At 47.5 the sum is 100.5, so the second child moves to y = 20 + 6 = 26 and the total height
    // becomes 46.
    const Case cases[] = {
        {"no children", 100.0, {}, 6, {}, {100, 0}},
        {"no children without a width", std::nullopt, {}, 6, {}, {0, 0}},
        {"an exact fit stays on the line", 100.0, {{47, 20}, {47, 20}}, 6, {{0, 0, 0}, {0, 53, 0}}, {100, 20}},
        {"a fraction beyond wraps", 100.0, {{47, 20}, {47.5, 20}}, 6, {{0, 0, 0}, {1, 0, 26}}, {100, 46}},
        {"an oversized child sits alone",
         100.0,
         {{30, 10}, {150, 12}, {30, 10}},
         6,
         {{0, 0, 0}, {1, 0, 16}, {2, 0, 34}},
         {100, 44}},
        {"an oversized first child does not open an empty line", 100.0, {{150, 12}}, 6, {{0, 0, 0}}, {100, 12}},
        {"zero spacing puts children edge to edge",
         60.0,
         {{30, 10}, {30, 14}, {30, 10}},
         0,
         {{0, 0, 0}, {0, 30, 0}, {1, 0, 14}},
         {60, 24}},
        {"the tallest child sets the line height",
         200.0,
         {{50, 10}, {50, 30}, {150, 5}},
         6,
         {{0, 0, 0}, {0, 56, 0}, {1, 0, 36}},
         {200, 41}},
        {"no width puts everything on one line",
         std::nullopt,
         {{50, 10}, {70, 10}, {20, 10}},
         6,
         {{0, 0, 0}, {0, 56, 0}, {0, 132, 0}},
         {152, 10}},
        {"a wide proposal is reported whole", 500.0, {{50, 10}}, 6, {{0, 0, 0}}, {500, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto measure = [&](int index, qreal) { return c.children[size_t(index)]; };
        const auto rows = BXFlowLayout::rows(c.width, int(c.children.size()), measure, c.spacing, c.spacing);
        std::vector<Placed> placed;
        for (int r = 0; r < rows.size(); ++r) {
            for (const auto &item : rows[r].items)
                placed.push_back({r, item.x, rows[r].y});
        }
        ASSERT_EQ(placed.size(), c.expected.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(placed[i].row, c.expected[i].row);
            EXPECT_DOUBLE_EQ(placed[i].x, c.expected[i].x);
            EXPECT_DOUBLE_EQ(placed[i].y, c.expected[i].y);
        }
        // No spacing follows the last line.
        EXPECT_EQ(BXFlowLayout::sizeThatFits(c.width, rows), c.size);
    }
}

class FixedWidget : public QWidget
{
public:
    explicit FixedWidget(QSize hint)
        : m_hint(hint)
    {
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

TEST(BXFlowLayout, PlacesWidgetsAndReportsHeightForWidth)
{
    QWidget host;
    // The host owns the layout, and addWidget makes the children the host's too, so nothing is
    // deleted by hand.
    auto *layout = new BXFlowLayout(6, 6, &host);
    std::vector<QWidget *> children;
    for (const QSize size : {QSize(40, 20), QSize(40, 28), QSize(40, 20)}) {
        auto *child = new FixedWidget(size);
        layout->addWidget(child);
        children.push_back(child);
    }
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->sizeHint(), QSize(132, 28));
    // A width of 86 holds 40 + 6 + 40 exactly, so the third child opens a second line.
    EXPECT_EQ(layout->heightForWidth(86), 28 + 6 + 20);
    // The rectangle's origin shifts the whole flow: the third child lands at y = 5 + 28 + 6 = 39.
    layout->setGeometry(QRect(10, 5, 86, 60));
    EXPECT_EQ(children[0]->geometry(), QRect(10, 5, 40, 20));
    // Tops align: the shorter first child stays at the line's top.
    EXPECT_EQ(children[1]->geometry(), QRect(56, 5, 40, 28));
    EXPECT_EQ(children[2]->geometry(), QRect(10, 39, 40, 20));
}

} // namespace
