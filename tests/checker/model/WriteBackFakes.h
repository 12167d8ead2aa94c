#pragma once

#include "Quillbox/checker/model/WriteBackField.h"
#include "Quillbox/platform/input/InputEvents.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "support/ManualClock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <functional>

namespace quillbox::test {

// A field of another application: its text, its selection and how it answers the writer.
class FakeField : public WriteBackField
{
public:
    QString text;
    TextRange selection;
    // Whether the accessibility write changes the text (many Electron fields ignore it).
    bool acceptsNativeWrite = true;
    // Whether the field offers a write by offsets; it then leaves the selection alone.
    bool writesByOffsets = false;
    bool focused = true;
    std::optional<QString> appId;
    // The application runs in the test's process: its reads of the clipboard are this process's.
    std::optional<qint64> process = QCoreApplication::applicationPid();
    // Every selection the writer made.
    QList<TextRange> selections;

    std::optional<QString> selectedText() override { return text.mid(selection.location, selection.length); }
    std::optional<QString> value() override { return text; }
    void setSelectedText(const QString &replacement) override
    {
        if (acceptsNativeWrite)
            replaceSelection(replacement);
    }
    void setSelectedRange(TextRange range) override
    {
        selection = range;
        selections.append(range);
    }
    bool replaceRange(TextRange range, const QString &replacement) override
    {
        if (!writesByOffsets)
            return false;
        text.replace(range.location, range.length, replacement);
        return true;
    }
    bool holdsFocus() override { return focused; }
    std::optional<qint64> processId() override { return process; }
    std::optional<QString> applicationId() override { return appId; }

    void replaceSelection(const QString &replacement)
    {
        text.replace(selection.location, selection.length, replacement);
        selection = {selection.location + replacement.size(), 0};
    }
};

// The application that holds the field: it answers the synthesized keys and clicks as a text field
// does, and records each with the clock's time in milliseconds. A click's x is a text offset.
class FakeApplication : public InputEvents
{
public:
    FakeApplication(FakeField &field, ManualClock &clock)
        : m_field(field)
        , m_clock(clock)
        , m_start(clock.now())
    {
        InputEvents::setShared(this);
    }
    ~FakeApplication() override { InputEvents::setShared(nullptr); }

    // Whether the copy reaches the pasteboard, and after how long.
    bool answersCopy = true;
    std::chrono::milliseconds copyDelay{0};
    // How long the paste takes to read the clipboard; none: it never does.
    std::optional<std::chrono::milliseconds> pasteDelay = std::chrono::milliseconds(0);
    // Runs after each event has been answered.
    std::function<void(const QString &event)> afterEvent;
    QStringList events;
    // The HTML flavour on the pasteboard at each paste, and the password manager's mark there.
    QStringList pastedHTML;
    QList<QByteArray> pastedMarks;

    // Forgets the events; times count from now on.
    void reset()
    {
        events.clear();
        pastedHTML.clear();
        pastedMarks.clear();
        answersCopy = true;
        copyDelay = {};
        pasteDelay = std::chrono::milliseconds(0);
        afterEvent = nullptr;
        movedTo.reset();
        copiedItem = plainCopy;
        m_start = m_clock.now();
    }

    bool postKey(const Key &key) override
    {
        QString name;
        if (key.keysym == 'c' && key.control) {
            name = QStringLiteral("copy");
            if (answersCopy)
                copy();
        } else if (key.keysym == 'v' && key.control) {
            name = QStringLiteral("paste");
            if (pasteDelay && pasteDelay->count() == 0)
                paste();
            else if (pasteDelay)
                m_clock.schedule(*pasteDelay, [this] { paste(); });
        } else if (key.keysym == 'a' && key.control) {
            name = QStringLiteral("select-all");
            m_field.selection = {0, m_field.text.size()};
        } else if (key.keysym == keysymBackSpace && !key.control) {
            name = QStringLiteral("delete");
            m_field.replaceSelection(QString());
        } else {
            name = QStringLiteral("key %1").arg(key.keysym);
        }
        record(name);
        return true;
    }

    // The field's own window unless a case gave the keyboard to another: none, or another window.
    std::optional<KeyWindow> activeWindow() override
    {
        return movedTo ? *movedTo : std::optional(KeyWindow{.window = 1, .processId = m_field.process});
    }
    std::optional<std::optional<KeyWindow>> movedTo;

    bool postClick(QPoint point, bool shift) override
    {
        const qsizetype offset = qBound<qsizetype>(0, qsizetype(point.x()), m_field.text.size());
        if (shift) {
            const qsizetype anchor = m_field.selection.location;
            m_field.selection = {qMin(anchor, offset), qAbs(offset - anchor)};
        } else {
            m_field.selection = {offset, 0};
        }
        record(QStringLiteral("%1 %2").arg(shift ? u"shift-click" : u"click").arg(point.x()));
        return true;
    }

    // What the application's clipboard holds for the selection it copies.
    static PasteboardItem plainCopy(const QString &selected)
    {
        PasteboardItem item;
        item.setData(QStringLiteral("text/plain"), selected.toUtf8());
        return item;
    }
    std::function<PasteboardItem(const QString &selected)> copiedItem = plainCopy;

private:
    // Reads the clipboard as another program does, not through the pasteboard's own reads.
    void paste()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        pastedHTML.append(data && data->hasHtml() ? data->html() : QString());
        pastedMarks.append(data ? data->data(QString::fromLatin1(PasteboardItem::secretMarkType)) : QByteArray());
        m_field.replaceSelection(data && data->hasText() ? data->text() : QString());
    }

    void copy()
    {
        const PasteboardItem item = copiedItem(m_field.text.mid(m_field.selection.location, m_field.selection.length));
        if (copyDelay.count() == 0)
            Pasteboard::general().writeItems({item});
        else
            m_clock.schedule(copyDelay, [item] { Pasteboard::general().writeItems({item}); });
    }

    void record(const QString &name)
    {
        const QString event = QStringLiteral("%1 %2").arg(m_start.msecsTo(m_clock.now())).arg(name);
        events.append(event);
        if (afterEvent)
            afterEvent(event);
    }

    FakeField &m_field;
    ManualClock &m_clock;
    QDateTime m_start;
};

} // namespace quillbox::test
