/*
 * Gets an answer for each box from the hook or, failing that, from the backend, and then stores
 * the record. g_mutex guards the hook, the records and the open count, but is released while the
 * hook or backend runs, since either may open another box. A record is added only once answered,
 * so a nested box is listed before the one around it.
 */
#include "platform/windowing/message_box.h"

#include <mutex>

#include "platform/windowing/backend.h"

namespace skyglass::platform {
namespace {

std::mutex g_mutex;
MessageBoxHook g_hook;
std::vector<MessageBoxRecord> g_records;
int g_open = 0;

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lk(g_mutex);
    g_hook = std::move(hook);
}

std::vector<MessageBoxRecord> recordedMessageBoxes() {
    std::lock_guard lk(g_mutex);
    return g_records;
}

void clearRecordedMessageBoxes() {
    std::lock_guard lk(g_mutex);
    g_records.clear();
}

int openMessageBoxes() {
    std::lock_guard lk(g_mutex);
    return g_open;
}

int defaultMessageBoxAnswer(UINT type) {
    // Only the low four bits count: 0x0104 (MB_YESNO with MB_DEFBUTTON2) masks to 4 and gives
    // IDYES.
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

const char* messageBoxIconName(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return "error";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONEXCLAMATION:
            return "exclamation";
        case MB_ICONASTERISK:
            return "information";
        default:
            return "";
    }
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxRecord record;
    record.owner = owner;
    record.text = text ? text : "";
    record.caption = caption ? caption : "Error";
    record.type = type;
    record.shownAt = Clock::instance().now();
    MessageBoxHook hook;
    {
        std::lock_guard lk(g_mutex);
        // Copied so that it can run unlocked and stays valid if the hook is replaced meanwhile.
        hook = g_hook;
    }
    std::optional<int> answer;
    if (hook) answer = hook(record);
    if (!answer) {
        {
            std::lock_guard lk(g_mutex);
            // A box answered by the hook does not reach this count.
            ++g_open;
        }
        answer = backend().messageBox(MessageBoxRequest{owner, record.text, record.caption, type});
        std::lock_guard lk(g_mutex);
        --g_open;
    }
    record.answer = *answer;
    std::lock_guard lk(g_mutex);
    g_records.push_back(record);
    return record.answer;
}
