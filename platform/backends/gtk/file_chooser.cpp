#include "platform/backends/gtk/file_chooser.h"

#include <cctype>
#include <filesystem>

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/window_peer_base.h"
#include "platform/windowing/message_queue.h"

namespace skyglass::platform::gtkbackend {
namespace {

// Lives on runFileChooser()'s stack, so the signal handler holding its address must be gone before
// that function returns. `path` stays empty for a cancelled dialog.
struct Choice {
    bool done = false;
    std::optional<std::string> path;
    GtkWidget* chooser = nullptr;
};

std::string slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// `done` and `path` change together under the lock; the notification follows its release, so a
// woken thread does not run straight into a held mutex.
void finish(Choice* c, std::optional<std::string> path) {
    {
        std::lock_guard lk(Clock::instance().mutex());
        c->done = true;
        c->path = std::move(path);
    }
    Clock::instance().notifyAll();
}

void onResponse(GtkDialog*, gint response, gpointer data) {
    auto* c = static_cast<Choice*>(data);
    // Cancel, Escape and closing the window all arrive here as some response other than ACCEPT.
    if (response != GTK_RESPONSE_ACCEPT) {
        finish(c, std::nullopt);
        return;
    }
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(c->chooser));
    if (!name) return;  // nothing local chosen: the chooser stays
    std::string path = name;
    g_free(name);
    trace("file dialog chose \"" + path + "\"");
    finish(c, path);
}

}  // namespace

std::string caseFreePattern(const std::string& pattern) {
    // Taken literally as a glob, "*.*" would demand a dot and hide a file named "README".
    if (pattern == "*.*") return "*";
    std::string out;
    for (char ch : pattern) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> runFileChooser(const FileDialogRequest& request) {
    GtkWindow* parent = nullptr;
    if (GtkPeer* owner = GtkPeer::of(request.owner)) parent = owner->toplevelWindow();
    if (parent && !gtk_widget_get_visible(GTK_WIDGET(parent))) parent = nullptr;
    std::string title = request.title.empty() ? (request.open ? "Open" : "Save As") : request.title;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        gtkText(title).c_str(), parent,
        request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
        GTK_RESPONSE_CANCEL, request.open ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    if (!chooser) return std::nullopt;
    g_object_ref_sink(chooser);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_local_only(fc, TRUE);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // The layer's file dialog asks before replacing a file, checks that a file or folder
    // that must exist does, and adds the default extension: GTK does none of it, so the
    // rules hold once, the same on every backend.
    gtk_file_chooser_set_do_overwrite_confirmation(fc, FALSE);
    bool first = true;
    for (const auto& [description, patterns] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, gtkText(description).c_str());
        size_t start = 0;
        while (start <= patterns.size()) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos) end = patterns.size();
            std::string one = patterns.substr(start, end - start);
            while (!one.empty() && one.front() == ' ') one.erase(one.begin());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            if (!one.empty()) gtk_file_filter_add_pattern(filter, caseFreePattern(one).c_str());
            start = end + 1;
        }
        gtk_file_chooser_add_filter(fc, filter);  // takes the filter
        if (first) gtk_file_chooser_set_filter(fc, filter);
        first = false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string folder = slashes(request.initialFolder);
    if (folder.empty()) folder = fs::current_path(ec).string();
    if (!folder.empty()) gtk_file_chooser_set_current_folder(fc, folder.c_str());
    if (!request.fileName.empty()) {
        fs::path name(slashes(request.fileName));
        if (name.is_relative() && !folder.empty()) name = fs::path(folder) / name;
        if (request.open && fs::exists(name, ec))
            gtk_file_chooser_set_filename(fc, name.c_str());
        else if (!request.open)
            gtk_file_chooser_set_current_name(fc, name.filename().c_str());
    }
    Choice choice;
    choice.chooser = chooser;
    g_signal_connect(chooser, "response", G_CALLBACK(onResponse), &choice);
    gtk_window_present(GTK_WINDOW(chooser));
    trace(std::string(request.open ? "open" : "save") + " file dialog \"" + title + "\" in \"" +
          folder + "\"");

    pumpMessagesUntil([&] { return choice.done; });

    std::optional<std::string> result;
    {
        std::lock_guard lk(Clock::instance().mutex());
        result = choice.path;
    }
    g_signal_handlers_disconnect_matched(chooser, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &choice);
    gtk_widget_destroy(chooser);
    g_object_unref(chooser);
    // Nothing of it stays on the screen while the program works on with the answer.
    redrawUnder(nullptr);
    if (!result) trace("file dialog cancelled");
    return result;
}

}  // namespace skyglass::platform::gtkbackend
