#!/usr/bin/python3
# A GTK 4 window with a multi-line view, read by the desktop tests over AT-SPI. GTK 4.8 exposes the
# view's text but answers every range and character extent with an error, and gives frames in window
# coordinates whatever was asked for. Same protocol as the other fixtures: "focus multi",
# "set multi <text>" where "\n" is a line break; each command is answered "ok", "ready" once shown.

import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


window = None
multi = None


def run(line):
    command, _, rest = line.partition(" ")
    name, _, text = rest.partition(" ")
    if name == "multi":
        if command == "focus":
            window.present()
            # Taken anew, so the focus is told even when the view had it already.
            window.set_focus(None)
            multi.grab_focus()
        elif command == "set":
            buffer = multi.get_buffer()
            buffer.set_text(text.replace("\\n", "\n"))
            buffer.place_cursor(buffer.get_end_iter())
    say("ok")


pending = b""


def read_commands(source, condition):
    global pending
    data = sys.stdin.buffer.raw.read(4096)
    if not data:
        application.quit()
        return False
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        run(line.decode("utf-8"))
    return True


def activate(app):
    global window, multi
    window = Gtk.ApplicationWindow(application=app, title="GTK 4 fields")
    window.set_default_size(480, 320)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    box.set_margin_start(40)
    box.set_margin_top(50)
    multi = Gtk.TextView()
    multi.update_property([Gtk.AccessibleProperty.LABEL], ["Notes"])
    multi.set_size_request(400, 200)
    box.append(multi)
    window.set_child(box)
    window.present()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, read_commands)
    say("ready")


application = Gtk.Application(application_id="org.quillbox.Gtk4FieldsFixture")
application.connect("activate", activate)
application.run([])
