// Paints the translator's Paste button (quiet glass, icon and text) and its Translate button (primary, with the
// accent shadow) into an image, 10,000 times per run. Target: under a second for the 10,000.
#include "Quillbox/design/Mac_GlassButtonStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quillbox;

namespace {

void paintGlassButtons(benchmark::State &state, Mac_GlassButtonVariant variant, ButtonState buttonState)
{
    const Mac_GlassButtonStyle style({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                     variant);
    const ButtonLabel label = ButtonLabel()
                                  .symbol(QStringLiteral("clipboard"), 14, FontWeight::medium)
                                  .text(QStringLiteral("Paste"), 12, FontWeight::medium)
                                  .spacing(6);
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    const QRectF rect(QPointF(20, 16), style.sizeThatFits(label.size(style.labelEnvironment({}, ColorScheme::light))));
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            style.paint(painter, rect, buttonState, ColorScheme::light, label);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_PaintGlassButtonDefault10k(benchmark::State &state)
{
    paintGlassButtons(state, Mac_GlassButtonVariant::defaultVariant, ButtonState::still({.isHovered = true}));
}
BENCHMARK(BM_PaintGlassButtonDefault10k)->Unit(benchmark::kMillisecond);

void BM_PaintGlassButtonPrimary10k(benchmark::State &state)
{
    paintGlassButtons(state, Mac_GlassButtonVariant::primary, ButtonState::still());
}
BENCHMARK(BM_PaintGlassButtonPrimary10k)->Unit(benchmark::kMillisecond);

void BM_PaintGlassButtonDisabled10k(benchmark::State &state)
{
    paintGlassButtons(state, Mac_GlassButtonVariant::primary, ButtonState::still({.isEnabled = false}));
}
BENCHMARK(BM_PaintGlassButtonDisabled10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts and the icon resources need a GUI application; no window is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
