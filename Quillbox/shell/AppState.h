#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace quillbox {

// The state the tray popup, the global hot key and the regular windows share. One instance for the
// process; nothing is persisted. GUI thread only.
//
// Every write announces itself, even when it stores the value already held: first
// objectWillChange() with the old value still readable, then the property's own signal with the
// new value.
class AppState : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppState)
    Q_PROPERTY(bool scrollToTop READ scrollToTop WRITE setScrollToTop NOTIFY scrollToTopChanged)
    Q_PROPERTY(bool updateImageForTranslate READ updateImageForTranslate WRITE setUpdateImageForTranslate NOTIFY
                   updateImageForTranslateChanged)
    Q_PROPERTY(QString toLanguageForImageText READ toLanguageForImageText WRITE setToLanguageForImageText NOTIFY
                   toLanguageForImageTextChanged)
    Q_PROPERTY(bool isMenuPresented READ isMenuPresented WRITE setMenuPresented NOTIFY isMenuPresentedChanged)
    Q_PROPERTY(bool isPickingRegion READ isPickingRegion WRITE setPickingRegion NOTIFY isPickingRegionChanged)
    Q_PROPERTY(
        int libraryOpenRequest READ libraryOpenRequest WRITE setLibraryOpenRequest NOTIFY libraryOpenRequestChanged)

public:
    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    static AppState &shared();

    // Whether the popup scrolls back to its top each time it is shown.
    bool scrollToTop() const;
    void setScrollToTop(bool value);

    // A one-shot request: a captured image waits here, in memory, for the image window.
    bool updateImageForTranslate() const;
    void setUpdateImageForTranslate(bool value);
    // Keeps the image beside the request, then raises it; the user's clipboard is never involved.
    void requestImageTranslation(const QImage &image);
    // The waiting image, handed over once: the request is lowered and the image let go. A null
    // image when none waits.
    QImage takeImageForTranslate();

    // The target language code of image translation.
    QString toLanguageForImageText() const;
    void setToLanguageForImageText(const QString &value);

    // Whether the translator popup is shown.
    bool isMenuPresented() const;
    void setMenuPresented(bool value);

    // Whether the screen is being frozen for a capture or its region picked: the program's windows
    // step aside, so none is in the picture.
    bool isPickingRegion() const;
    void setPickingRegion(bool value);

    // Every change rebuilds the library window's content; it only ever grows.
    int libraryOpenRequest() const;
    void setLibraryOpenRequest(int value);

Q_SIGNALS:
    void objectWillChange();
    void scrollToTopChanged(bool value);
    void updateImageForTranslateChanged(bool value);
    void toLanguageForImageTextChanged(const QString &value);
    void isMenuPresentedChanged(bool value);
    void isPickingRegionChanged(bool value);
    void libraryOpenRequestChanged(int value);

private:
    template<typename T, typename Signal>
    void publish(T &member, const T &value, Signal changed)
    {
        Q_EMIT objectWillChange();
        member = value;
        Q_EMIT(this->*changed)(value);
    }

    bool m_scrollToTop = true;
    bool m_updateImageForTranslate = false;
    QImage m_imageForTranslate;
    QString m_toLanguageForImageText = QStringLiteral("en");
    bool m_isMenuPresented = false;
    bool m_isPickingRegion = false;
    int m_libraryOpenRequest = 0;
};

} // namespace quillbox
