// A GTK 3 window with one entry, for the Wayland session's desktop tests: it runs as a native Wayland
// client when started with GDK_BACKEND=wayland. Prints "ready <backend>" once shown (the backend is
// "wayland" or "x11"), "focus in" and "focus out" as its window gains and loses the keyboard, and
// "key <name>" for every key pressed in it. A line "present" on stdin asks the compositor to focus it.
//
//   quillbox_fixture_gtk_window <title>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

namespace {

GtkWidget *window = nullptr;

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

gboolean keyPressed(GtkWidget *, GdkEventKey *event, gpointer)
{
    const gchar *name = gdk_keyval_name(event->keyval);
    std::printf("key %s\n", name ? name : "?");
    std::fflush(stdout);
    return FALSE;
}

gboolean focusChanged(GtkWidget *, GdkEventFocus *event, gpointer)
{
    say(event->in ? "focus in" : "focus out");
    return FALSE;
}

gboolean shown(gpointer)
{
    GdkDisplay *display = gtk_widget_get_display(window);
    const char *backend = std::strstr(G_OBJECT_TYPE_NAME(display), "Wayland") ? "wayland" : "x11";
    std::printf("ready %s\n", backend);
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

gboolean readCommand(GIOChannel *channel, GIOCondition, gpointer)
{
    gchar *line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    if (std::strncmp(line, "present", 7) == 0)
        gtk_window_present(GTK_WINDOW(window));
    g_free(line);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv)
{
    gtk_init(&argc, &argv);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "GTK fixture");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 160);
    GtkWidget *entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_signal_connect(window, "key-press-event", G_CALLBACK(keyPressed), nullptr);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(focusChanged), nullptr);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(focusChanged), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    g_idle_add(shown, nullptr);
    GIOChannel *input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), readCommand, nullptr);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
