// A Qt window with a single-line entry, a multi-line view and a password field, read by the desktop
// tests over AT-SPI. It takes commands on stdin ("focus <field>", "set <field> <text>", "window2")
// and writes "ready" once shown and "password-read" whenever the password field's text is asked for.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

namespace {

class CountingPasswordEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
};

void reportRead()
{
    std::fputs("password-read\n", stdout);
    std::fflush(stdout);
}

// Exposes the password field as a password text whose every text read is reported.
class CountingPasswordAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit CountingPasswordAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.passwordEdit = true;
        state.editable = true;
        state.focusable = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            reportRead();
        return QAccessibleWidget::text(kind);
    }

    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        reportRead();
        return edit()->text().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        reportRead();
        return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        reportRead();
        return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        reportRead();
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *start, int *end) const override
    {
        *start = *end = 0;
        return {};
    }
};

QAccessibleInterface *passwordFactory(const QString &className, QObject *object)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    if (edit && edit->echoMode() == QLineEdit::Password && className == u"QLineEdit")
        return new CountingPasswordAccessible(edit);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QAccessible::installFactory(passwordFactory);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt fields"));
    auto *layout = new QFormLayout(&window);
    auto *single = new QLineEdit(&window);
    single->setAccessibleName(QStringLiteral("Subject"));
    auto *multi = new QPlainTextEdit(&window);
    multi->setAccessibleName(QStringLiteral("Notes"));
    auto *password = new CountingPasswordEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    // A harmless name: the field must be refused for its role alone.
    password->setAccessibleName(QStringLiteral("Login"));
    password->setText(QStringLiteral("hunter2 hunter2"));
    layout->addRow(QStringLiteral("Subject"), single);
    layout->addRow(QStringLiteral("Notes"), multi);
    layout->addRow(QStringLiteral("Login"), password);
    window.resize(480, 320);
    window.show();

    QWidget second;
    second.setWindowTitle(QStringLiteral("Qt second window"));
    auto *secondEdit = new QLineEdit(&second);
    secondEdit->setAccessibleName(QStringLiteral("Second"));
    second.resize(300, 80);
    second.move(600, 400);

    auto field = [&](const QString &name) -> QWidget * {
        if (name == u"single")
            return single;
        if (name == u"multi")
            return multi;
        if (name == u"password")
            return password;
        return secondEdit;
    };

    QSocketNotifier input(0, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        const QString line = in.readLine();
        if (line.isNull()) {
            app.quit();
            return;
        }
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
            if (name == u"multi") {
                multi->setPlainText(text);
                multi->moveCursor(QTextCursor::End);
            } else if (auto *edit = qobject_cast<QLineEdit *>(field(name))) {
                edit->setText(text);
            }
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
