// The settings window in GTK 3: the same labels, lists, check box and button as the Windows one, and every
// change handed to the core's choice handlers.
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

#include "core/settings.h"
#include "platform/linux/linux.h"

namespace {

bool gtkStarted;
gulong muteHandler;

void listChanged(GtkComboBox* list, gpointer control)
{
    // An edited field reports -1, the core's noSelection: the previous choice stands.
    chooseFromList(GPOINTER_TO_INT(control), gtk_combo_box_get_active(list));
}

void muteToggled(GtkToggleButton* box, gpointer)
{
    const bool muted = toggleMute();
    // The check mark always mirrors the setting.
    if(bool(gtk_toggle_button_get_active(box)) != muted)
    {
        g_signal_handler_block(box, muteHandler);
        gtk_toggle_button_set_active(box, muted);
        g_signal_handler_unblock(box, muteHandler);
    }
}

void partyClicked(GtkButton*, gpointer window)
{
    gtk_widget_destroy(GTK_WIDGET(window));
    gtk_main_quit();
}

gboolean windowClosed(GtkWidget*, GdkEvent*, gpointer)
{
    quitProcess();
}

GtkWidget* label(const char* text)
{
    GtkWidget* widget = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
    return widget;
}

// A drop-down list with an editable field, as on Windows.
GtkWidget* list(const ChoiceList& choices)
{
    GtkWidget* widget = gtk_combo_box_text_new_with_entry();
    for(int i = 0; i < choices.count; ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), choices.entries[i]);
    // Set before the handler is connected: the opening selection changes no setting.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), choices.openingSelection);
    gtk_widget_set_hexpand(widget, TRUE);
    g_signal_connect(widget, "changed", G_CALLBACK(listChanged), GINT_TO_POINTER(choices.control));
    return widget;
}

// Xlib calls this, instead of GDK's silent exit, once the connection to the X server breaks, for GTK's windows
// and SDL's alike. No window or dialog can be touched any more, and it must not return.
[[noreturn]] int displayWentAway(Display* display)
{
    std::fprintf(stderr, "vantrel: the display %s went away.\n", DisplayString(display));
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

bool startGtk(int& argc, char**& argv)
{
    gtkStarted = gtk_init_check(&argc, &argv);
    XSetIOErrorHandler(displayWentAway); // after GTK, which sets its own
    return gtkStarted;
}

void runSettingsWindow()
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), programTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
    gtk_window_move(GTK_WINDOW(window), 200, 200);
    g_signal_connect(window, "delete-event", G_CALLBACK(windowClosed), nullptr);

    GtkWidget* grid = gtk_grid_new();
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 10);
    gtk_container_add(GTK_CONTAINER(window), grid);

    GtkWidget* mute = gtk_check_button_new_with_label(muteBoxText);
    muteHandler = g_signal_connect(mute, "toggled", G_CALLBACK(muteToggled), nullptr);

    gtk_grid_attach(GTK_GRID(grid), label(resolutionChoices.label), 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(resolutionChoices), 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), mute, 0, 1, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), label(fsaaChoices.label), 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(fsaaChoices), 1, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), label(soundBufferChoices.label), 0, 3, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(soundBufferChoices), 1, 3, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), label(sceneChoices.label), 0, 4, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(sceneChoices), 1, 4, 1, 1);

    GtkWidget* party = gtk_button_new_with_label(partyButtonText);
    gtk_widget_set_size_request(party, 90, 90);
    gtk_widget_set_halign(party, GTK_ALIGN_END);
    gtk_widget_set_margin_top(party, 10);
    gtk_widget_set_can_default(party, TRUE);
    g_signal_connect(party, "clicked", G_CALLBACK(partyClicked), window);
    gtk_grid_attach(GTK_GRID(grid), party, 1, 5, 1, 1);

    gtk_widget_show_all(window);
    gtk_widget_grab_default(party);
    gtk_main();

    // Let the window really go before the demo window takes the screen.
    while(gtk_events_pending()) gtk_main_iteration();
    gdk_display_flush(gdk_display_get_default());
}

void showErrorDialog(const char* message)
{
    if(!gtkStarted) return;
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", message);
    gtk_window_set_title(GTK_WINDOW(dialog), programTitle);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
}
