#pragma once

#include <QString>

class QThreadPool;

namespace quillbox {

// A pool of one thread for work that lives as long as the process and uses what does too (loaded
// libraries, their data, other statics). Those are destroyed once main returns, and work still
// running then would use them after they are gone. So when the application object ends, each such
// pool drops the work that has not started and waits for the work that has.
class WorkerThread
{
public:
    // A new pool of one thread, never deleted, with the thread's name.
    static QThreadPool *create(const QString &name);
};

} // namespace quillbox
