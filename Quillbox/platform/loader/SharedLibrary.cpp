#include "Quillbox/platform/loader/SharedLibrary.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(loaderLog, "platform.loader")

QString lastError()
{
    const char *error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

// The folder of the running program's file, symbolic links resolved (the installed program is
// linked from the path); it needs no application object.
QString programFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

SharedLibrary::SharedLibrary(const char *fileName, const char *feature, Location location)
    : m_fileName(QString::fromLatin1(fileName))
    , m_feature(QString::fromLatin1(feature))
{
    // A bare file name, looked up by the dynamic linker in its configured folders only, or beside
    // the program.
    Q_ASSERT(!m_fileName.contains(u'/'));
    QByteArray path(fileName);
    if (location == Location::besideProgram) {
        const QString folder = programFolder();
        if (folder.isEmpty()) {
            fail(QStringLiteral("the program's folder is unknown"));
            return;
        }
        path = QFile::encodeName(folder + u'/' + m_fileName);
    }
    m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        fail(lastError());
}

// Deliberately not closed: the entry points handed out stay valid, and unloading a library that
// started threads or registered exit handlers is unsafe.
SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::isUsable() const
{
    return m_handle && m_error.isEmpty();
}

QString SharedLibrary::errorString() const
{
    return m_error;
}

void *SharedLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address)
        fail(QStringLiteral("%1 has no %2 (%3)").arg(m_fileName, QString::fromLatin1(name), lastError()));
    return address;
}

void SharedLibrary::fail(const QString &reason)
{
    // Only the first failure: the rest follow from it.
    if (!m_error.isEmpty())
        return;
    m_error = reason;
    qCWarning(loaderLog).noquote() << m_feature << "is unavailable:" << m_fileName << "cannot be used:" << reason;
}

} // namespace quillbox
