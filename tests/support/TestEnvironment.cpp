/*
 * Gives the test process, and then each case in it, a private set of home folders by setting
 * environment variables. The constructor makes the process's folder, beginCase moves to a numbered
 * one below it, and endCase returns to the first. The state is static, so one instance must exist
 * before the first case begins.
 */
#include "support/TestEnvironment.h"

#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentLanguageStore.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdlib>
#include <vector>

namespace quillbox::test {

namespace {
QString s_processRoot;
QString s_root;
int s_cases = 0;
QProcessEnvironment s_environmentBeforeCase;
// Kept from case to case: endCase runs the whole list each time and does not empty it.
std::vector<std::function<void()>> s_resets;

void setFolder(const char *variable, const QString &path, QFile::Permissions permissions = {})
{
    QDir().mkpath(path);
    if (permissions)
        QFile::setPermissions(path, permissions);
    qputenv(variable, QFile::encodeName(path));
}

void makeHome(const QString &root)
{
    s_root = root;
    setFolder("HOME", root + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setFolder("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setFolder("XDG_STATE_HOME", root + QStringLiteral("/home/.local/state"));
    setFolder("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    // The XDG specification wants the runtime folder open to its owner alone.
    setFolder("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_dir(QDir::tempPath() + QStringLiteral("/quillbox-test-XXXXXX"))
{
    // Going on without a temporary folder would leave HOME at its real value.
    if (!m_dir.isValid())
        std::abort();
    s_processRoot = m_dir.path();
    makeHome(s_processRoot);
}

TestEnvironment::~TestEnvironment()
{
    // Dropped without being run, while what they captured can still be destroyed before the
    // program's statics go.
    s_resets.clear();
    s_root.clear();
    s_processRoot.clear();
}

QString TestEnvironment::root()
{
    return s_root;
}

void TestEnvironment::beginCase()
{
    // Taken before makeHome changes HOME and the XDG variables, so endCase puts those back along
    // with whatever the case itself set.
    s_environmentBeforeCase = QProcessEnvironment::systemEnvironment();
    UserDefaults::resetForTesting();
    // The folder stays until the process ends: a shared object made during the case may still
    // hold a file in it.
    makeHome(s_processRoot + QStringLiteral("/case-%1").arg(++s_cases));
    // The local stores of an earlier case open again in this one's home, at once: the shared
    // controllers hold them.
    if (CoreDataController::resetForTesting())
        CoreDataController::persistentContainer();
    RecentLanguageStore::resetForTesting();
}

void TestEnvironment::endCase()
{
    // Runs before the environment is restored, so a reset still sees the case's own home.
    for (auto reset = s_resets.rbegin(); reset != s_resets.rend(); ++reset)
        (*reset)();
    UserDefaults::resetForTesting();
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    // Two passes are needed: this one removes variables the case added, the next restores those it
    // changed or removed. After the first case HOME goes from case-1/home back to home under the
    // process's folder.
    for (const QString &name : now.keys()) {
        if (!s_environmentBeforeCase.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    }
    for (const QString &name : s_environmentBeforeCase.keys()) {
        const QString value = s_environmentBeforeCase.value(name);
        if (!now.contains(name) || now.value(name) != value)
            qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    }
    s_root = s_processRoot;
}

void TestEnvironment::afterEachCase(std::function<void()> reset)
{
    // Must not be called from within a reset, since growing the vector can invalidate the
    // iterators endCase is walking.
    s_resets.push_back(std::move(reset));
}

} // namespace quillbox::test
