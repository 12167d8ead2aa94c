// A Qt window with a single-line entry, a multi-line view and a password field, a window with a
// field that shows less than its text, and a window with a field ("misplaced") that tells its frame and
// its characters' extents in its window's coordinates rather than the screen's, read by the desktop
// tests over AT-SPI. It takes commands on
// stdin ("focus <field>", "unfocus <field>", "set <field> <text>" where "\n" in the text of a
// multi-line field is a line break, "caret multi <offset>", "scroll scrolled top|bottom|left|right",
// "cursor multi <offset>", answered by a "cursor <x> <y> <width> <height>" line: where the multi-line
// view draws its caret before that offset, on screen,
// and for the clipboard "clipboard-set <text>", which offers three types, and "clipboard-dump",
// answered by a "clipboard <type>=<hex> ..." line), each answered "ok"; it writes "ready" once shown
// and "selected" whenever a focused field is given a selection. With "--clipboard-only" it shows no
// window until a field is focused. (The GTK fixture is the one that
// counts reads of its password field.)

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

namespace {

// A line edit whose accessible interface places it and its text as if its window stood at the screen's
// top-left corner, as toolkits that know no screen coordinates do.
class MisplacedEdit : public QLineEdit
{
    using QLineEdit::QLineEdit;
};

class MisplacedEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit MisplacedEditAccessible(MisplacedEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.focusable = true;
        return state;
    }
    QRect rect() const override { return inWindow(QRect(QPoint(0, 0), edit()->size())); }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset < 0 ? -1 : *startOffset + int(edit()->selectedText().size());
        if (*startOffset < 0)
            *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QFontMetrics metrics = edit()->fontMetrics();
        const QString text = edit()->text();
        const QRect contents = edit()->contentsRect();
        const int x = contents.left() + 2 + metrics.horizontalAdvance(text.left(offset));
        const int width = offset < text.size() ? metrics.horizontalAdvance(text.at(offset)) : 1;
        return inWindow(QRect(x, (edit()->height() - metrics.height()) / 2, width, metrics.height()));
    }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    MisplacedEdit *edit() const { return static_cast<MisplacedEdit *>(widget()); }
    QRect inWindow(const QRect &local) const { return local.translated(edit()->mapTo(edit()->window(), QPoint(0, 0))); }
};

// Asked before Qt's own interfaces, for each class the object is, from its own class up.
QAccessibleInterface *misplacedEditFactory(const QString &, QObject *object)
{
    if (auto *edit = dynamic_cast<MisplacedEdit *>(object))
        return new MisplacedEditAccessible(edit);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QAccessible::installFactory(misplacedEditFactory);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt fields"));
    auto *layout = new QFormLayout(&window);
    auto *single = new QLineEdit(&window);
    single->setAccessibleName(QStringLiteral("Subject"));
    auto *multi = new QPlainTextEdit(&window);
    multi->setAccessibleName(QStringLiteral("Notes"));
    auto *password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    // A harmless name: the field must be refused for its role alone.
    password->setAccessibleName(QStringLiteral("Login"));
    password->setText(QStringLiteral("hunter2 hunter2"));
    layout->addRow(QStringLiteral("Subject"), single);
    layout->addRow(QStringLiteral("Notes"), multi);
    layout->addRow(QStringLiteral("Login"), password);
    window.resize(480, 320);
    // An owner of the clipboard alone shows no window, which would take the focus whenever the
    // window manager gets to it.
    if (!app.arguments().contains(QStringLiteral("--clipboard-only")))
        window.show();

    QWidget second;
    second.setWindowTitle(QStringLiteral("Qt second window"));
    auto *secondEdit = new QLineEdit(&second);
    secondEdit->setAccessibleName(QStringLiteral("Second"));
    second.resize(300, 80);
    second.move(600, 400);

    // A field in a window of its own that shows less than its text, scrolled by "scroll scrolled
    // top|bottom|left|right".
    QWidget third;
    third.setWindowTitle(QStringLiteral("Qt scrolled window"));
    // A rich text view: a plain one reports every line's characters at the first line's height.
    auto *scrolled = new QTextEdit(&third);
    scrolled->setAccessibleName(QStringLiteral("Draft"));
    scrolled->setAcceptRichText(false);
    scrolled->setLineWrapMode(QTextEdit::NoWrap);
    scrolled->setGeometry(10, 10, 300, 120);
    third.resize(320, 140);
    third.move(40, 420);

    QWidget fourth;
    fourth.setWindowTitle(QStringLiteral("Qt misplaced window"));
    auto *misplaced = new MisplacedEdit(&fourth);
    misplaced->setAccessibleName(QStringLiteral("Remark"));
    misplaced->setGeometry(20, 20, 300, 30);
    fourth.resize(340, 70);
    fourth.move(500, 500);

    // Every selection a field is given is told, so a test sees what a write selected.
    const auto tellSelections = [](QWidget *edit, bool hasSelection) {
        if (hasSelection && edit->hasFocus()) {
            std::fputs("selected\n", stdout);
            std::fflush(stdout);
        }
    };
    QObject::connect(single, &QLineEdit::selectionChanged, [&] { tellSelections(single, single->hasSelectedText()); });
    QObject::connect(scrolled, &QTextEdit::selectionChanged,
                     [&] { tellSelections(scrolled, scrolled->textCursor().hasSelection()); });

    auto field = [&](const QString &name) -> QWidget * {
        if (name == u"single")
            return single;
        if (name == u"multi")
            return multi;
        if (name == u"scrolled")
            return scrolled;
        if (name == u"password")
            return password;
        if (name == u"misplaced")
            return misplaced;
        return secondEdit;
    };

    auto run = [&](const QString &line) {
        const QString command = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', 1, 1);
        const QString text = line.section(u' ', 2);
        if (command == u"focus") {
            QWidget *target = field(name);
            target->window()->show();
            target->window()->activateWindow();
            target->window()->raise();
            target->setFocus();
        } else if (command == u"set") {
            // "\n" stands for a line break.
            const QString lines = QString(text).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            if (name == u"multi") {
                multi->setPlainText(lines);
                multi->moveCursor(QTextCursor::End);
            } else if (name == u"scrolled") {
                // Its caret stays at the start, so only "scroll" moves its view.
                scrolled->setPlainText(lines);
            } else if (auto *edit = qobject_cast<QLineEdit *>(field(name))) {
                edit->setText(text);
            }
        } else if (command == u"scroll" && name == u"scrolled") {
            QScrollBar *bar
                = text == u"left" || text == u"right" ? scrolled->horizontalScrollBar() : scrolled->verticalScrollBar();
            bar->setValue(text == u"top" || text == u"left" ? bar->minimum() : bar->maximum());
        } else if (command == u"unfocus") {
            // The field stops being focused while no other element takes the focus.
            field(name)->clearFocus();
        } else if (command == u"caret" && name == u"multi") {
            QTextCursor cursor = multi->textCursor();
            cursor.setPosition(text.toInt());
            multi->setTextCursor(cursor);
        } else if (command == u"cursor" && name == u"multi") {
            // Where the view itself draws its caret before that offset, on screen.
            QTextCursor cursor(multi->document());
            cursor.setPosition(text.toInt());
            const QRect rect = multi->cursorRect(cursor);
            const QPoint topLeft = multi->viewport()->mapToGlobal(rect.topLeft());
            std::fputs(qPrintable(QStringLiteral("cursor %1 %2 %3 %4\n")
                                      .arg(topLeft.x())
                                      .arg(topLeft.y())
                                      .arg(rect.width())
                                      .arg(rect.height())),
                       stdout);
        } else if (command == u"clipboard-set") {
            const QString words = line.section(u' ', 1);
            auto *data = new QMimeData;
            data->setData(QStringLiteral("text/plain"), words.toUtf8());
            data->setData(QStringLiteral("text/html"), QStringLiteral("<i>%1</i>").arg(words).toUtf8());
            data->setData(QStringLiteral("application/x-quillbox-test"),
                          QByteArray("\x00\x01\xfe", 3) + words.toUtf8());
            QApplication::clipboard()->setMimeData(data);
        } else if (command == u"clipboard-dump") {
            QStringList entries;
            if (const QMimeData *data = QApplication::clipboard()->mimeData()) {
                // The selection protocol's own targets are no data.
                static const QStringList protocol{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                                  QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};
                for (const QString &type : data->formats())
                    if (!protocol.contains(type))
                        entries.append(type + u'=' + QString::fromLatin1(data->data(type).toHex()));
            }
            entries.sort();
            std::fputs(qPrintable(QStringLiteral("clipboard %1\n").arg(entries.join(u' '))), stdout);
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
    };

    // Commands may arrive several to a read, or one over several reads.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            run(line);
        }
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
