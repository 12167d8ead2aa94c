// A GTK 3 window with a single-line entry, a multi-line view and a password field, and a window with
// a field that shows less than its text, read by the desktop tests over AT-SPI. Same protocol as the
// Qt fixture: commands on stdin ("focus <field>", "set <field> <text>", "caret multi <offset>",
// "hide <field>", "scroll scrolled top|bottom|left|right", and "misspell multi <name>:<value> <word>",
// with which the multi-line view's own spell checker marks the word), each answered "ok"; "ready" once shown;
// "selected" whenever a focused field is given a selection; "password-read" on every read of the
// password field's text.

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

GtkWidget *single = nullptr;
GtkWidget *multi = nullptr;
GtkWidget *password = nullptr;
GtkWidget *second = nullptr;
GtkWidget *scrolled = nullptr;
GtkWidget *scroller = nullptr;

AtkTextIface original;
AtkTextIface originalView;
// The multi-line view's own spell checker: the words it marks, drawn with GTK's error underline and
// told to screen readers with the attribute "misspell" named.
GtkTextTag *misspelled = nullptr;
std::string markName;
std::string markValue;

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool isPassword(AtkText *text)
{
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(text)) == password;
}

gchar *countedGetText(AtkText *text, gint start, gint end)
{
    if (isPassword(text))
        say("password-read");
    return original.get_text(text, start, end);
}

gchar *countedGetStringAtOffset(AtkText *text, gint offset, AtkTextGranularity granularity, gint *start, gint *end)
{
    if (isPassword(text))
        say("password-read");
    return original.get_string_at_offset(text, offset, granularity, start, end);
}

gchar *countedGetTextAtOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *start, gint *end)
{
    if (isPassword(text))
        say("password-read");
    return original.get_text_at_offset(text, offset, boundary, start, end);
}

// Every read of an entry's text passes through these, so the password field's reads are counted.
void countEntryReads(GtkWidget *entry)
{
    AtkObject *accessible = gtk_widget_get_accessible(entry);
    auto *iface = static_cast<AtkTextIface *>(g_type_interface_peek(G_OBJECT_GET_CLASS(accessible), ATK_TYPE_TEXT));
    original = *iface;
    iface->get_text = countedGetText;
    if (iface->get_string_at_offset)
        iface->get_string_at_offset = countedGetStringAtOffset;
    if (iface->get_text_at_offset)
        iface->get_text_at_offset = countedGetTextAtOffset;
}

// The runs of the multi-line view's marked words carry the mark's attribute beside GTK's own.
AtkAttributeSet *markedRunAttributes(AtkText *text, gint offset, gint *start, gint *end)
{
    AtkAttributeSet *attributes = originalView.get_run_attributes(text, offset, start, end);
    if (gtk_accessible_get_widget(GTK_ACCESSIBLE(text)) != multi || markName.empty())
        return attributes;
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(GTK_TEXT_VIEW(multi)), &at, offset);
    if (!gtk_text_iter_has_tag(&at, misspelled))
        return attributes;
    auto *attribute = g_new(AtkAttribute, 1);
    attribute->name = g_strdup(markName.c_str());
    attribute->value = g_strdup(markValue.c_str());
    return g_slist_prepend(attributes, attribute);
}

void markMisspellings(GtkWidget *view)
{
    AtkObject *accessible = gtk_widget_get_accessible(view);
    auto *iface = static_cast<AtkTextIface *>(g_type_interface_peek(G_OBJECT_GET_CLASS(accessible), ATK_TYPE_TEXT));
    originalView = *iface;
    iface->get_run_attributes = markedRunAttributes;
    misspelled = gtk_text_buffer_create_tag(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "misspelled", "underline",
                                            PANGO_UNDERLINE_ERROR, nullptr);
}

GtkWidget *field(const std::string &name)
{
    if (name == "single")
        return single;
    if (name == "multi")
        return multi;
    if (name == "password")
        return password;
    if (name == "scrolled")
        return scrolled;
    return second;
}

gboolean onInput(GIOChannel *channel, GIOCondition, gpointer)
{
    gchar *raw = nullptr;
    gsize length = 0;
    if (g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return FALSE;
    }
    std::string line(raw, length);
    g_free(raw);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::string command = line.substr(0, line.find(' '));
    const std::string rest = line.find(' ') == std::string::npos ? std::string() : line.substr(line.find(' ') + 1);
    const std::string name = rest.substr(0, rest.find(' '));
    const std::string text = rest.find(' ') == std::string::npos ? std::string() : rest.substr(rest.find(' ') + 1);
    if (command == "scroll" && name == "scrolled") {
        const bool horizontal = text == "left" || text == "right";
        GtkAdjustment *adjustment = horizontal ? gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scroller))
                                               : gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
        gtk_adjustment_set_value(adjustment,
                                 text == "top" || text == "left" ? gtk_adjustment_get_lower(adjustment)
                                                                 : gtk_adjustment_get_upper(adjustment));
    } else if (command == "focus") {
        GtkWidget *target = field(name);
        GtkWidget *window = gtk_widget_get_toplevel(target);
        gtk_widget_show_all(window);
        gtk_window_present(GTK_WINDOW(window));
        gtk_widget_grab_focus(target);
    } else if (command == "set") {
        GtkWidget *target = field(name);
        if (target == multi || target == scrolled) {
            // "\n" stands for a line break.
            std::string lines = text;
            for (std::size_t at = lines.find("\\n"); at != std::string::npos; at = lines.find("\\n", at + 1))
                lines.replace(at, 2, "\n");
            GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(target));
            gtk_text_buffer_set_text(buffer, lines.c_str(), -1);
            // The scrolled field keeps its caret at the start, so only "scroll" moves its view.
            GtkTextIter end;
            gtk_text_buffer_get_end_iter(buffer, &end);
            if (target == multi)
                gtk_text_buffer_place_cursor(buffer, &end);
        } else {
            gtk_entry_set_text(GTK_ENTRY(target), text.c_str());
            gtk_editable_set_position(GTK_EDITABLE(target), -1);
        }
    } else if (command == "misspell" && field(name) == multi) {
        // "misspell multi <name>:<value> <word>": the view marks the word's first occurrence.
        const std::string mark = text.substr(0, text.find(' '));
        const std::string word = text.substr(text.find(' ') + 1);
        markName = mark.substr(0, mark.find(':'));
        markValue = mark.substr(mark.find(':') + 1);
        GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(multi));
        GtkTextIter from;
        GtkTextIter to;
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        if (gtk_text_iter_forward_search(&start, word.c_str(), GTK_TEXT_SEARCH_TEXT_ONLY, &from, &to, nullptr))
            gtk_text_buffer_apply_tag(buffer, misspelled, &from, &to);
    } else if (command == "hide" && GTK_IS_ENTRY(field(name))) {
        // The entry turns into a password field.
        gtk_entry_set_visibility(GTK_ENTRY(field(name)), FALSE);
    } else if (command == "caret" && field(name) == multi) {
        // The offset counts characters, as GTK does.
        GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(multi));
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, std::stoi(text));
        gtk_text_buffer_place_cursor(buffer, &at);
    }
    say("ok");
    return TRUE;
}

void tellSelection(GtkWidget *widget, bool hasSelection)
{
    if (hasSelection && gtk_widget_has_focus(widget))
        say("selected");
}

void onEntrySelection(GObject *entry, GParamSpec *, gpointer)
{
    tellSelection(GTK_WIDGET(entry), gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), nullptr, nullptr));
}

void onBufferSelection(GObject *buffer, GParamSpec *, gpointer)
{
    tellSelection(scrolled, gtk_text_buffer_get_has_selection(GTK_TEXT_BUFFER(buffer)));
}

GtkWidget *labelled(GtkWidget *grid, int row, const char *label, GtkWidget *widget)
{
    GtkWidget *caption = gtk_label_new(label);
    gtk_grid_attach(GTK_GRID(grid), caption, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), widget, 1, row, 1, 1);
    gtk_widget_set_hexpand(widget, TRUE);
    return widget;
}

} // namespace

int main(int argc, char **argv)
{
    g_setenv("NO_AT_BRIDGE", "0", TRUE);
    gtk_init(&argc, &argv);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK fields");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 320);
    GtkWidget *grid = gtk_grid_new();
    gtk_container_add(GTK_CONTAINER(window), grid);
    single = labelled(grid, 0, "Subject", gtk_entry_new());
    multi = labelled(grid, 1, "Notes", gtk_text_view_new());
    gtk_widget_set_size_request(multi, -1, 160);
    // Long lines wrap at the field's width, as in the Qt fixtures' views.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(multi), GTK_WRAP_WORD);
    markMisspellings(multi);
    password = labelled(grid, 2, "Login", gtk_entry_new());
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    gtk_entry_set_text(GTK_ENTRY(password), "hunter2 hunter2");
    // A harmless label: the field must be refused for its role alone.
    atk_object_set_name(gtk_widget_get_accessible(password), "Login");
    countEntryReads(password);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    GtkWidget *secondWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(secondWindow), "GTK second window");
    gtk_window_move(GTK_WINDOW(secondWindow), 600, 400);
    second = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(secondWindow), second);

    GtkWidget *third = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(third), "GTK scrolled window");
    gtk_window_move(GTK_WINDOW(third), 40, 420);
    scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scroller, 300, 120);
    scrolled = gtk_text_view_new();
    atk_object_set_name(gtk_widget_get_accessible(scrolled), "Draft");
    gtk_container_add(GTK_CONTAINER(scroller), scrolled);
    gtk_container_add(GTK_CONTAINER(third), scroller);

    // Every selection a field is given is told, so a test sees what a write selected.
    g_signal_connect(single, "notify::selection-bound", G_CALLBACK(onEntrySelection), nullptr);
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(scrolled)), "notify::has-selection",
                     G_CALLBACK(onBufferSelection), nullptr);

    GIOChannel *input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), onInput, nullptr);
    say("ready");
    gtk_main();
    return 0;
}
