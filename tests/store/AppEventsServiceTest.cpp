/*
 * Checks what the app events service announces for identifying, login and registration. A table
 * pairs a call with the notification name and user info it must produce, and one loop runs the
 * rows against the shared service while a recorder listens.
 */
#include "Quillbox/store/AppEventsService.h"

#include "support/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

using test::NotificationRecorder;

TEST(AppEventsService, EachOperationPostsOneNotificationAboutTheSharedInstance)
{
    struct Case {
        const char *name;
        std::function<void(const AppEventsService &)> post;
        QString notification;
        QVariantMap userInfo;
    };
    const QString identify = QString::fromLatin1(AppEventsService::identifyNotification);
    const QString event = QString::fromLatin1(AppEventsService::eventNotification);
    const Case cases[] = {
        {"identify with e-mail",
         [](const AppEventsService &s) { s.postIdentify(QStringLiteral("uid-1"), QStringLiteral("a@b.example")); },
         identify,
         {{"userID", "uid-1"}, {"email", "a@b.example"}}},
        {"identify with an empty e-mail",
         [](const AppEventsService &s) { s.postIdentify(QStringLiteral("uid-2"), QString()); },
         identify,
         {{"userID", "uid-2"}}},
        {"identify without e-mail",
         [](const AppEventsService &s) { s.postIdentify(QStringLiteral("uid-3"), std::nullopt); },
         identify,
         {{"userID", "uid-3"}}},
        {"login", [](const AppEventsService &s) { s.postLogin(); }, event, {{"eventName", "login"}}},
        {"registration",
         [](const AppEventsService &s) { s.postRegistration(); },
         event,
         {{"eventName", "registration"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and before the post, so the count below covers this row's
        // notification alone.
        NotificationRecorder recorder;
        c.post(AppEventsService::shared());
        ASSERT_EQ(recorder.posted().size(), 1);
        EXPECT_EQ(recorder.posted().at(0).name, c.notification);
        EXPECT_EQ(recorder.posted().at(0).object, &AppEventsService::shared());
        // The whole map is compared, so a surplus key fails as well: uid-2 and uid-3 must give no
        // email key at all, whether the e-mail was an empty string or nullopt.
        EXPECT_EQ(recorder.posted().at(0).userInfo, c.userInfo);
    }
}
