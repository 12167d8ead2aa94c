/*
 * Opens the chat panel in this process and reads it back over the accessibility bus, to show that
 * the follow-up field and the send button can be found by role and name and are focusable. The
 * panel lives on the GUI thread while the walk runs off it, because the GUI thread has to answer
 * the reader's calls.
 */
#include "Quillbox/design/Palette.h"
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"
#include "support/AtspiTreeReader.h"
#include "tests/insight/model/InsightTesting.h"

#include <QThread>
#include <QWindow>

using namespace quillbox;
using namespace quillbox::test;

namespace {

class ExplainChatOverAtspi : public InsightTest
{
};

} // namespace

TEST_F(ExplainChatOverAtspi, AScreenReaderReachesTheFollowUpFieldAndTheSendButton)
{
    // The process id keeps the name apart from other runs on the same bus, since the application
    // is looked up by name.
    const QString applicationName = QStringLiteral("quillbox-chat-%1").arg(QCoreApplication::applicationPid());
    QCoreApplication::setApplicationName(applicationName);
    viewModel->setHowWeUseMessages({{QUuid::createUuid(), Mac_HowWeUseMessage::Role::Ai, "It is **joy**.", false}});
    viewModel->setHowWeUseDraft("Why?");
    Mac_HowWeUsePanel panel(*viewModel, service, Palette::explainTint());
    panel.resize(460, 300);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));

    const QString address = AtspiTreeReader::accessibilityBusAddress();
    ASSERT_FALSE(address.isEmpty());
    AtspiTreeReader atspi(address);
    QList<AtspiObject> seen;
    ASSERT_TRUE(offGuiThread([&] {
        // The application registers with the registry shortly after it starts.
        for (int attempt = 0; attempt < 50 && seen.isEmpty(); ++attempt) {
            seen = atspi.objectsOf(applicationName, 400);
            if (seen.isEmpty())
                QThread::msleep(100);
        }
    }));
    // A screen reader finds them by what a person hears: the role and the name.
    const auto find = [&seen](uint role, const QString &name) -> std::optional<AtspiObject> {
        for (const AtspiObject &object : seen)
            if (object.role == role && object.name == name)
                return object;
        return std::nullopt;
    };
    const std::optional<AtspiObject> input = find(AtspiTreeReader::textRole, QStringLiteral("Ask a follow-up..."));
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->isFocusable);
    const std::optional<AtspiObject> send = find(AtspiTreeReader::pushButtonRole, QStringLiteral("Send"));
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->isFocusable);
    // Showing the panel and reading its tree must not send the draft or anything else through the
    // gateway.
    EXPECT_TRUE(gateway.requests().isEmpty());
}
