#include "Quillbox/checker/model/AXTextWriter.h"

#include "Quillbox/checker/model/Mac_HTMLRichProvider.h"
#include "Quillbox/checker/model/Mac_SlackQuillProvider.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/input/InputEvents.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include <QLoggingCategory>

#include <deque>

using namespace std::chrono_literals;

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(writerLog, "QuillboxMac.AXTextWriter")

constexpr auto kRetryDelay = 60ms;
constexpr int kRetriesWhileAttemptAtMost = 1;
// How long the application may take to answer the copy, and to read the paste; both waits end as
// soon as it does. A loaded machine takes seconds where an idle one takes milliseconds.
constexpr auto kCopyLimit = 3s;
constexpr auto kPasteReadLimit = 5s;
constexpr auto kClickDelay = 60ms;
constexpr auto kSelectAllDelay = 50ms;
// After a deletion, and after the paste's last read: a paste may read several types in turn.
constexpr auto kRestoreDelay = 300ms;
constexpr qsizetype kWholeFieldLimit = 1000;

using Request = AXTextWriter::Request;

// Writes wait for the one that runs; a chain ends when its last step lets go of it.
struct Writes {
    bool running = false;
    std::deque<Request> waiting;
};

Writes &writes()
{
    static Writes queue;
    return queue;
}

void begin(const std::shared_ptr<struct Chain> &chain);

struct Chain {
    explicit Chain(Request request)
        : request(std::move(request))
    {
    }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;

    Request request;
    // The window that had the keyboard when the write began; keys and clicks go only while it still does.
    std::optional<InputEvents::KeyWindow> keyWindow;

    ~Chain()
    {
        Writes &queue = writes();
        if (queue.waiting.empty()) {
            queue.running = false;
            return;
        }
        Request next = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        Scheduler::shared().schedule(0ms, [next = std::move(next)] { begin(std::make_shared<Chain>(next)); });
    }
};

struct PassContext {
    std::shared_ptr<Chain> chain;
    bool shiftClickAllowed = true;
    QList<PasteboardItem> saved;
    quint64 countBeforeCopy = 0;
    std::optional<QString> appId;

    Request &request() const { return chain->request; }
};

// Nothing is typed or clicked once the field lost the focus, or once the keyboard is with a window
// other than the one of the field's application that had it when the write began: the keys would
// land in another application. A write stopped here sends nothing more.
bool keysReachTheField(PassContext &pass)
{
    WriteBackField &field = *pass.request().element;
    if (!field.holdsFocus()) {
        qCDebug(writerLog) << "replace: the field lost the focus → write stopped";
        return false;
    }
    const std::optional<InputEvents::KeyWindow> &began = pass.chain->keyWindow;
    if (!began || !began->processId || began->processId != field.processId()) {
        qCDebug(writerLog) << "replace: the active window is not the field's application's → write stopped";
        return false;
    }
    if (InputEvents::shared().activeWindow() != began) {
        qCDebug(writerLog) << "replace: another window became active → write stopped";
        return false;
    }
    return true;
}

bool postKey(PassContext &pass, InputEvents::Key key)
{
    if (!keysReachTheField(pass))
        return false;
    InputEvents::shared().postKey(key);
    return true;
}

// Copy, paste and select-all: the platform's command modifier is Control.
bool postCommandKey(PassContext &pass, quint32 keysym)
{
    return postKey(pass, {.keysym = keysym, .control = true});
}

bool postClick(PassContext &pass, QPointF point, bool shift)
{
    if (!keysReachTheField(pass))
        return false;
    InputEvents::shared().postClick(point.toPoint(), shift);
    return true;
}

// The writer's own short-lived text on the clipboard: marked as a password manager marks a secret,
// so that clipboard managers keep no copy of the user's words.
void putTemporaryText(Pasteboard &pasteboard, const QString &text)
{
    PasteboardItem item;
    item.setData(QStringLiteral("text/plain"), text.toUtf8());
    pasteboard.writeItems({item.markedSecret()});
}

// The user's items go back only when the pasteboard still holds what we left there.
void restoreIfOurs(const QList<PasteboardItem> &saved, quint64 ourCount)
{
    Pasteboard &pasteboard = Pasteboard::general();
    if (pasteboard.changeCount() != ourCount) {
        qCDebug(writerLog) << "replace: the clipboard changed after our write → left as it is";
        return;
    }
    AXTextWriter::restorePasteboard(saved);
}

// The chain lasts until the restore, so the next write saves the user's items, not our replacement.
void restoreLater(const std::shared_ptr<Chain> &chain, QList<PasteboardItem> saved, quint64 ourCount)
{
    Scheduler::shared().schedule(kRestoreDelay,
                                 [chain, saved = std::move(saved), ourCount] { restoreIfOurs(saved, ourCount); });
}

// A wait on the pasteboard with an upper limit; ending it lets go of its step.
struct PasteboardWait {
    QMetaObject::Connection connection;
    Scheduler::TimerId limit = 0;
    Scheduler::TimerId settle = 0;
    bool over = false;

    // False when it was over already.
    bool end()
    {
        if (over)
            return false;
        over = true;
        QObject::disconnect(connection);
        Scheduler::shared().cancel(limit);
        Scheduler::shared().cancel(settle);
        return true;
    }
};

// Posts the paste. The user's items go back only once the field's application has read it:
// restored earlier, a slow application would paste them instead of the fix. A paste may read
// several types in turn, so the restore waits a moment after the last read. Reads of other programs
// (a clipboard manager) do not count; an application that never reads gets them back at the limit.
void pasteThenRestore(const std::shared_ptr<PassContext> &pass, QList<PasteboardItem> saved, quint64 ourCount)
{
    enum class Outcome { Read, NotRead, NotPosted };
    auto wait = std::make_shared<PasteboardWait>();
    auto restore = [wait, saved = std::move(saved), ourCount](Outcome outcome) {
        if (!wait->end())
            return;
        if (outcome == Outcome::Read)
            qCDebug(writerLog) << "replace: the paste was read → clipboard restored";
        else if (outcome == Outcome::NotRead)
            qCDebug(writerLog) << "replace: the paste was not read in time → clipboard restored, the fix is unverified";
        restoreIfOurs(saved, ourCount);
    };
    const std::optional<qint64> fieldProcess = pass->request().element->processId();
    Pasteboard &pasteboard = Pasteboard::general();
    // Before the key: an application may read at once.
    wait->connection = QObject::connect(
        &pasteboard, &Pasteboard::dataRead, &pasteboard, [wait, restore, fieldProcess](const PasteboardRead &read) {
            if (fieldProcess && read.processId && *read.processId != *fieldProcess)
                return;
            Scheduler::shared().cancel(wait->settle);
            wait->settle = Scheduler::shared().schedule(kRestoreDelay, [restore] { restore(Outcome::Read); });
        });
    if (!postCommandKey(*pass, 'v')) {
        restore(Outcome::NotPosted);
        return;
    }
    // The chain lasts until the restore, so the next write saves the user's items, not our paste.
    wait->limit = Scheduler::shared().schedule(kPasteReadLimit, [pass, restore] { restore(Outcome::NotRead); });
}

QCoro::Task<> wholeFieldPaste(std::shared_ptr<PassContext> pass)
{
    const Request &request = pass->request();
    if (request.fieldText.contains(u'\n') || graphemeCount(request.fieldText) > kWholeFieldLimit)
        co_return;
    const std::optional<QString> value = request.element->value();
    if (!value || *value != request.fieldText)
        co_return;
    const std::optional<QString> corrected
        = AXTextWriter::replacingRange(request.fieldText, request.location, request.length, request.replacement);
    if (!corrected)
        co_return;
    QCoro::Task<QList<PasteboardItem>> snapshot = AXTextWriter::snapshotPasteboard(Pasteboard::general());
    QList<PasteboardItem> saved = co_await std::move(snapshot);
    // The field may have changed while another program's item was read.
    const std::optional<QString> now = request.element->value();
    if (!now || *now != request.fieldText)
        co_return;
    Pasteboard &pasteboard = Pasteboard::general();
    putTemporaryText(pasteboard, *corrected);
    const quint64 ourCount = pasteboard.changeCount();
    if (!postCommandKey(*pass, 'a')) {
        restoreIfOurs(saved, ourCount);
        co_return;
    }
    Scheduler::shared().schedule(
        kSelectAllDelay, [pass, saved = std::move(saved), ourCount] { pasteThenRestore(pass, saved, ourCount); });
}

// The spaces and tabs at each end of a text.
struct Edges {
    qsizetype leading = 0;
    qsizetype trailing = 0;
};

Edges whiteSpaceEdges(const QString &text)
{
    const QString core = trimmedWhiteSpace(text);
    if (core.isEmpty())
        return {text.size(), 0};
    const qsizetype leading = text.indexOf(core);
    return {leading, text.size() - leading - core.size()};
}

// A copy verified through trimming may hold spaces beyond the span (a click lands beside one): the
// paste replaces the whole selection, so they are pasted back around the replacement. A line break
// at an end may be the application's own addition to the copy, so none is pasted.
QString pastedOverSelection(const QString &copied, const QString &expected, const QString &replacement)
{
    const Edges copiedEdges = whiteSpaceEdges(copied);
    const Edges expectedEdges = whiteSpaceEdges(expected);
    const qsizetype leading = qMax<qsizetype>(0, copiedEdges.leading - expectedEdges.leading);
    const qsizetype trailing = qMax<qsizetype>(0, copiedEdges.trailing - expectedEdges.trailing);
    return copied.left(leading) + replacement + copied.right(trailing);
}

QCoro::Task<> startPass(std::shared_ptr<Chain> chain, bool shiftClickAllowed);

// The second copy-verify pass, over the selection the clicks made.
void pasteAfterShiftClick(const std::shared_ptr<PassContext> &pass)
{
    startPass(pass->chain, false);
}

void shiftClickEnd(const std::shared_ptr<PassContext> &pass)
{
    if (!postClick(*pass, *pass->request().endPoint, true))
        return;
    Scheduler::shared().schedule(kClickDelay, [pass] { pasteAfterShiftClick(pass); });
}

void fallbackAfterMismatch(const std::shared_ptr<PassContext> &pass)
{
    const Request &request = pass->request();
    if (!pass->shiftClickAllowed) {
        wholeFieldPaste(pass);
        return;
    }
    if (!request.startPoint || !request.endPoint) {
        qCDebug(writerLog) << "replace: span not targetable → single-line whole-field paste only";
        wholeFieldPaste(pass);
        return;
    }
    qCDebug(writerLog) << "replace: selection unverified → shift-click the span, retry";
    if (!postClick(*pass, *request.startPoint, false))
        return;
    Scheduler::shared().schedule(kClickDelay, [pass] { shiftClickEnd(pass); });
}

void pasteVerified(const std::shared_ptr<PassContext> &pass)
{
    const Request &request = pass->request();
    Pasteboard &pasteboard = Pasteboard::general();
    const QString copied = pasteboard.string().value_or(QString());
    // What the pasteboard held before the copy proves nothing about the selection.
    const bool copyArrived = pasteboard.changeCount() != pass->countBeforeCopy;
    if (!copyArrived
        || trimmedWhiteSpaceAndLineBreaks(copied) != trimmedWhiteSpaceAndLineBreaks(request.expectedText)) {
        if (copyArrived)
            AXTextWriter::restoreItems(pass->saved, pasteboard);
        fallbackAfterMismatch(pass);
        return;
    }
    const QString pasted = pastedOverSelection(copied, request.expectedText, request.replacement);
    if (!pasted.isEmpty()) {
        // The rich flavours rewrite the copy's text alone; with white space beyond the span the plain
        // text is what keeps the field's text whole.
        const auto &providers = AXTextWriter::providers();
        const auto provider = std::find_if(providers.begin(), providers.end(),
                                           [&](const auto *candidate) { return candidate->handles(pass->appId); });
        const Mac_RichReplacementProvider &chosen = provider != providers.end() ? **provider : *providers.last();
        if (pasted != request.replacement || !chosen.writeReplacement(request.replacement, copied, pasteboard))
            putTemporaryText(pasteboard, pasted);
    }
    const quint64 ourCount = pasteboard.changeCount();
    if (!pasted.isEmpty()) {
        pasteThenRestore(pass, pass->saved, ourCount);
        return;
    }
    // With a selection, BackSpace alone deletes exactly it; Control would widen it to a word.
    if (!postKey(*pass, {.keysym = InputEvents::keysymBackSpace})) {
        restoreIfOurs(pass->saved, ourCount);
        return;
    }
    restoreLater(pass->chain, pass->saved, ourCount);
}

// The copy is compared once the clipboard changed, or at the limit with what it still holds.
void waitForCopy(const std::shared_ptr<PassContext> &pass)
{
    auto wait = std::make_shared<PasteboardWait>();
    auto compare = [pass, wait] {
        if (wait->end())
            pasteVerified(pass);
    };
    Pasteboard &pasteboard = Pasteboard::general();
    wait->connection = QObject::connect(&pasteboard, &Pasteboard::changed, &pasteboard,
                                        [compare] { Scheduler::shared().schedule(0ms, compare); });
    wait->limit = Scheduler::shared().schedule(kCopyLimit, compare);
}

QCoro::Task<> startPass(std::shared_ptr<Chain> chain, bool shiftClickAllowed)
{
    auto pass = std::make_shared<PassContext>();
    pass->chain = chain;
    pass->shiftClickAllowed = shiftClickAllowed;
    pass->appId = chain->request.element->applicationId();
    QCoro::Task<QList<PasteboardItem>> snapshot = AXTextWriter::snapshotPasteboard(Pasteboard::general());
    pass->saved = co_await std::move(snapshot);
    Pasteboard &pasteboard = Pasteboard::general();
    pass->countBeforeCopy = pasteboard.changeCount();
    if (!postCommandKey(*pass, 'c'))
        co_return;
    if (pasteboard.changeCount() != pass->countBeforeCopy) {
        pasteVerified(pass);
        co_return;
    }
    waitForCopy(pass);
}

void attempt(const std::shared_ptr<Chain> &chain)
{
    Request &request = chain->request;
    WriteBackField &element = *request.element;
    const std::optional<QString> selected = element.selectedText();
    if (selected && *selected == request.expectedText) {
        const std::optional<QString> before = element.value();
        element.setSelectedText(request.replacement);
        if (AXTextWriter::writeTookEffect(element, request.expectedText, before)) {
            qCDebug(writerLog) << "replace: native AX write applied (no clipboard)";
            element.setSelectedRange({request.location + request.replacement.size(), 0});
            return;
        }
        qCDebug(writerLog) << "replace: AX write no-op → verified paste";
        startPass(chain, true);
        return;
    }
    const bool retry = selected ? selected->isEmpty() && request.attempt <= kRetriesWhileAttemptAtMost
                                : request.attempt <= kRetriesWhileAttemptAtMost;
    if (!retry) {
        startPass(chain, true);
        return;
    }
    ++request.attempt;
    Scheduler::shared().schedule(kRetryDelay, [chain] { attempt(chain); });
}

// Replaces the span by its offsets where the field can, without selecting it first: a selection made
// from outside makes some applications drop the key that follows the fix. The caret then stands after
// the replacement. False when the field changed since the check, cannot or did not write.
bool replaceByOffsets(Request &request)
{
    WriteBackField &field = *request.element;
    const std::optional<QString> before = field.value();
    if (!before || before->mid(request.location, request.length) != request.expectedText)
        return false;
    if (!field.replaceRange({request.location, request.length}, request.replacement))
        return false;
    const std::optional<QString> after = field.value();
    if (!after || *after == *before)
        return false;
    qCDebug(writerLog) << "replace: editable-text write by offsets applied (no selection)";
    field.setSelectedRange({request.location + request.replacement.size(), 0});
    return true;
}

void begin(const std::shared_ptr<Chain> &chain)
{
    chain->keyWindow = InputEvents::shared().activeWindow();
    Request &request = chain->request;
    if (request.writeByOffsets) {
        if (replaceByOffsets(request))
            return;
        // The ways below write over the selected span.
        request.element->setSelectedRange({request.location, request.length});
    }
    attempt(chain);
}

} // namespace

void AXTextWriter::replaceSpan(Request request)
{
    Writes &queue = writes();
    if (queue.running) {
        queue.waiting.push_back(std::move(request));
        return;
    }
    queue.running = true;
    begin(std::make_shared<Chain>(std::move(request)));
}

bool AXTextWriter::isWriting()
{
    return writes().running;
}

const QList<const Mac_RichReplacementProvider *> &AXTextWriter::providers()
{
    static const Mac_SlackQuillProvider slack;
    static const Mac_HTMLRichProvider html;
    static const QList<const Mac_RichReplacementProvider *> list{&slack, &html};
    return list;
}

bool AXTextWriter::writeTookEffect(WriteBackField &element, const QString &expectedText,
                                   const std::optional<QString> &valueBefore)
{
    const std::optional<QString> selected = element.selectedText();
    if (selected && *selected != expectedText)
        return true;
    if (!valueBefore)
        return false;
    const std::optional<QString> valueNow = element.value();
    return valueNow && *valueNow != *valueBefore;
}

std::optional<QString> AXTextWriter::replacingRange(const QString &text, qsizetype location, qsizetype length,
                                                    const QString &replacement)
{
    if (location < 0 || length < 0 || location + length > text.size())
        return std::nullopt;
    QString replaced = text;
    replaced.replace(location, length, replacement);
    return replaced;
}

QCoro::Task<QList<PasteboardItem>> AXTextWriter::snapshotPasteboard(const Pasteboard &pasteboard)
{
    // The pasteboard is asked before the first suspension; the task is awaited apart, as GCC 12
    // destroys the temporaries of a co_await expression twice.
    QCoro::Task<QList<PasteboardItem>> reading = pasteboard.readItems();
    const QList<PasteboardItem> items = co_await std::move(reading);
    QList<PasteboardItem> saved;
    for (const PasteboardItem &item : items) {
        if (std::optional<PasteboardItem> copy = copyPasteboardItem(item))
            saved.append(std::move(*copy));
    }
    co_return saved;
}

std::optional<PasteboardItem> AXTextWriter::copyPasteboardItem(const PasteboardItem &item)
{
    PasteboardItem copy;
    for (const auto &[type, bytes] : item.entries)
        copy.setData(type, bytes);
    if (copy.entries.isEmpty())
        return std::nullopt;
    return copy;
}

void AXTextWriter::restoreItems(const QList<PasteboardItem> &items, Pasteboard &pasteboard)
{
    pasteboard.writeItems(items);
}

void AXTextWriter::restorePasteboard(const QList<PasteboardItem> &items)
{
    restoreItems(items, Pasteboard::general());
}

} // namespace quillbox
