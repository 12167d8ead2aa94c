#!/usr/bin/python3
# A Qt 5 window with a single-line entry and a multi-line view, and a window with a field that shows
# less than its text, read by the desktop tests over AT-SPI. Qt 5 joins the accessibility bus only
# through the root window's AT_SPI_BUS property, as in a desktop session: its bridge is not forced on.
# Same protocol as the Qt 6 fixture: "focus <field>", "unfocus <field>", "set <field> <text>" where
# "\n" in the text of a multi-line field is a line break, "caret multi <offset>",
# "scroll scrolled top|bottom|left|right", and "cursor multi <offset>", answered by a "cursor <x> <y>
# <width> <height>" line: where the multi-line view draws its caret before that offset, on screen;
# each command is answered "ok", "ready" once shown,
# "selected" whenever a focused field is given a selection.

import os
import sys

os.environ.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)

from PyQt5.QtCore import QSocketNotifier
from PyQt5.QtGui import QTextCursor
from PyQt5.QtWidgets import QApplication, QFormLayout, QLineEdit, QPlainTextEdit, QTextEdit, QWidget


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


app = QApplication(sys.argv)

window = QWidget()
window.setWindowTitle("Qt 5 fields")
layout = QFormLayout(window)
single = QLineEdit(window)
single.setAccessibleName("Subject")
multi = QPlainTextEdit(window)
multi.setAccessibleName("Notes")
layout.addRow("Subject", single)
layout.addRow("Notes", multi)
window.resize(480, 320)
window.show()

third = QWidget()
third.setWindowTitle("Qt 5 scrolled window")
# A rich text view: a plain one reports every line's characters at the first line's height.
scrolled = QTextEdit(third)
scrolled.setAccessibleName("Draft")
scrolled.setAcceptRichText(False)
scrolled.setLineWrapMode(QTextEdit.NoWrap)
scrolled.setGeometry(10, 10, 300, 120)
third.resize(320, 140)
third.move(40, 420)

fields = {"single": single, "multi": multi, "scrolled": scrolled}


def tell_selection(edit, has_selection):
    if has_selection and edit.hasFocus():
        say("selected")


single.selectionChanged.connect(lambda: tell_selection(single, single.hasSelectedText()))
scrolled.selectionChanged.connect(lambda: tell_selection(scrolled, scrolled.textCursor().hasSelection()))


def run(line):
    parts = line.split(" ", 2)
    command = parts[0]
    name = parts[1] if len(parts) > 1 else ""
    text = parts[2] if len(parts) > 2 else ""
    target = fields.get(name)
    if command == "focus" and target:
        target.window().show()
        target.window().activateWindow()
        target.window().raise_()
        target.setFocus()
    elif command == "unfocus" and target:
        target.clearFocus()
    elif command == "set" and target is single:
        single.setText(text)
    elif command == "set" and target:
        target.setPlainText(text.replace("\\n", "\n"))
        # The scrolled field keeps its caret at the start, so only "scroll" moves its view.
        if target is multi:
            target.moveCursor(QTextCursor.End)
    elif command == "caret" and target is multi:
        cursor = multi.textCursor()
        cursor.setPosition(int(text))
        multi.setTextCursor(cursor)
    elif command == "cursor" and target is multi:
        # Where the view itself draws its caret before that offset, on screen.
        cursor = QTextCursor(multi.document())
        cursor.setPosition(int(text))
        rect = multi.cursorRect(cursor)
        top_left = multi.viewport().mapToGlobal(rect.topLeft())
        say("cursor %d %d %d %d" % (top_left.x(), top_left.y(), rect.width(), rect.height()))
    elif command == "scroll" and target is scrolled:
        bar = scrolled.horizontalScrollBar() if text in ("left", "right") else scrolled.verticalScrollBar()
        bar.setValue(bar.minimum() if text in ("top", "left") else bar.maximum())
    say("ok")


pending = b""


def read_input():
    global pending
    chunk = os.read(0, 4096)
    if not chunk:
        app.quit()
        return
    pending += chunk
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        run(line.decode("utf-8"))


notifier = QSocketNotifier(0, QSocketNotifier.Read)
notifier.activated.connect(read_input)
say("ready")
sys.exit(app.exec_())
