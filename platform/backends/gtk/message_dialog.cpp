/*
 * Shows a message box as a modal GTK dialog and returns the button's id, running the layer's
 * message pump while it waits. The buttons carry the layer's own ids as their GTK responses, so
 * onResponse() can store a response without translating it. The answer lives on the stack of
 * runMessageDialog(), which therefore disconnects the handler before it returns.
 */
#include "platform/backends/gtk/message_dialog.h"

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/window_peer_base.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/message_queue.h"

namespace skyglass::platform::gtkbackend {
namespace {

struct Answer {
    bool done = false;
    int button = 0;
    int closeAnswer = 0;  // what closing the box means (0: refused)
};

void onResponse(GtkDialog*, gint response, gpointer data) {
    auto* a = static_cast<Answer*>(data);
    int button = response;
    // GTK's own response codes are negative and so cannot collide with the button ids. Closing the
    // box counts as closeAnswer, or is ignored when there is none.
    if (response == GTK_RESPONSE_DELETE_EVENT || response == GTK_RESPONSE_CLOSE) {
        if (!a->closeAnswer) return;
        button = a->closeAnswer;
    }
    if (button <= 0) return;
    {
        // Flag and button are set together under the clock's mutex, the one runMessageDialog()
        // takes to read them. The notification comes after the lock is released, so a woken thread
        // can take it at once.
        std::lock_guard lk(Clock::instance().mutex());
        a->done = true;
        a->button = button;
    }
    Clock::instance().notifyAll();
}

struct ButtonSpec {
    const char* label;
    int id;
};

// The order matters beyond looks: the default-button flags pick from this list by index. An
// unlisted type gets a lone OK.
std::vector<ButtonSpec> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
        case MB_YESNO:
            return {{"_Yes", IDYES}, {"_No", IDNO}};
        case MB_RETRYCANCEL:
            return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
        default:
            return {{"_OK", IDOK}};
    }
}

GtkMessageType messageType(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return GTK_MESSAGE_ERROR;
        case MB_ICONQUESTION:
            return GTK_MESSAGE_QUESTION;
        case MB_ICONEXCLAMATION:
            return GTK_MESSAGE_WARNING;
        case MB_ICONASTERISK:
            return GTK_MESSAGE_INFO;
        default:
            return GTK_MESSAGE_OTHER;
    }
}

}  // namespace

int runMessageDialog(const MessageBoxRequest& request) {
    GtkWindow* parent = nullptr;
    if (GtkPeer* owner = GtkPeer::of(request.owner)) parent = owner->toplevelWindow();
    // A hidden owner is no use as a parent; without one the box is centred on the screen instead.
    if (parent && !gtk_widget_get_visible(GTK_WIDGET(parent))) parent = nullptr;
    // The text goes through "%s" so that a percent sign in it is shown and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, messageType(request.type),
                                               GTK_BUTTONS_NONE, "%s", gtkText(request.text).c_str());
    if (!dialog) return 0;
    // The function's own reference keeps the pointer valid until the unref at the end, even if the
    // dialog is destroyed while messages are pumped.
    g_object_ref_sink(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), gtkText(request.caption).c_str());
    // A short text makes a narrow box, and the window manager cuts its title: the box is
    // at least as wide as the title in a bold face, with room for the title bar's buttons.
    {
        PangoLayout* layout = gtk_widget_create_pango_layout(dialog, nullptr);
        PangoFontDescription* bold = pango_font_description_copy(
            pango_context_get_font_description(pango_layout_get_context(layout)));
        pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, bold);
        pango_layout_set_text(layout, gtkText(request.caption).c_str(), -1);
        int titleWidth = 0, titleHeight = 0;
        pango_layout_get_pixel_size(layout, &titleWidth, &titleHeight);
        pango_font_description_free(bold);
        g_object_unref(layout);
        constexpr int kTitleBarRoom = 140;  // icon, close button, margins
        // A title 200 pixels wide gives a box 340 wide by default; -1 leaves the height to the
        // content.
        gtk_window_set_default_size(GTK_WINDOW(dialog), titleWidth + kTitleBarRoom, -1);
        g_object_set_data(G_OBJECT(dialog), "skyglass-title-width", GINT_TO_POINTER(titleWidth));
    }
    auto buttons = buttonsOf(request.type);
    Answer answer;
    for (const auto& b : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.id);
        // Closing means Cancel where there is one, or the only button of a one-button box. Yes/No
        // and Abort/Retry/Ignore have neither, so closeAnswer stays 0 and the close button is
        // taken away.
        if (b.id == IDCANCEL) answer.closeAnswer = IDCANCEL;
    }
    if (buttons.size() == 1) answer.closeAnswer = buttons.front().id;
    if (!answer.closeAnswer) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
    UINT defBits = request.type & (MB_DEFBUTTON2 | MB_DEFBUTTON3);
    size_t def = defBits == MB_DEFBUTTON3 ? 2 : defBits == MB_DEFBUTTON2 ? 1 : 0;
    // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON3 gives
    // index 2 of two buttons, so Yes becomes the default.
    if (def >= buttons.size()) def = 0;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[def].id);
    if (request.type & (MB_SYSTEMMODAL | MB_TOPMOST)) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        g_object_set_data(G_OBJECT(dialog), "skyglass-keep-above", GINT_TO_POINTER(1));
    }
    if (!parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), &answer);
    gtk_window_present(GTK_WINDOW(dialog));
    std::string icon = messageBoxIconName(request.type);
    trace("message box \"" + request.caption + "\"" + (icon.empty() ? "" : " (" + icon + ")") +
          ": \"" + request.text + "\"");

    // The pump can also end without an answer, so done is checked again below.
    pumpMessagesUntil([&] { return answer.done; });

    int button;
    {
        std::lock_guard lk(Clock::instance().mutex());
        // onResponse() stores only positive ids, so 0 can stand for no answer.
        button = answer.done ? answer.button : 0;
    }
    // Must come before the destroy and the return: the handler holds a pointer to the local
    // answer.
    g_signal_handlers_disconnect_matched(dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &answer);
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    // Nothing of it stays on the screen while the program works on with the answer.
    redrawUnder(nullptr);
    // Ended without an answer (the program is quitting): the box's default.
    if (!button) button = defaultMessageBoxAnswer(request.type);
    trace("message box answered " + std::to_string(button));
    return button;
}

}  // namespace skyglass::platform::gtkbackend
