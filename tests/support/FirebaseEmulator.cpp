/*
 * Runs an emulator as a child process and makes the unsigned tokens it takes. start() finds a free
 * port, builds the command line and hands it to launch(), which forks, executes and polls the port
 * until something answers; a Firestore emulator is then warmed up before it is given out. When a
 * start fails, its text goes into a table by kind that reason() reads, and the object is
 * destroyed, which ends a child still running.
 */
#include "support/FirebaseEmulator.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quillbox::test {

namespace {

// The latest failure of each kind. A start that succeeds does not clear an older entry, so the
// text counts only right after start() gave nothing.
QHash<FirebaseEmulator::Kind, QString> &reasons()
{
    static QHash<FirebaseEmulator::Kind, QString> reasons;
    return reasons;
}

// Listening on port 0 lets the system choose the number. The listener closes on return, so that
// the child can bind the port itself. 0 means failure, which launch() refuses for the emulator's
// own port.
quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// An HTTP answer of any kind: the emulator serves.
bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    // The first bytes are enough and the status is not looked at: even an error page shows that
    // the server behind the port is up.
    return socket.waitForBytesWritten(1000) && socket.waitForReadyRead(2000);
}

// The request with the user's token, and whether its answer began within the time.
bool answersRequest(quint16 port, const QByteArray &path, const QString &token, const QByteArray &body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    // The length is counted in bytes of the encoded body. Only the status line is read back, and
    // the spaces around 200 keep the number from matching inside another word.
    socket.write("POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toLatin1()
                 + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\n\r\n" + body);
    // Generous: its first answers come only once the JVM has compiled the code and the rules.
    return socket.waitForBytesWritten(5000) && socket.waitForReadyRead(120'000) && socket.readLine().contains(" 200 ");
}

// Tokens use the URL-safe alphabet without padding: 10 bytes become 14 characters, not 16 with two
// equals signs.
constexpr auto jwtEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodedPart(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(jwtEncoding);
}

} // namespace

// The token carries the uid twice, as sub and user_id, and names the project in both aud and iss,
// so it must be made for the same project that the request addresses. It expires 3600 seconds
// after it is made.
QString FirebaseEmulator::unsignedIdToken(const CloudUser &user, const QString &projectId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{
        {QStringLiteral("sub"), user.uid()},
        {QStringLiteral("user_id"), user.uid()},
        {QStringLiteral("aud"), projectId},
        {QStringLiteral("iss"), QStringLiteral("https://securetoken.google.com/") + projectId},
        {QStringLiteral("iat"), now},
        {QStringLiteral("auth_time"), now},
        {QStringLiteral("exp"), now + 3600},
        {QStringLiteral("firebase"),
         QJsonObject{{QStringLiteral("sign_in_provider"),
                      user.isAnonymous() ? QStringLiteral("anonymous") : QStringLiteral("custom")}}},
    };
    // The last dot stays although nothing follows it: a token has three parts, and the empty third
    // one is the absent signature.
    return QString::fromLatin1(
        encodedPart({{QStringLiteral("alg"), QStringLiteral("none")}, {QStringLiteral("typ"), QStringLiteral("JWT")}})
        + '.' + encodedPart(claims) + '.');
}

// Unlike the ID token, this one names no project; its audience is a fixed service name and the
// user is in the uid claim.
QString FirebaseEmulator::unsignedCustomToken(const QString &uid)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{
        {QStringLiteral("uid"), uid},
        {QStringLiteral("aud"),
         QStringLiteral("https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit")},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + 3600},
    };
    return QString::fromLatin1(
        encodedPart({{QStringLiteral("alg"), QStringLiteral("none")}, {QStringLiteral("typ"), QStringLiteral("JWT")}})
        + '.' + encodedPart(claims) + '.');
}

FirebaseEmulator::~FirebaseEmulator()
{
    end();
}

QString FirebaseEmulator::rulesPath()
{
    return QStringLiteral(QUILLBOX_SOURCE_DIR "/Quillbox/resources/firestore.rules");
}

std::unique_ptr<FirebaseEmulator> FirebaseEmulator::start(Kind kind)
{
    // The constructor is private, so make_unique cannot reach it. From here on, each return of
    // nullptr also destroys this object, and with it its folder and its child.
    std::unique_ptr<FirebaseEmulator> emulator(new FirebaseEmulator());
    QString failure;
    const quint16 port = freePort();
    if (kind == Kind::Firestore) {
        const QString jar = QStringLiteral(QUILLBOX_FIRESTORE_EMULATOR_JAR);
        const QString java = QStringLiteral(QUILLBOX_JAVA);
        // Checked before anything is launched, so that a missing installation gets a reason of its
        // own rather than a failed start.
        if (jar.isEmpty() || java.isEmpty() || !QFileInfo::exists(jar)) {
            reasons()[kind] = QStringLiteral("the Cloud Firestore emulator of the Google Cloud CLI (and java) is not "
                                             "installed on this machine");
            return nullptr;
        }
        // The warm-up needs the port that launch() has set and a server that answers, so it runs
        // second. If either fails, control falls through to the shared failure text at the end.
        if (emulator->launch({java, QStringLiteral("-Duser.language=en"), QStringLiteral("-cp"), jar,
                              QStringLiteral("com.google.cloud.datastore.emulator.firestore.CloudFirestore"),
                              QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"),
                              QStringLiteral("--port=%1").arg(port), QStringLiteral("--rules=%1").arg(rulesPath())},
                             port, failure)
            && emulator->warmUp(failure))
            return emulator;
    } else {
        const QString firebase = QStringLiteral(QUILLBOX_FIREBASE_TOOLS);
        if (!QFileInfo(firebase).isExecutable()) {
            reasons()[kind] = QStringLiteral("the Firebase command-line tools are not installed in %1 (scripts/test "
                                             "installs them)")
                                  .arg(firebase);
            return nullptr;
        }
        QFile config(emulator->m_folder.filePath(QStringLiteral("firebase.json")));
        // The hub and the logging service get free ports too, since their fixed defaults may be
        // taken by another run on the same machine. Each arg() fills the lowest marker left: %1,
        // then %2, then %3.
        const QByteArray json = QStringLiteral(R"({"emulators": {"singleProjectMode": true, "ui": {"enabled": false},
  "auth": {"host": "127.0.0.1", "port": %1}, "hub": {"host": "127.0.0.1", "port": %2},
  "logging": {"host": "127.0.0.1", "port": %3}}})")
                                    .arg(port)
                                    .arg(freePort())
                                    .arg(freePort())
                                    .toUtf8();
        // The file is closed before the launch, so that its buffered bytes are on disk when the
        // child reads it.
        if (config.open(QIODevice::WriteOnly) && config.write(json) == json.size()) {
            config.close();
            if (emulator->launch({firebase, QStringLiteral("emulators:start"), QStringLiteral("--only"),
                                  QStringLiteral("auth"), QStringLiteral("--project"), QStringLiteral("demo-quillbox"),
                                  QStringLiteral("--config"), config.fileName()},
                                 port, failure))
                return emulator;
        } else {
            failure = QStringLiteral("its configuration could not be written");
        }
    }
    // Reached only when something was tried and failed, with failure filled in, giving for example
    // "the emulator did not start: no private folder or free port".
    reasons()[kind] = QStringLiteral("the emulator did not start: ") + failure;
    return nullptr;
}

bool FirebaseEmulator::warmUp(QString &failure) const
{
    // The emulator's first rules-checked write and query take seconds; they are paid here, so that
    // the first test of a binary runs in the time any other takes.
    const QString project = QStringLiteral("demo-quillbox-warm-up");
    // The user id is the one in the document path below, and the project is used for nothing else
    // here, so the document written stays apart from other projects' data.
    const QString token = unsignedIdToken(CloudUser(QStringLiteral("warm-up"), std::nullopt, false), project);
    const QByteArray documents = "/v1/projects/" + project.toLatin1() + "/databases/(default)/documents";
    // A raw literal ends at the first closing parenthesis followed by a quote. The one in
    // "(default)" is followed by a slash, so it stays part of the text.
    const QByteArray write = R"({"writes": [{"update": {"name": "projects/)" + project.toLatin1()
        + R"(/databases/(default)/documents/users/warm-up/library/w", "fields": {"pkey": {"stringValue": "a"}}},
        "updateMask": {"fieldPaths": ["pkey"]}}]})";
    const QByteArray query = R"({"structuredQuery": {"from": [{"collectionId": "library"}], "where": {"fieldFilter":
        {"field": {"fieldPath": "pkey"}, "op": "EQUAL", "value": {"stringValue": "a"}}}}})";
    // The commit goes first, so that the query for pkey "a" in the same library has a document to
    // match.
    if (answersRequest(m_port, documents + ":commit", token, write)
        && answersRequest(m_port, documents + "/users/warm-up:runQuery", token, query))
        return true;
    failure = QStringLiteral("it did not answer a first write and query");
    return false;
}

QString FirebaseEmulator::reason(Kind kind)
{
    // Gives a null string for a kind that has not failed.
    return reasons().value(kind);
}

FirebaseEmulator *FirebaseEmulator::shared(Kind kind)
{
    // Ended by the destructors at exit; a failed start is not tried again.
    static std::unique_ptr<FirebaseEmulator> firestore = start(Kind::Firestore);
    // Returning here leaves the second static untouched, so a process that asks only for Firestore
    // does not start the Authentication emulator.
    if (kind == Kind::Firestore)
        return firestore.get();
    static std::unique_ptr<FirebaseEmulator> authentication = start(Kind::Authentication);
    return authentication.get();
}

QString FirebaseEmulator::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

// The first argument is the program and must be a path, because execve does not search PATH. On
// true the child is running and answers on the port; on false no child is left and failure says
// why.
bool FirebaseEmulator::launch(const QStringList &arguments, quint16 port, QString &failure)
{
    if (!m_folder.isValid() || port == 0) {
        failure = QStringLiteral("no private folder or free port");
        return false;
    }
    // Everything the child needs is converted before the fork, since allocating memory after it
    // could deadlock if another thread held the allocator's lock.
    const QByteArray log = m_folder.filePath(QStringLiteral("emulator.log")).toLocal8Bit();
    const QByteArray folder = m_folder.path().toLocal8Bit();
    QList<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.append(argument.toLocal8Bit());
    // These pointers lead into storage, which must stay unchanged until execve has used them.
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray program = storage.front();
    m_pid = fork();
    if (m_pid < 0) {
        // 0 stands for no child. Leaving -1 here would break that rule for end() and the
        // destructor.
        m_pid = 0;
        failure = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (m_pid == 0) {
        // Only async-signal-safe calls until exec. Its own process group, so that ending it ends
        // whatever it started and nothing else; and it ends with us, even when a test crashes.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Input comes from /dev/null, so the emulator cannot wait on the terminal. On failure
        // _exit skips the exit handlers and buffers copied from the parent.
        if (input < 0 || output < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0
            || dup2(output, STDERR_FILENO) < 0 || chdir(folder.constData()) != 0)
            _exit(127);
        execve(program.constData(), argv.data(), environ);
        _exit(127);
    }
    // Set by the parent as well as the child, because either may run first and end() needs the
    // group to exist.
    setpgid(m_pid, m_pid);
    m_port = port;
    // Generous: two JVMs and a node start at once on a loaded machine.
    const QDeadlineTimer deadline(std::chrono::seconds(120));
    while (!deadline.hasExpired()) {
        if (answers(port))
            return true;
        int status = 0;
        // WNOHANG gives 0 while the child runs and its id once it has exited. That also reaps it,
        // so the id is forgotten at once: the system may give it to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            QFile output(QString::fromLocal8Bit(log));
            output.open(QIODevice::ReadOnly);
            // The end of the log, at most 400 bytes, is where a failing program usually says why.
            failure = QStringLiteral("it exited: ") + QString::fromLocal8Bit(output.readAll().right(400));
            return false;
        }
        QThread::msleep(200);
    }
    failure = QStringLiteral("it did not answer within two minutes");
    end();
    return false;
}

void FirebaseEmulator::end()
{
    if (m_pid <= 0)
        return;
    // A negative id signals the whole process group, so helpers that the tools started are told to
    // stop too.
    kill(-m_pid, SIGTERM);
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            // After ten seconds the group is killed outright, and the blocking wait then reaps the
            // child.
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        QThread::msleep(50);
    }
    // Makes a second call harmless, as when launch() has timed out and the destructor follows.
    m_pid = 0;
}

} // namespace quillbox::test
