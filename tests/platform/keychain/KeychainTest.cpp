#include "Quillbox/platform/keychain/CachedKeychain.h"
#include "Quillbox/platform/keychain/FileKeychain.h"
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include "support/FileMode.h"
#include "support/NeededLibraries.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

using Status = Keychain::Status;

const Keychain::ItemKey item{QStringLiteral("service"), QStringLiteral("group"), QStringLiteral("account")};

class FileKeychainTest : public testing::Test
{
protected:
    // Each case starts without the file another case may have left, damaged or not.
    void SetUp() override { QFile::remove(path); }

    // Declared before the keychain, which is built from it: members are initialised in the order
    // of their declaration.
    const QString path = test::TestEnvironment::root() + QStringLiteral("/data/keychain.json");
    FileKeychain keychain{path};
};

TEST_F(FileKeychainTest, TellsFoundFromNotFoundPerServiceGroupAndAccount)
{
    EXPECT_EQ(keychain.read(item).status, Status::NotFound) << "no file yet";
    // The length is given because the value starts with a NUL: one NUL, one 0xff and the seven
    // characters of " secret" make 9 bytes. Without it the literal would end at the first byte.
    const QByteArray value("\x00\xff secret", 9);
    ASSERT_TRUE(keychain.write(item, value));

    EXPECT_EQ(keychain.read(item), (Keychain::ReadResult{Status::Found, value}));
    struct Case {
        const char *name;
        Keychain::ItemKey key;
    };
    // Each key differs from the stored one in a single field, so a keychain that ignored that
    // field would find the item and fail the case.
    const Case others[] = {
        {"other service", {QStringLiteral("other"), item.accessGroup, item.account}},
        {"other access group", {item.service, QStringLiteral("other"), item.account}},
        {"other account", {item.service, item.accessGroup, QStringLiteral("other")}},
    };
    for (const Case &c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keychain.read(c.key).status, Status::NotFound);
    }

    ASSERT_TRUE(keychain.write(item, "replaced"));
    EXPECT_EQ(keychain.read(item).value, "replaced");
    // A second object on the same path shares no memory with the first, so the value can only come
    // from the file.
    EXPECT_EQ(FileKeychain(path).read(item).value, "replaced") << "kept on disk";
    ASSERT_TRUE(keychain.remove(item));
    EXPECT_EQ(keychain.read(item).status, Status::NotFound);
    EXPECT_TRUE(keychain.remove(item)) << "removing nothing is no failure";
}

TEST_F(FileKeychainTest, FileIsReadableByItsOwnerOnlyEvenAfterItsModeWasWidened)
{
    ASSERT_TRUE(keychain.write(item, "secret"));
    EXPECT_EQ(test::fileMode(path), 0600u);
    EXPECT_EQ(test::fileMode(QFileInfo(path).path()), 0700u) << "nor can others list its folder";

    // Widens the file to 0644. The next write has to bring back 0600 rather than keep the mode it
    // finds.
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(keychain.write(item, "secret again"));
    EXPECT_EQ(test::fileMode(path), 0600u);
}

TEST_F(FileKeychainTest, DamagedFileIsUnusableAndNotOverwritten)
{
    ASSERT_TRUE(keychain.write(item, "secret"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"items\": [trunc");
    file.close();

    // Damage must not pass for "not found": a caller told that would store a new value and lose
    // what the file still held. So the read says Unusable, both changes are refused, and the bytes
    // stay as they were.
    EXPECT_EQ(keychain.read(item).status, Status::Unusable);
    EXPECT_FALSE(keychain.write(item, "other"));
    EXPECT_FALSE(keychain.remove(item));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{\"items\": [trunc");
}

// Counts what reaches it; each item is held in memory.
class CountingKeychain final : public Keychain
{
public:
    ReadResult read(const ItemKey &key) override
    {
        // Counted before the status is chosen, so a read that ends as Unusable or NotFound counts
        // too.
        ++reads;
        if (unusable)
            return {Status::Unusable, {}};
        // Items are keyed by account alone, so keys used with this class must differ in their
        // account.
        return items.contains(key.account) ? ReadResult{Status::Found, items.value(key.account)}
                                           : ReadResult{Status::NotFound, {}};
    }
    bool write(const ItemKey &key, const QByteArray &value) override
    {
        // A refused write leaves the stored item as it was, which lets a test tell the old value
        // from the refused one.
        if (refuses)
            return false;
        items.insert(key.account, value);
        return true;
    }
    bool remove(const ItemKey &key) override
    {
        items.remove(key.account);
        return true;
    }

    int reads = 0;
    bool unusable = false;
    bool refuses = false;
    QHash<QString, QByteArray> items;
};

TEST(CachedKeychainTest, EachItemIsReadFromTheKeychainOncePerSession)
{
    auto owned = std::make_unique<CountingKeychain>();
    // Taken before the pointer is moved away. The object itself stays where it is, now owned by
    // the cache, so the test can still set its flags and read its counter.
    CountingKeychain &counting = *owned;
    counting.items.insert(item.account, "secret");
    CachedKeychain keychain(std::move(owned));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keychain.read(item), (Keychain::ReadResult{Status::Found, "secret"}));
    const Keychain::ItemKey missing{item.service, item.accessGroup, QStringLiteral("missing")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keychain.read(missing).status, Status::NotFound);
    // Six reads reached the cache and two went through, one for each key. The miss is remembered
    // just as the found value is.
    EXPECT_EQ(counting.reads, 2);

    // What it stores or removes is known without reading it back.
    ASSERT_TRUE(keychain.write(missing, "new"));
    EXPECT_EQ(keychain.read(missing).value, "new");
    ASSERT_TRUE(keychain.remove(item));
    EXPECT_EQ(keychain.read(item).status, Status::NotFound);
    EXPECT_EQ(counting.reads, 2);
}

TEST(CachedKeychainTest, WhatTheKeychainCouldNotAnswerIsAskedAgain)
{
    auto owned = std::make_unique<CountingKeychain>();
    CountingKeychain &counting = *owned;
    CachedKeychain keychain(std::move(owned));

    counting.unusable = true;
    EXPECT_EQ(keychain.read(item).status, Status::Unusable);
    counting.unusable = false;
    EXPECT_EQ(keychain.read(item).status, Status::NotFound);
    // The Unusable answer was not remembered, so the second read went through as well and learned
    // that the item is missing.
    EXPECT_EQ(counting.reads, 2);

    // A write the keychain refused leaves the remembered answer in doubt.
    counting.items.insert(item.account, "elsewhere");
    // The cache now remembers NotFound while the keychain behind it holds "elsewhere". If the
    // refused write left that answer standing, or stored "refused" in its place, the next read
    // would be wrong; it has to go through, as the third read.
    counting.refuses = true;
    EXPECT_FALSE(keychain.write(item, "refused"));
    EXPECT_EQ(keychain.read(item).value, "elsewhere");
    EXPECT_EQ(counting.reads, 3);
}

TEST(KeychainChoiceTest, WithoutASessionBusTheFallbackFileServes)
{
    // Nothing listens at this path, so connecting to the bus fails.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(test::TestEnvironment::root()) + "/no-bus");

    EXPECT_EQ(SecretServiceKeychain::connect(), nullptr);
    // Unwraps the shared keychain to see what was chosen. The inner cast is to a reference and
    // throws if there is no cache in front; the outer one is to a pointer and gives null for
    // another kind of keychain.
    auto *file = dynamic_cast<FileKeychain *>(&dynamic_cast<CachedKeychain &>(Keychain::shared()).keychain());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path(), FileKeychain::defaultPath());
    EXPECT_TRUE(
        FileKeychain::defaultPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/quillbox/")));
    ASSERT_TRUE(Keychain::shared().write(item, "secret"));
    EXPECT_EQ(test::fileMode(FileKeychain::defaultPath()), 0600u);
}

TEST(KeychainChoiceTest, LibsecretIsNotLoadedWithTheProgram)
{
    const QStringList needed = test::neededLibraries();
    // With an empty list the loop below would check nothing and the test would pass without proof.
    EXPECT_FALSE(needed.isEmpty());
    for (const QString &library : needed)
        EXPECT_FALSE(library.startsWith(QLatin1String("libsecret"))) << library.toStdString();
}

TEST(KeychainChoiceTest, BusThatNeverAnswersIsGivenUpAtTheDeadline)
{
    // Accepts connections and never says a word.
    QLocalServer silent;
    const QString socket = test::TestEnvironment::root() + QStringLiteral("/silent-bus");
    ASSERT_TRUE(silent.listen(socket));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(SecretServiceKeychain::connect(300ms), nullptr);
    // The bound is far above the 300 ms deadline, so a busy machine does not fail the test, yet a
    // wait without a deadline would.
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace
