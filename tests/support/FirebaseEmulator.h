#pragma once

#include "Quillbox/platform/cloud/CloudUser.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

namespace quillbox::test {

// One of the official Firebase emulators, run as a child process on free loopback ports and ended
// by its process id. The Firestore emulator is the Google Cloud CLI's jar, run with java; the
// Authentication emulator comes from the Firebase command-line tools that the test set-up installs
// into the build folder.
class FirebaseEmulator
{
public:
    enum class Kind { Firestore, Authentication };

    ~FirebaseEmulator();
    FirebaseEmulator(const FirebaseEmulator &) = delete;
    FirebaseEmulator &operator=(const FirebaseEmulator &) = delete;

    // A started emulator; none when it is not installed or did not come up, and then reason()
    // says why.
    static std::unique_ptr<FirebaseEmulator> start(Kind kind);
    static QString reason(Kind kind);

    // The process-wide emulator of that kind, started on first use and ended at exit; nullptr as
    // start() gives none.
    static FirebaseEmulator *shared(Kind kind);

    // "127.0.0.1:<port>", the form FIRESTORE_EMULATOR_HOST and FIREBASE_AUTH_EMULATOR_HOST take.
    QString host() const;

    // The rules every Firestore emulator enforces: the program's own rules file.
    static QString rulesPath();
    // The unsigned ID token the Firestore emulator takes for a user of the project.
    static QString unsignedIdToken(const CloudUser &user, const QString &projectId);
    // A custom token for that user id as the Authentication emulator takes it: unsigned.
    static QString unsignedCustomToken(const QString &uid);

private:
    FirebaseEmulator() = default;
    bool launch(const QStringList &arguments, quint16 port, QString &failure);
    bool warmUp(QString &failure) const;
    void end();

    pid_t m_pid = 0;
    quint16 m_port = 0;
    QTemporaryDir m_folder;
};

} // namespace quillbox::test
