// Renders every component in every state its look names, in light and dark, one sheet per area.
#include "ContactSheet.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXFlowLayout.h"
#include "Quillbox/design/BXProgressView.h"
#include "Quillbox/design/BXSkeletonLine.h"
#include "Quillbox/design/BXTranslatingLoader.h"
#include "Quillbox/design/FocusRingFreeStyle.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_AlternativeChipStyle.h"
#include "Quillbox/design/Mac_AppMenuButtonStyle.h"
#include "Quillbox/design/Mac_DropdownDivider.h"
#include "Quillbox/design/Mac_DropdownPanel.h"
#include "Quillbox/design/Mac_DropdownRow.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "Quillbox/design/Mac_DropdownSectionHeader.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_GlassChipModifier.h"
#include "Quillbox/design/Mac_GlassIconButtonStyle.h"
#include "Quillbox/design/Mac_GlassIconStaticStyle.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Mac_LanguagePillButtonStyle.h"
#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"
#include "Quillbox/design/Mac_ToolPillButtonStyle.h"
#include "Quillbox/design/Mac_TranslatorSurfaceModifier.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/QuillboxAnalysisHeader.h"
#include "Quillbox/design/QuillboxPatchBadge.h"
#include "Quillbox/design/QuillboxPatchShape.h"
#include "Quillbox/design/RotatingCirclesProgressViewStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace quillbox;
using quillbox::test::ContactSheet;

namespace {

// Light comes first, so loops over this array put the light cells or sections ahead of the dark
// ones.
const ColorScheme schemes[] = {ColorScheme::light, ColorScheme::dark};

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The name becomes part of a cell's label and is read as Latin-1.
struct NamedState {
    const char *name;
    ButtonState state;
};

// "pressed" also sets isHovered, the combination a mouse press under the pointer gives. Flags left
// out keep their defaults, so the other entries differ from "rest" in one flag each.
const NamedState buttonStates[] = {
    {"rest", ButtonState::still()},
    {"hover", ButtonState::still({.isHovered = true})},
    {"pressed", ButtonState::still({.isHovered = true, .isPressed = true})},
    {"disabled", ButtonState::still({.isEnabled = false})},
    {"focused", ButtonState::still({.hasFocus = true})},
};

// One cell per state and scheme: the style painted at the size it asks for around the label. The style's own
// flag (open, active, selected) is drawn as it is set.
void addStyleStates(ContactSheet &sheet, const QString &name, const ButtonStyle &style, const ButtonLabel &label)
{
    // Callers pass temporaries that are gone after the call, while the cells are drawn much later
    // from expectSaved(). The clone is shared by the ten cells added here, five states in two
    // schemes, and goes away with the last of their callbacks.
    std::shared_ptr<ButtonStyle> kept = style.clone();
    for (const ColorScheme scheme : schemes) {
        // The states must show: a style that drew them all alike would have lost its state handling.
        QList<QImage> looks;
        // This first pass paints each state on its own transparent image, only to compare them;
        // the cells of the sheet are added in the second pass.
        for (const NamedState &named : buttonStates) {
            ButtonState state = named.state;
            // The table above leaves this value alone, so it is filled in from the style's flag: a
            // style built as open or selected gets 1.0, others 0.0. Both passes must do the same,
            // or the check would judge other pictures than the sheet shows.
            state.on = kept->isOn() ? 1.0 : 0.0;
            // Measured from the inside out: the environment for this state and scheme sets how the
            // label is measured, and the style then turns the label's size into its own. It is
            // worked out per state because the environment takes the state.
            const QSizeF size = kept->sizeThatFits(label.size(kept->labelEnvironment(state, scheme)));
            // A size that rounds to zero would give a null image, on which no painter can start,
            // so at least one pixel is kept in each direction.
            QImage look(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            look.fill(Qt::transparent);
            QPainter painter(&look);
            kept->paint(painter, QRectF(QPointF(0, 0), size), state, scheme, label);
            // Painting has to be finished before the image is compared and stored.
            painter.end();
            if (!looks.contains(look))
                looks.append(look);
        }
        // Counts distinct pictures within one scheme, and images of different sizes also count as
        // different. Two looks among the five states are enough to pass: if only "disabled" stood
        // out, the count would be 2. As an EXPECT it does not stop the test, so the cells are
        // still added and can be looked at on the sheet.
        EXPECT_GT(looks.size(), 1) << name.toStdString() << " draws every state alike";
        // The second pass repeats the measuring and hands each state to the sheet.
        for (const NamedState &named : buttonStates) {
            ButtonState state = named.state;
            state.on = kept->isOn() ? 1.0 : 0.0;
            const QSizeF size = kept->sizeThatFits(label.size(kept->labelEnvironment(state, scheme)));
            // The label combines name, state and scheme, as in "primary hover dark". The cell is
            // at least 112 wide to give that text room, while the height stays the style's own: a
            // 32 x 32 button gets a 112 x 32 cell.
            sheet.add(QStringLiteral("%1 %2 %3").arg(name, QString::fromLatin1(named.name), schemeName(scheme)), scheme,
                      size.expandedTo(QSizeF(112, 0)),
                      [kept, label, state, scheme, size](QPainter &painter, const QRectF &cell) {
                          // Painted at the measured size in the cell's top left corner, not
                          // stretched over a cell that was widened for its label.
                          kept->paint(painter, QRectF(cell.topLeft(), size), state, scheme, label);
                      });
        }
    }
}

// Ends each test, once all cells are added, because it is what runs the stored callbacks: first in
// blankCells(), then again while saving. Widgets handed to the sheet must still exist here. None
// of the checks is fatal, so a sheet with blank cells is still written, and the failure lists
// their labels. Reading the file back shows that it holds a picture that can be decoded, not just
// that a path was returned.
void expectSaved(const ContactSheet &sheet, const QString &name)
{
    EXPECT_EQ(sheet.blankCells(), QStringList());
    const QString path = sheet.save(name);
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
}

TEST(DesignContactSheets, Palette)
{
    ContactSheet sheet(QStringLiteral("Colour palette"));
    struct Named {
        const char *name;
        // A pointer to the accessor rather than a colour, so one table serves both schemes and the
        // loop below does the resolving.
        const AdaptiveColor &(*color)();
    };
    // Names and accessors are paired by hand, so a colour appears on the sheet only once it has an
    // entry here. The 22 entries give 44 swatches, one per scheme.
    const Named adaptive[] = {
        {"hairlineStroke", &Palette::hairlineStroke},
        {"surfaceStroke", &Palette::surfaceStroke},
        {"textPrimary", &Palette::textPrimary},
        {"textSecondary", &Palette::textSecondary},
        {"glassFill", &Palette::glassFill},
        {"glassFillAlt", &Palette::glassFillAlt},
        {"controlFill", &Palette::controlFill},
        {"cardFill", &Palette::cardFill},
        {"controlFillHover", &Palette::controlFillHover},
        {"hoverHighlight", &Palette::hoverHighlight},
        {"rowHighlight", &Palette::rowHighlight},
        {"rowSelection", &Palette::rowSelection},
        {"windowBackground", &Palette::windowBackground},
        {"titleBarFill", &Palette::titleBarFill},
        {"shadowColor", &Palette::shadowColor},
        {"accent", &Palette::accent},
        {"accentText", &Palette::accentText},
        {"danger", &Palette::danger},
        {"bxLightBlue", &Palette::bxLightBlue},
        {"bxDarkBlue", &Palette::bxDarkBlue},
        {"bxLightGray", &Palette::bxLightGray},
        {"bxDarkGray", &Palette::bxDarkGray},
    };
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("Adaptive colours, %1").arg(schemeName(scheme)));
        for (const Named &named : adaptive) {
            // Resolved while the sheet is being built, so the callback holds a plain colour and
            // does not depend on the scheme forced during drawing.
            const QColor color = named.color().resolve(scheme);
            sheet.add(QString::fromLatin1(named.name), scheme, {110, 40},
                      [color](QPainter &painter, const QRectF &cell) {
                          painter.fillRect(cell, color);
                          // The half-transparent grey outline marks the swatch's edge where a
                          // colour is close to the backdrop. It also leaves a mark for a colour
                          // with no opacity at all, which would otherwise be reported as a blank
                          // cell.
                          painter.setPen(QColor(128, 128, 128, 80));
                          painter.drawRect(cell);
                      });
        }
    }
    sheet.section(QStringLiteral("Fixed colours"));
    // These are plain colours without a light and a dark variant, so one swatch each, on the light
    // backdrop, is enough.
    const std::pair<const char *, QColor> fixed[] = {
        {"brandGreen", Palette::brandGreen()},   {"improveTint", Palette::improveTint()},
        {"explainTint", Palette::explainTint()}, {"nearWhite", Palette::nearWhite()},
        {"nearBlack", Palette::nearBlack()},     {"amber", Palette::amber()},
        {"deepOrange", Palette::deepOrange()},
    };
    for (const auto &[name, color] : fixed) {
        // Gives the callback an ordinary variable to capture by value; not every compiler accepts
        // a structured binding in a capture list.
        const QColor c = color;
        sheet.add(QString::fromLatin1(name), ColorScheme::light, {110, 40},
                  [c](QPainter &painter, const QRectF &cell) { painter.fillRect(cell, c); });
    }
    expectSaved(sheet, QStringLiteral("palette"));
}

TEST(DesignContactSheets, BrandMarksAndFocusRing)
{
    ContactSheet sheet(QStringLiteral("Brand marks, cursor and focus ring"));
    // Owns the widgets that the sheet only points to. It lives to the end of the test and so
    // outlasts expectSaved(), which draws them.
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("Patch shape, badge and analysis header, %1").arg(schemeName(scheme)));
        const QColor foreground = Palette::textPrimary().resolve(scheme);
        sheet.add(QStringLiteral("patch 40x20 r30"), scheme, {40, 20},
                  [foreground](QPainter &painter, const QRectF &cell) {
                      painter.setRenderHint(QPainter::Antialiasing);
                      painter.fillPath(QuillboxPatchShape(30).path(cell), foreground);
                  });
        for (const qreal height : {14.0, 20.0, 30.0}) {
            // The size is derived from the height alone, and the cell takes exactly that size, so
            // the badge fills its cell without further placing.
            const QSizeF size = QuillboxPatchBadge::badgeSize(height);
            sheet.add(QStringLiteral("badge h%1").arg(height), scheme, size,
                      [height, foreground](QPainter &painter, const QRectF &cell) {
                          QuillboxPatchBadge::paint(painter, cell, height, foreground);
                      });
        }
        const QColor accent = Palette::accent().resolve(scheme);
        // Two headers that differ only in the leading offset, side by side, so the shift of the
        // badge can be seen.
        for (const qreal offset : {0.0, 4.0}) {
            auto header = std::make_unique<QuillboxAnalysisHeader>(
                accent,
                QuillboxAnalysisHeader::Measures{
                    .badgeHeight = 16, .badgeLeadingOffset = offset, .labelFontSize = 11, .spacing = 6});
            const QSize size = header->sizeHint();
            sheet.addWidget(QStringLiteral("header offset %1").arg(offset), scheme, QSizeF(size), *header);
            // Moving the unique_ptr hands over ownership but leaves the widget at its address, so
            // the pointer already stored in the sheet stays valid, also when the vector grows.
            widgets.push_back(std::move(header));
        }
    }
    sheet.section(QStringLiteral("Focus ring rule (both fields focused)"));
    // The order matters: install() runs in the second pass and nothing here takes it back, so the
    // field in Qt's default look has to be captured first.
    for (const bool rule : {false, true}) {
        if (rule)
            FocusRingFreeStyle::install();
        // This window and its field are gone at the end of each pass. That is why the field is
        // captured as an image straight away instead of being given to addWidget(), which would
        // draw it only at the end, with the rule in place for both.
        QWidget window;
        auto *field = new QLineEdit(QStringLiteral("focused field"), &window);
        field->setGeometry(0, 0, 180, 26);
        window.resize(180, 26);
        window.show();
        // A widget receives the keyboard focus only in the active window, so the window is
        // activated before setFocus(); without the focus there would be no ring to compare.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        const QImage image = field->grab().toImage();
        // The image is captured by value and scaled into the 180 x 26 cell, so its own pixel ratio
        // does not affect the size on the sheet.
        sheet.add(rule ? QStringLiteral("with the rule") : QStringLiteral("Qt default"), ColorScheme::light, {180, 26},
                  [image](QPainter &painter, const QRectF &cell) { painter.drawImage(cell, image); });
    }
    expectSaved(sheet, QStringLiteral("brand"));
}

TEST(DesignContactSheets, GlassChipAndGlassButtons)
{
    ContactSheet sheet(QStringLiteral("Glass chip and glass buttons"));
    const ButtonLabel paste = ButtonLabel()
                                  .symbol(QStringLiteral("clipboard"), 14, FontWeight::medium)
                                  .text(QStringLiteral("Paste"), 12, FontWeight::medium)
                                  .spacing(6);
    const ButtonLabel translate = ButtonLabel().text(QStringLiteral("Translate"));
    // The numbers follow the order of the fields below: height 28, horizontal padding 12, font
    // size 12, corner radius 14. Change both together, as the title is plain text.
    sheet.section(QStringLiteral("Mac_GlassButtonStyle 28 / 12 / 12 / 14"));
    addStyleStates(sheet, QStringLiteral("default"),
                   Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                        Mac_GlassButtonVariant::defaultVariant),
                   paste);
    addStyleStates(sheet, QStringLiteral("primary"),
                   Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                        Mac_GlassButtonVariant::primary),
                   translate);
    // The same style with larger measures, and a label with a symbol in front of its text, where
    // the primary button above has text alone.
    sheet.section(QStringLiteral("Mac_GlassButtonStyle 32 / 20 / 13 / 14 primary (onboarding)"));
    addStyleStates(sheet, QStringLiteral("primary 32"),
                   Mac_GlassButtonStyle({.height = 32, .horizontalPadding = 20, .fontSize = 13, .cornerRadius = 14},
                                        Mac_GlassButtonVariant::primary),
                   ButtonLabel()
                       .symbol(QStringLiteral("checkmark"), 14, FontWeight::medium)
                       .text(QStringLiteral("Apply"))
                       .spacing(6));
    sheet.section(QStringLiteral("Mac_GlassIconButtonStyle 32 / 16 and Mac_GlassIconStaticStyle"));
    // A radius of 16 is half of the size 32 and rounds the button fully; the next call uses 6 for
    // a square with rounded corners.
    addStyleStates(sheet, QStringLiteral("swap"), Mac_GlassIconButtonStyle({.size = 32, .cornerRadius = 16}),
                   ButtonLabel().symbol(QStringLiteral("arrow.left.arrow.right"), 14, FontWeight::medium));
    addStyleStates(sheet, QStringLiteral("square r6"), Mac_GlassIconButtonStyle({.size = 32, .cornerRadius = 6}),
                   ButtonLabel().symbol(QStringLiteral("camera"), 14, FontWeight::medium));
    // This style's paint() takes no button state, so it cannot go through addStyleStates() and
    // gets one cell per scheme.
    for (const ColorScheme scheme : schemes) {
        const Mac_GlassIconStaticStyle arrow({.size = 32, .cornerRadius = 16});
        const ButtonLabel label = ButtonLabel().symbol(QStringLiteral("arrow.right"), 14, FontWeight::medium);
        sheet.add(QStringLiteral("static arrow %1").arg(schemeName(scheme)), scheme, {32, 32},
                  [arrow, label, scheme](QPainter &painter, const QRectF &cell) {
                      // The style paints its surface and calls back for the content. The inner
                      // callback refers to the cell and label by reference, which holds as long as
                      // paint() runs it before returning, whereas the outer one runs later and
                      // captures by value.
                      arrow.paint(painter, cell, scheme,
                                  [&](QPainter &p) { label.paint(p, cell, arrow.labelEnvironment(scheme)); });
                  });
    }
    sheet.section(QStringLiteral("Mac_GlassChipModifier 14 (content larger than the chip is cut at the corners)"));
    for (const ColorScheme scheme : schemes) {
        const Mac_GlassChipModifier chip(14);
        sheet.add(QStringLiteral("tone pill %1").arg(schemeName(scheme)), scheme, {120, 28},
                  [chip, scheme](QPainter &painter, const QRectF &cell) {
                      // The label is laid out in the whole cell but takes its environment from the
                      // chip, so its look follows the chip and the scheme.
                      chip.paint(painter, cell, scheme, [&](QPainter &p) {
                          ButtonLabel()
                              .symbol(QStringLiteral("face.smiling"), 13, FontWeight::semibold)
                              .text(QStringLiteral("Friendly"), 12, FontWeight::medium)
                              .symbol(QStringLiteral("chevron.down"), 10, FontWeight::semibold)
                              .secondary()
                              .spacing(5)
                              .paint(p, cell, chip.labelEnvironment(scheme));
                      });
                  });
        sheet.add(QStringLiteral("overflowing content %1").arg(schemeName(scheme)), scheme, {120, 48},
                  [chip, scheme](QPainter &painter, const QRectF &cell) {
                      chip.paint(painter, cell, scheme, [&](QPainter &p) {
                          // Fills 10 units past every edge, 140 x 68 for a 120 x 48 chip, so any
                          // part that is not cut off shows outside the rounded outline. The
                          // overflow stays below the sheet's cell padding of 12 and cannot reach a
                          // neighbouring cell.
                          p.fillRect(cell.adjusted(-10, -10, 10, 10),
                                     withOpacity(Palette::accent().resolve(scheme), 0.5));
                      });
                  });
    }
    expectSaved(sheet, QStringLiteral("glass"));
}

TEST(DesignContactSheets, PillChipAndIconButtonStyles)
{
    ContactSheet sheet(QStringLiteral("Pill, chip and icon button styles"));
    sheet.section(QStringLiteral("Mac_IconButtonStyle 28 / 6 / 14"));
    // Four symbols in one style give 40 cells. The symbol's name serves both as the icon and as
    // the start of the cell's label, as in "xmark pressed dark".
    for (const char *symbol : {"doc.on.doc", "speaker.wave.2", "xmark", "camera"})
        addStyleStates(sheet, QString::fromLatin1(symbol),
                       Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                       ButtonLabel().symbol(QString::fromLatin1(symbol), 14, FontWeight::medium));
    sheet.section(QStringLiteral("Mac_AlternativeChipStyle (not selected / selected)"));
    const ButtonLabel word = ButtonLabel().text(QStringLiteral("Guten Morgen")).wraps();
    addStyleStates(sheet, QStringLiteral("chip"), Mac_AlternativeChipStyle(false), word);
    addStyleStates(sheet, QStringLiteral("selected"), Mac_AlternativeChipStyle(true), word);
    // Covers what addStyleStates() does not: it measures labels without a width limit, so a long
    // text needs its own cell. One default state per scheme will do, as the states are covered
    // above.
    for (const ColorScheme scheme : schemes) {
        const Mac_AlternativeChipStyle chip(false);
        const ButtonLabel longText
            = ButtonLabel()
                  .text(QStringLiteral("A rather long alternative translation that wraps within its chip"))
                  .wraps();
        const LabelEnvironment environment = chip.labelEnvironment(ButtonState{}, scheme);
        // Works from the chip's limit inwards and back: labelWidth(200) gives the limit for the
        // text, size() measures the text wrapped to it, and sizeThatFits() turns that into the
        // size of the chip.
        const QSizeF size = chip.sizeThatFits(longText.size(environment, chip.labelWidth(200)));
        sheet.add(QStringLiteral("wrapping chip %1").arg(schemeName(scheme)), scheme, size,
                  [chip, longText, scheme, size](QPainter &painter, const QRectF &cell) {
                      chip.paint(painter, QRectF(cell.topLeft(), size), ButtonState{}, scheme, longText);
                  });
    }
    sheet.section(QStringLiteral("Mac_ToolPillButtonStyle (improve, explain; on = panel open)"));
    // Each tone is shown with its flag off and on, with the same label, so a difference between
    // the two groups comes from the flag alone.
    addStyleStates(sheet, QStringLiteral("improve"), Mac_ToolPillButtonStyle(Mac_ToolPillTone::improve, false),
                   ButtonLabel().symbol(QStringLiteral("wand.and.sparkles"), 10).text(QStringLiteral("Improve")));
    addStyleStates(sheet, QStringLiteral("improve active"), Mac_ToolPillButtonStyle(Mac_ToolPillTone::improve, true),
                   ButtonLabel().symbol(QStringLiteral("wand.and.sparkles"), 10).text(QStringLiteral("Improve")));
    addStyleStates(sheet, QStringLiteral("explain"), Mac_ToolPillButtonStyle(Mac_ToolPillTone::explain, false),
                   ButtonLabel().symbol(QStringLiteral("bubble.left"), 10).text(QStringLiteral("Explain")));
    addStyleStates(sheet, QStringLiteral("explain active"), Mac_ToolPillButtonStyle(Mac_ToolPillTone::explain, true),
                   ButtonLabel().symbol(QStringLiteral("bubble.left"), 10).text(QStringLiteral("Explain")));
    sheet.section(QStringLiteral("Mac_PanelCloseButtonStyle"));
    addStyleStates(sheet, QStringLiteral("close"), Mac_PanelCloseButtonStyle(),
                   ButtonLabel().text(QStringLiteral("Close")));
    sheet.section(QStringLiteral("Mac_LanguagePillButtonStyle (on = dropdown open, chevron flips)"));
    // The margins are left, top, right, bottom, so the text side gets 14 and the chevron side 12.
    // rotatedWhenOn(180) goes with the on value that addStyleStates() fills in: at 0.0 the chevron
    // stays as it is, at 1.0 it is turned over, which the "open" cells show.
    const ButtonLabel language = ButtonLabel()
                                     .text(QStringLiteral("English"), 13, FontWeight::medium)
                                     .symbol(QStringLiteral("chevron.down"), 14, FontWeight::semibold)
                                     .secondary()
                                     .opacity(0.6)
                                     .rotatedWhenOn(180)
                                     .spacing(6)
                                     .padding(QMarginsF(14, 6, 12, 6));
    addStyleStates(sheet, QStringLiteral("language"), Mac_LanguagePillButtonStyle(false), language);
    addStyleStates(sheet, QStringLiteral("open"), Mac_LanguagePillButtonStyle(true), language);
    sheet.section(QStringLiteral("Mac_AppMenuButtonStyle (on = menu open)"));
    const ButtonLabel ellipsis = ButtonLabel().symbol(QStringLiteral("ellipsis"), 16, FontWeight::semibold);
    addStyleStates(sheet, QStringLiteral("menu"), Mac_AppMenuButtonStyle(false), ellipsis);
    addStyleStates(sheet, QStringLiteral("open"), Mac_AppMenuButtonStyle(true), ellipsis);
    expectSaved(sheet, QStringLiteral("styles"));
}

TEST(DesignContactSheets, TranslatorSurface)
{
    ContactSheet sheet(QStringLiteral("Translator surface"));
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("Mac_TranslatorSurfaceModifier, %1").arg(schemeName(scheme)));
        // Shows the surface with rounded corners and, at radius 0, with square ones.
        for (const qreal radius : {16.0, 0.0}) {
            const Mac_TranslatorSurfaceModifier surface(radius);
            sheet.add(QStringLiteral("radius %1").arg(radius), scheme, {300, 160},
                      [surface, scheme](QPainter &painter, const QRectF &cell) {
                          // The text is drawn through the content callback, inset by 16 on each
                          // side, so it shows how content sits on the surface.
                          surface.paint(painter, cell, scheme, [&](QPainter &p) {
                              p.setPen(Palette::textPrimary().resolve(scheme));
                              p.setFont(Fonts::system(13, FontWeight::medium));
                              p.drawText(cell.adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop,
                                         QStringLiteral("Content on the surface"));
                          });
                      });
        }
        const Mac_TranslatorSurfaceModifier surface(16);
        sheet.add(QStringLiteral("content cut at the corners"), scheme, {300, 160},
                  [surface, scheme](QPainter &painter, const QRectF &cell) {
                      surface.paint(painter, cell, scheme, [&](QPainter &p) {
                          // Reaches 8 units past every edge, 316 x 176 in a 300 x 160 cell, so
                          // content that is not cut at the rounded corners becomes visible. At an
                          // opacity of 0.35 the surface can still be seen underneath.
                          p.fillRect(cell.adjusted(-8, -8, 8, 8), withOpacity(Palette::improveTint(), 0.35));
                      });
                  });
    }
    expectSaved(sheet, QStringLiteral("surface"));
}

TEST(DesignContactSheets, LoadersAndProgress)
{
    ContactSheet sheet(QStringLiteral("Loaders and progress"));
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("BXTranslatingLoader, %1").arg(schemeName(scheme)));
        // The fields after the name are the loader's constructor arguments, in the same order.
        struct Variant {
            const char *name;
            const char *label;
            std::optional<QColor> tint;
            bool secondary;
            bool isInline;
            bool cancel;
        };
        // Two looks, each inline and carded. In these rows the tint and the cancel button go
        // together, and secondary is set exactly where there is no tint.
        const Variant variants[] = {
            {"translator (secondary, inline)", "Translating...", std::nullopt, true, true, false},
            {"carded, secondary", "Translating...", std::nullopt, true, false, false},
            {"improve (tint, inline, cancel)", "Improving...", Palette::improveTint(), false, true, true},
            {"carded, tint, cancel", "Improving...", Palette::improveTint(), false, false, true},
        };
        for (const Variant &v : variants) {
            // The sheet forces the scheme only while it draws. Forcing it here as well covers
            // anything the loader settles in its constructor; it is cleared right afterwards so
            // that it does not affect what is built next.
            Appearance::setForcedColorScheme(scheme);
            auto loader = std::make_unique<BXTranslatingLoader>(QString::fromLatin1(v.label), v.tint, v.secondary,
                                                                v.isInline, v.cancel);
            Appearance::setForcedColorScheme(std::nullopt);
            // heightForWidth() gives -1 for a widget whose height does not depend on its width;
            // the height then comes from the size hint. The width is 300 either way.
            const QSize size(
                300, loader->heightForWidth(300) > 0 ? loader->heightForWidth(300) : loader->sizeHint().height());
            sheet.addWidget(QString::fromLatin1(v.name), scheme, QSizeF(size), *loader);
            widgets.push_back(std::move(loader));
        }
        sheet.section(QStringLiteral("BXSkeletonLine pulse and rotating dots, %1").arg(schemeName(scheme)));
        // The pulse is passed as a fixed number, so these cells show the same moment on every run.
        for (const qreal pulse : {0.0, 1.0}) {
            sheet.add(QStringLiteral("skeleton 0.92/0.6, pulse %1").arg(pulse), scheme, {200, 36},
                      [pulse, scheme](QPainter &painter, const QRectF &cell) {
                          BXSkeletonLine::paint(painter, QRectF(cell.left(), cell.top(), cell.width(), 14), 0.92,
                                                scheme, pulse);
                          // The second line starts 22 down and is 14 high, so it ends at 36, the
                          // height of the cell, with 8 between the two lines.
                          BXSkeletonLine::paint(painter, QRectF(cell.left(), cell.top() + 22, cell.width(), 14), 0.6,
                                                scheme, pulse);
                      });
        }
        // Times are given rather than taken from a clock, so each cell shows a chosen, repeatable
        // moment of the rotation.
        for (const qreal seconds : {0.0, 0.35, 1.3}) {
            sheet.add(QStringLiteral("dots at %1 s").arg(seconds), scheme, {132, 132},
                      [seconds, scheme](QPainter &painter, const QRectF &cell) {
                          // An alpha of 102 out of 255 is 0.4, so the backdrop still shows through
                          // the grey.
                          painter.fillRect(cell, QColor(142, 142, 147, 102));
                          // Centres a 100 x 100 frame in the 132 x 132 cell, which leaves 16 on
                          // each side.
                          const QRectF frame(cell.center() - QPointF(50, 50), QSizeF(100, 100));
                          RotatingCirclesProgressViewStyle::paintDots(painter, frame, seconds, scheme);
                      });
        }
        auto progress = std::make_unique<BXProgressView>();
        // The progress view is not measured; the sheet resizes it to 180 x 180 when it draws it.
        sheet.addWidget(QStringLiteral("BXProgressView"), scheme, {180, 180}, *progress);
        widgets.push_back(std::move(progress));
    }
    expectSaved(sheet, QStringLiteral("loaders"));
}

TEST(DesignContactSheets, DropdownKit)
{
    ContactSheet sheet(QStringLiteral("Dropdown kit"));
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (const ColorScheme scheme : schemes) {
        sheet.section(
            QStringLiteral("Mac_DropdownPanel with search row, divider, header and rows, %1").arg(schemeName(scheme)));
        // Stays forced until the whole panel is built, so every part that reads the scheme in its
        // constructor gets the same one.
        Appearance::setForcedColorScheme(scheme);
        auto host = std::make_unique<QWidget>();
        // Starts without a parent and is handed to the panel below. The rows become its children
        // when they are added to its layout.
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 4);
        // Without spacing the rows, headers and divider touch one another; only 4 units are left
        // free, below the last row.
        layout->setSpacing(0);
        auto *search = new Mac_DropdownSearchRow(QStringLiteral("Search languages"));
        layout->addWidget(search);
        layout->addWidget(new Mac_DropdownDivider);
        layout->addWidget(new Mac_DropdownSectionHeader(QStringLiteral("Recent")));
        layout->addWidget(new Mac_DropdownRow(QStringLiteral("English"), true));
        auto *hovered = new Mac_DropdownRow(QStringLiteral("German (hovered)"), false);
        layout->addWidget(hovered);
        layout->addWidget(new Mac_DropdownSectionHeader(QStringLiteral("All languages")));
        // A name wider than the 220-wide panel, to show how a row deals with text that does not
        // fit.
        layout->addWidget(
            new Mac_DropdownRow(QStringLiteral("A language name far too long for the row stays on one line"), true));
        layout->addWidget(new Mac_DropdownRow(QStringLiteral("Japanese 日本語"), false));
        auto *panel = new Mac_DropdownPanel(220, QRectF(), content, host.get());
        // Together with the extra 60 in each direction below, this leaves 30 free at the left and
        // right, 10 above and 50 below, so whatever is painted around the panel is not cut off by
        // the host's edge.
        panel->move(30, 10);
        Appearance::setForcedColorScheme(std::nullopt);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // No real pointer is over the row, so the enter event is made by hand. sendEvent()
        // delivers it before returning, which is why an event on the stack will do and why the row
        // has handled it before the sheet is drawn.
        QCoreApplication::sendEvent(hovered, &enter);
        // Reads the panel's own size, so this has to come after the panel has been built with its
        // content.
        const QSize size(panel->width() + 60, panel->height() + 60);
        sheet.addWidget(QStringLiteral("panel"), scheme, QSizeF(size), *host);
        widgets.push_back(std::move(host));
        // Paints the rows directly, with their flags given as arguments, so the three states can
        // be compared without widgets or events. Three rows of 32 fill the height of 96.
        sheet.add(QStringLiteral("rows: rest, active, hovered"), scheme, {220, 96},
                  [scheme](QPainter &painter, const QRectF &cell) {
                      Mac_DropdownRow::paint(painter, QRectF(cell.left(), cell.top(), 220, 32),
                                             QStringLiteral("Friendly"), false, false, scheme);
                      Mac_DropdownRow::paint(painter, QRectF(cell.left(), cell.top() + 32, 220, 32),
                                             QStringLiteral("Official"), true, false, scheme);
                      Mac_DropdownRow::paint(painter, QRectF(cell.left(), cell.top() + 64, 220, 32),
                                             QStringLiteral("Casual"), false, true, scheme);
                  });
    }
    expectSaved(sheet, QStringLiteral("dropdown"));
}

TEST(DesignContactSheets, FlowLayout)
{
    ContactSheet sheet(QStringLiteral("Flow layout"));
    std::vector<std::unique_ptr<QWidget>> widgets;
    // The sixth entry is far longer than the others, to show a chip that has to wrap its text when
    // it meets the limit of the layout's width.
    const QStringList words = {QStringLiteral("Hallo"),
                               QStringLiteral("Guten Tag"),
                               QStringLiteral("Servus"),
                               QStringLiteral("Grüß Gott"),
                               QStringLiteral("Moin"),
                               QStringLiteral("Ein sehr langer Vorschlag, der im Chip umbricht und die Breite sprengt"),
                               QStringLiteral("Tach")};
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("BXFlowLayout 6 / 6 with alternative chips, %1").arg(schemeName(scheme)));
        // The same chips at two widths, so the sheet shows how the rows break differently.
        for (const int width : {200, 320}) {
            Appearance::setForcedColorScheme(scheme);
            auto host = std::make_unique<QWidget>();
            auto *flow = new BXFlowLayout(6, 6, host.get());
            // Only the second chip, "Guten Tag", is selected, which puts one differing look among
            // the plain ones.
            for (int i = 0; i < words.size(); ++i)
                flow->addWidget(
                    new StyledButton(Mac_AlternativeChipStyle(i == 1), ButtonLabel().text(words[i]).wraps()));
            Appearance::setForcedColorScheme(std::nullopt);
            // The height is asked for at the exact width the host gets when it is drawn, so the
            // rows break there as they did when measured and the last one is not cut off.
            const QSize size(width, flow->heightForWidth(width));
            sheet.addWidget(QStringLiteral("width %1").arg(width), scheme, QSizeF(size), *host);
            widgets.push_back(std::move(host));
        }
    }
    expectSaved(sheet, QStringLiteral("flow"));
}

TEST(DesignContactSheets, Symbols)
{
    ContactSheet sheet(QStringLiteral("Symbols"));
    // The list comes from SymbolIcon itself, so a symbol added there appears here without a change
    // to this test. A name that draws nothing turns up in the blank cell check, once per scheme.
    const QStringList names = SymbolIcon::names();
    for (const ColorScheme scheme : schemes) {
        sheet.section(QStringLiteral("Every symbol at 14 pt medium and 20 pt regular, %1").arg(schemeName(scheme)));
        for (const QString &name : names) {
            // Each cell holds three versions of the symbol, placed 10, 40 and 72 from the left at
            // mid height: 14 medium and 20 in the text colour, then 14 bold in the accent colour.
            // The width of 150 goes beyond them so that the symbol's name fits underneath: the
            // label gets 150 + 24 - 12 = 162.
            sheet.add(name, scheme, {150, 26}, [name, scheme](QPainter &painter, const QRectF &cell) {
                const QColor color = Palette::textPrimary().resolve(scheme);
                SymbolIcon::paintAt(painter, name, QPointF(cell.left() + 10, cell.center().y()), 14, color,
                                    FontWeight::medium);
                SymbolIcon::paintAt(painter, name, QPointF(cell.left() + 40, cell.center().y()), 20, color);
                SymbolIcon::paintAt(painter, name, QPointF(cell.left() + 72, cell.center().y()), 14,
                                    Palette::accent().resolve(scheme), FontWeight::bold);
            });
        }
    }
    expectSaved(sheet, QStringLiteral("symbols"));
}

} // namespace
