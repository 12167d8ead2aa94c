#include "Quillbox/design/Palette.h"
#include "Quillbox/insight/Mac_HowWeUsePanel.h"
#include "tests/desktop/AtspiReader.h"
#include "tests/insight/InsightTesting.h"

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
    const QString applicationName = QStringLiteral("quillbox-chat-%1").arg(QCoreApplication::applicationPid());
    QCoreApplication::setApplicationName(applicationName);
    viewModel->setHowWeUseMessages({{QUuid::createUuid(), Mac_HowWeUseMessage::Role::Ai, "It is **joy**.", false}});
    viewModel->setHowWeUseDraft("Why?");
    Mac_HowWeUsePanel panel(*viewModel, service, Palette::explainTint());
    panel.resize(460, 300);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));

    ASSERT_FALSE(AtspiReader::accessibilityBusAddress().isEmpty());
    const QList<SeenObject> seen = AtspiReader::readFromAnotherThread(applicationName);
    const std::optional<SeenObject> input = AtspiReader::find(seen, "chat.input");
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->isFocusable);
    const std::optional<SeenObject> send = AtspiReader::find(seen, "chat.send");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->role, pushButtonRole);
    EXPECT_TRUE(send->isFocusable);
    EXPECT_TRUE(gateway.requests().isEmpty());
}
