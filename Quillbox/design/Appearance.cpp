/*
 * Answers which scheme to draw in. A forced scheme, held in one atomic for the whole process, wins
 * over a palette; otherwise the window colour of the widget or application decides.
 */
#include "Quillbox/design/Appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <atomic>

namespace quillbox {

namespace {

// -1 means "not forced"; otherwise the ColorScheme value.
std::atomic<int> forcedScheme{-1};

} // namespace

ColorScheme Appearance::current()
{
    if (const auto forced = forcedColorScheme())
        return *forced;
    // The cast also fails for a plain QCoreApplication, which has no palette to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return ColorScheme::light;
    return fromPalette(QGuiApplication::palette());
}

ColorScheme Appearance::of(const QWidget *widget)
{
    if (const auto forced = forcedColorScheme())
        return *forced;
    return widget ? fromPalette(widget->palette()) : current();
}

ColorScheme Appearance::fromPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

std::optional<ColorScheme> Appearance::forcedColorScheme()
{
    // A single load makes the test and the cast see the same value even if another thread stores
    // between them.
    const int value = forcedScheme.load();
    if (value < 0)
        return std::nullopt;
    return static_cast<ColorScheme>(value);
}

void Appearance::setForcedColorScheme(std::optional<ColorScheme> scheme)
{
    forcedScheme.store(scheme ? static_cast<int>(*scheme) : -1);
}

} // namespace quillbox
