#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"
#include "support/CloudAwait.h"
#include "support/FirebaseEmulator.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Two copies of the program, each with a home of its own as on two computers, signed in to one
// account on the Firebase emulators through the sign-in link: what one saves to its library, the
// other's library holds after its next pull (the sign-in, or the next start).

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

constexpr auto projectId = "demo-quillbox";
constexpr auto optionsName = "FirebaseOptions";
const QString accountId = QStringLiteral("reader-on-two-computers");

// Both installations keep their session in the desktop's one keyring, which outlives the test and
// its emulators: a session left there by an earlier run names a refresh token no emulator knows.
void forgetKeptSession()
{
    if (const std::unique_ptr<SecretServiceKeychain> keyring = SecretServiceKeychain::connect())
        keyring->remove({QString::fromLatin1(FirebaseCloudAuth::keychainService), QString(),
                         QStringLiteral("session.") + QString::fromLatin1(projectId)});
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        FAIL() << "cannot write " << path.toStdString();
}

// One installation of the program: its home with the XDG folders, its bundle (Info.json naming
// the Firebase options file beside it) and the running program.
class Installation
{
public:
    Installation(const QString &name, const Gateway &gateway, const QString &firestoreHost, const QString &authHost)
        : m_home(TestEnvironment::root() + QLatin1Char('/') + name)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, QString> folders[] = {
            {"HOME", m_home},
            {"XDG_CONFIG_HOME", m_home + QStringLiteral("/.config")},
            {"XDG_DATA_HOME", m_home + QStringLiteral("/.local/share")},
            {"XDG_STATE_HOME", m_home + QStringLiteral("/.local/state")},
            {"XDG_CACHE_HOME", m_home + QStringLiteral("/.cache")},
            {"XDG_RUNTIME_DIR", m_home + QStringLiteral("/.runtime")},
        };
        for (const auto &[variable, path] : folders) {
            QDir().mkpath(path);
            m_environment.insert(QString::fromLatin1(variable), path);
        }
        QFile::setPermissions(m_home + QStringLiteral("/.runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment.insert(QStringLiteral("FIRESTORE_EMULATOR_HOST"), firestoreHost);
        m_environment.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), authHost);

        const QString bundle = m_home + QStringLiteral("/bundle");
        const QJsonObject info{{QStringLiteral("FIREBASE_FILE_NAME"), QString::fromLatin1(optionsName)},
                               {QStringLiteral("deployment"), gateway.deploymentSettings()}};
        writeFile(bundle + QStringLiteral("/Info.json"), QJsonDocument(info).toJson());
        writeFile(bundle + QLatin1Char('/') + QString::fromLatin1(optionsName) + QStringLiteral(".plist"),
                  QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>API_KEY</key><string>demo-api-key</string>
<key>PROJECT_ID</key><string>)")
                      + projectId + R"(</string>
<key>GOOGLE_APP_ID</key><string>1:1:web:1</string>
</dict></plist>
)");
        m_environment.insert(QStringLiteral("QUILLBOX_INFO"), bundle + QStringLiteral("/Info.json"));

        QSettings defaults(m_home + QStringLiteral("/.config/quillbox/quillbox.ini"), QSettings::IniFormat);
        defaults.setValue(QStringLiteral("sourceLangCode"), QStringLiteral("en"));
        defaults.setValue(QStringLiteral("targetLangCode"), QStringLiteral("de"));
    }
    ~Installation() { stop(); }
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;

    bool start()
    {
        m_output.clear();
        m_program.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        m_program.setProcessEnvironment(m_environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start();
        return spinUntil(
            [&] {
                m_output += QString::fromUtf8(m_program.readAllStandardOutput());
                return m_output.contains(QStringLiteral("Quillbox started"));
            },
            60s);
    }
    void stop()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        if (!m_program.waitForFinished(20'000)) {
            m_program.kill();
            m_program.waitForFinished(10'000);
        }
    }
    qint64 pid() const { return m_program.processId(); }

    // Opens a link as the browser does: a second launch in the same home hands it to the running
    // program and ends.
    bool openLink(const QUrl &url)
    {
        QProcess launch;
        launch.setProcessEnvironment(m_environment);
        launch.setProcessChannelMode(QProcess::ForwardedChannels);
        launch.start(QStringLiteral(QUILLBOX_PROGRAM), {url.toString(QUrl::FullyEncoded)});
        return spinUntil([&] { return launch.state() == QProcess::NotRunning; }, 60s)
            && launch.exitStatus() == QProcess::NormalExit && launch.exitCode() == 0;
    }

    // The account whose data the program's local store holds, as the program keeps it.
    QString lastActiveUid() const
    {
        const QSettings suite(m_home + QStringLiteral("/.config/quillbox/")
                                  + QString::fromLatin1(UserDefaults::appGroupSuiteName) + QStringLiteral(".ini"),
                              QSettings::IniFormat);
        return suite.value(QStringLiteral("session.lastActiveUid")).toString();
    }

private:
    QString m_home;
    QProcessEnvironment m_environment;
    QProcess m_program;
    QString m_output;
};

class CloudSyncDesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_firestore = FirebaseEmulator::shared(FirebaseEmulator::Kind::Firestore);
        m_authentication = FirebaseEmulator::shared(FirebaseEmulator::Kind::Authentication);
        for (const auto &[emulator, kind] : {std::pair(m_firestore, FirebaseEmulator::Kind::Firestore),
                                             std::pair(m_authentication, FirebaseEmulator::Kind::Authentication)}) {
            if (!emulator)
                GTEST_SKIP() << "Cloud tests skipped: " << FirebaseEmulator::reason(kind).toStdString();
        }
        ASSERT_TRUE(AtspiSession::ensure());
        forgetKeptSession();
        gateway.on("/v2/translate/stream")
            .stream({Gateway::deltaEvent(QStringLiteral("Hallo")), Gateway::deltaEvent(QStringLiteral(" Welt")),
                     Gateway::Chunk("event: done\ndata: {}\n\n")});
        gateway.on("/v1/word-analysis").stream({Gateway::Chunk("event: done\ndata: {}\n\n")});

        // The test reads the account's area as the account itself, to know when a push landed.
        qputenv("FIRESTORE_EMULATOR_HOST", m_firestore->host().toUtf8());
        m_cloud = std::make_unique<FirebaseCloudDocuments>(FirebaseCloudDocuments::Configuration{
            QString::fromLatin1(projectId), [](bool) -> QCoro::Task<std::optional<QString>> {
                co_return FirebaseEmulator::unsignedIdToken(CloudUser(accountId, std::nullopt, false),
                                                            QString::fromLatin1(projectId));
            }});
        first = std::make_unique<Installation>(QStringLiteral("first-computer"), gateway, m_firestore->host(),
                                               m_authentication->host());
        second = std::make_unique<Installation>(QStringLiteral("second-computer"), gateway, m_firestore->host(),
                                                m_authentication->host());
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        forgetKeptSession();
    }

    // The link the web sign-in page sends back, with a custom token of the one account.
    static QUrl signInLink()
    {
        QUrl link(QStringLiteral("quillbox://signin"));
        link.setQuery(QUrlQuery{{QStringLiteral("token"), FirebaseEmulator::unsignedCustomToken(accountId)}});
        return link;
    }

    // The program takes the link it did not ask for after the user confirms it.
    static void signIn(Installation &installation)
    {
        ASSERT_TRUE(installation.openLink(signInLink()));
        // Clicked again while the dialog is still there: a click may come before the window is placed.
        ASSERT_TRUE(clickUntil(
            installation.pid(), QStringLiteral("Sign In"), [&] { return installation.lastActiveUid() == accountId; },
            90s))
            << "the confirmed sign-in link signs in";
    }

    // The source texts of the account's saved words, as the cloud holds them.
    QStringList cloudLibrary() const
    {
        const CloudQuerySnapshot library = awaitCloud(
            m_cloud->getDocuments(CloudDocuments::collection("users").document(accountId).collection("library")));
        QStringList words;
        for (const CloudDocumentSnapshot &document : library.documents)
            words.append(document.fields().value(QStringLiteral("sourceWord")).toString());
        return words;
    }

    // The first pull of a new account ends by marking its areas migrated.
    bool firstPullEnded() const
    {
        const CloudDocumentSnapshot user
            = awaitCloud(m_cloud->getDocument(CloudDocuments::collection("users").document(accountId)));
        return user.fields().contains(QStringLiteral("historySchemaVersion"));
    }

    // Opens the program's popup from its tray icon, translates the text into "Hallo Welt" and
    // leaves the popup open.
    static void translate(Installation &installation, const QString &text)
    {
        const qint64 pid = installation.pid();
        if (!popupIsMapped(pid)) {
            std::optional<QRect> icon;
            ASSERT_TRUE(spinUntil([&] { return (icon = trayIconFrame(pid)).has_value(); }, 60s)) << "no tray icon";
            ASSERT_TRUE(clickAt(icon->center()));
            ASSERT_TRUE(spinUntil([&] { return popupIsMapped(pid); }, 30s));
        }
        ASSERT_TRUE(translateInPopup(pid, text));
    }

    // Translates the text until the popup says the pair is in the library (the pull that brings
    // it may still run when the first answer arrives).
    static bool popupShowsSaved(Installation &installation, const QString &text)
    {
        const qint64 pid = installation.pid();
        return spinUntil(
            [&] {
                translate(installation, text);
                return spinUntil([&] { return elementNamed(pid, QStringLiteral("Remove from library")).has_value(); },
                                 10s);
            },
            120s);
    }

    // Translates the text and saves the pair with the popup's bookmark.
    static void saveFromPopup(Installation &installation, const QString &text)
    {
        const qint64 pid = installation.pid();
        translate(installation, text);
        // The bookmark shows once the answer is complete, for a signed-in user only.
        ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Save to library")).has_value(); }, 60s));
        ASSERT_TRUE(clickUntil(
            pid, QStringLiteral("Save to library"),
            [&] { return elementNamed(pid, QStringLiteral("Remove from library")).has_value(); }, 90s));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s));
    }

    Gateway gateway;
    std::unique_ptr<Installation> first;
    std::unique_ptr<Installation> second;

private:
    const FirebaseEmulator *m_firestore = nullptr;
    const FirebaseEmulator *m_authentication = nullptr;
    std::unique_ptr<FirebaseCloudDocuments> m_cloud;
};

TEST_F(CloudSyncDesktopTest, AWordSavedOnOneComputerIsInTheOthersLibrary)
{
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(second->start());

    // The first computer signs in, pulls the empty library and saves a word to it.
    signIn(*first);
    ASSERT_TRUE(spinUntil([&] { return firstPullEnded(); }, 60s));
    saveFromPopup(*first, QStringLiteral("Hello world"));
    ASSERT_TRUE(spinUntil([&] { return cloudLibrary() == QStringList{QStringLiteral("Hello world")}; }, 60s))
        << cloudLibrary().join(QLatin1Char(',')).toStdString();

    // The second signs in to the same account; its pull brings the word.
    signIn(*second);
    EXPECT_TRUE(popupShowsSaved(*second, QStringLiteral("Hello world")));

    // The second saves a word; the first has it after its next start, which pulls for the kept session.
    saveFromPopup(*second, QStringLiteral("Good morning"));
    ASSERT_TRUE(spinUntil([&] { return cloudLibrary().contains(QStringLiteral("Good morning")); }, 60s));
    first->stop();
    ASSERT_TRUE(first->start());
    EXPECT_TRUE(popupShowsSaved(*first, QStringLiteral("Good morning")));
}

} // namespace
