/*
 * Holds a few shared values in memory and tells listeners about each write. The setters go through
 * publish, which never compares old and new values, so repeated writes are announced too. The
 * image to translate has no signal of its own: requestImageTranslation stores it, the
 * updateImageForTranslate flag announces it, and takeImageForTranslate collects it.
 */
#include "Quillbox/shell/AppState.h"

#include <utility>

namespace quillbox {

AppState::AppState(QObject *parent)
    : QObject(parent)
{
}

AppState::~AppState() = default;

AppState &AppState::shared()
{
    static AppState state;
    return state;
}

bool AppState::scrollToTop() const
{
    return m_scrollToTop;
}

void AppState::setScrollToTop(bool value)
{
    publish(m_scrollToTop, value, &AppState::scrollToTopChanged);
}

bool AppState::updateImageForTranslate() const
{
    return m_updateImageForTranslate;
}

void AppState::setUpdateImageForTranslate(bool value)
{
    publish(m_updateImageForTranslate, value, &AppState::updateImageForTranslateChanged);
}

void AppState::requestImageTranslation(const QImage &image)
{
    // Stored before the flag is raised, so a listener that takes the image from within the signal
    // finds it.
    m_imageForTranslate = image;
    setUpdateImageForTranslate(true);
}

QImage AppState::takeImageForTranslate()
{
    // Emptied before the signals go out, so a nested call gets a null image. Lowering the flag is
    // announced even when nothing waited, so listeners should take only on true.
    QImage image = std::exchange(m_imageForTranslate, QImage());
    setUpdateImageForTranslate(false);
    return image;
}

QString AppState::toLanguageForImageText() const
{
    return m_toLanguageForImageText;
}

void AppState::setToLanguageForImageText(const QString &value)
{
    publish(m_toLanguageForImageText, value, &AppState::toLanguageForImageTextChanged);
}

bool AppState::isMenuPresented() const
{
    return m_isMenuPresented;
}

void AppState::setMenuPresented(bool value)
{
    publish(m_isMenuPresented, value, &AppState::isMenuPresentedChanged);
}

bool AppState::isPickingRegion() const
{
    return m_isPickingRegion;
}

void AppState::setPickingRegion(bool value)
{
    publish(m_isPickingRegion, value, &AppState::isPickingRegionChanged);
}

int AppState::libraryOpenRequest() const
{
    return m_libraryOpenRequest;
}

void AppState::setLibraryOpenRequest(int value)
{
    publish(m_libraryOpenRequest, value, &AppState::libraryOpenRequestChanged);
}

} // namespace quillbox
