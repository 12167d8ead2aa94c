#pragma once

#include "Quillbox/shell/Mac_RegularWindowID.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quillbox {

class AppState;
class Mac_MainViewModel;
class StyledButton;

// The input card's cluster at the end of its action row: the camera, which translates a region of
// the screen in the image window, and the Improve and Explain pills, each opening its panel under
// the text and closing the other. The pills are disabled while the source text is empty (spaces
// count as text); the camera always works.
class Mac_SectionActionsView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SectionActionsView)

public:
    // Lets the user pick a region of the screen: its PNG data, empty when cancelled.
    using ScreenCapture = std::function<QCoro::Task<QByteArray>()>;
    // How long the screen is given to repaint where the closed popup was before it is captured.
    static constexpr std::chrono::milliseconds popupClosingDelay{200};

    Mac_SectionActionsView(Mac_MainViewModel &viewModel, AppState &appState,
                           std::function<void(Mac_RegularWindowID)> openWindow, QWidget *parent = nullptr);
    ~Mac_SectionActionsView() override;

    void toggleImprovePanel();
    void toggleHowWeUsePanel();
    // Closes the popup, lets the user pick a region and opens the image window on it, handing the
    // picture over in memory. A cancelled capture opens nothing; the clipboard is never touched.
    // A press while a capture runs does nothing.
    QCoro::Task<> startImageTranslation();
    bool isCapturing() const { return m_isCapturing; }
    // The screen's own region picker unless another is given.
    void setScreenCapture(ScreenCapture capture);

    StyledButton *cameraButton() const { return m_cameraButton; }
    StyledButton *improvePill() const { return m_improvePill; }
    StyledButton *explainPill() const { return m_explainPill; }

private:
    void refresh();

    Mac_MainViewModel &m_viewModel;
    AppState &m_appState;
    std::function<void(Mac_RegularWindowID)> m_openWindow;
    ScreenCapture m_screenCapture;
    bool m_isCapturing = false;
    StyledButton *m_cameraButton;
    StyledButton *m_improvePill;
    StyledButton *m_explainPill;
};

} // namespace quillbox
