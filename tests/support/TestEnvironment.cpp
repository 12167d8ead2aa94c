#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace quillbox::test {

namespace {
QString s_root;

void setFolder(const char *variable, const QString &path, QFile::Permissions permissions = {})
{
    QDir().mkpath(path);
    if (permissions)
        QFile::setPermissions(path, permissions);
    qputenv(variable, QFile::encodeName(path));
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_dir(QDir::tempPath() + QStringLiteral("/quillbox-test-XXXXXX"))
{
    if (!m_dir.isValid())
        std::abort();
    s_root = m_dir.path();
    setFolder("HOME", s_root + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", s_root + QStringLiteral("/home/.config"));
    setFolder("XDG_DATA_HOME", s_root + QStringLiteral("/home/.local/share"));
    setFolder("XDG_STATE_HOME", s_root + QStringLiteral("/home/.local/state"));
    setFolder("XDG_CACHE_HOME", s_root + QStringLiteral("/home/.cache"));
    setFolder("XDG_RUNTIME_DIR", s_root + QStringLiteral("/runtime"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestEnvironment::~TestEnvironment()
{
    s_root.clear();
}

QString TestEnvironment::root()
{
    return s_root;
}

} // namespace quillbox::test
