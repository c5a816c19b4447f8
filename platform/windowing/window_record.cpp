// A window record's shown state: its setters, the notices they return and the owner-thread
// check.

#include "platform/windowing/window_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/sync.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform {

// Stores what a window shows and reports each change to its peer through a returned PeerNotice. A
// setter checks the calling thread, stores the value and hands back a notice naming the window and
// the changed aspects; the notice reaches notifyPeer when it is sent, replaced or destroyed.
// Emptying a notice as it is moved or sent keeps one change from being reported twice. The child
// list follows looser rules: it has no thread check, and only restacking gives a notice.
PeerNotice& PeerNotice::operator=(PeerNotice&& other) noexcept {
    if (this != &other) {
        send();
        m_hwnd = other.m_hwnd;
        m_aspects = std::exchange(other.m_aspects, 0u);
    }
    return *this;
}

PeerNotice& PeerNotice::operator+=(PeerNotice&& other) {
    // An empty notice must not change the window this one stands for.
    if (!other.pending()) return *this;
    if (m_hwnd != other.m_hwnd) {
        if (pending()) send();  // another window's: it goes first, as it came first
        m_hwnd = other.m_hwnd;
    }
    m_aspects |= std::exchange(other.m_aspects, 0u);
    return *this;
}

void PeerNotice::send() {
    // Emptied before the call, so a later send() or the destructor finds nothing left to report.
    unsigned aspects = std::exchange(m_aspects, 0u);
    if (aspects && m_hwnd) notifyPeer(m_hwnd, aspects);
}

void WindowRecord::checkOwnerThread(const char* what) const {
#ifndef NDEBUG
    // A record without a handle passes, which lets its creator fill it before the window exists.
    if (hwnd && thread != GetCurrentThreadId()) {
        std::fprintf(stderr,
                     "window state written from a foreign thread: %s of window %p (class %s) "
                     "on thread %lu, owned by thread %lu\n",
                     what, static_cast<const void*>(hwnd), className.c_str(),
                     static_cast<unsigned long>(GetCurrentThreadId()),
                     static_cast<unsigned long>(thread));
        std::abort();
    }
#else
    (void)what;
#endif
}

// Neither checks the thread nor makes a notice, as there is no peer to tell yet.
void WindowRecord::initShown(std::string text, DWORD style, DWORD exStyle, HWND parent, RECT rect) {
    m_text = std::move(text);
    m_style = style;
    m_exStyle = exStyle;
    m_parent = parent;
    m_rect = rect;
}

PeerNotice WindowRecord::setText(std::string text) {
    checkOwnerThread("text");
    m_text = std::move(text);
    return PeerNotice(hwnd, aspect::kText);
}

// Replaces the whole style word, so a caller changing one bit must start from the current style.
PeerNotice WindowRecord::setStyle(DWORD style, unsigned aspects) {
    checkOwnerThread("style");
    m_style = style;
    return PeerNotice(hwnd, aspects);
}

PeerNotice WindowRecord::setExStyle(DWORD exStyle, unsigned aspects) {
    checkOwnerThread("extended style");
    m_exStyle = exStyle;
    return PeerNotice(hwnd, aspects);
}

// Changes only this field; the caller keeps both parents' child lists in step, as SetParent does.
PeerNotice WindowRecord::setParent(HWND parent) {
    checkOwnerThread("parent");
    m_parent = parent;
    return PeerNotice(hwnd, aspect::kGeometry);
}

PeerNotice WindowRecord::setRect(const RECT& rect) {
    checkOwnerThread("rectangle");
    m_rect = rect;
    return PeerNotice(hwnd, aspect::kGeometry);
}

PeerNotice WindowRecord::setIcon(bool big, HICON icon) {
    checkOwnerThread("icon");
    (big ? m_bigIcon : m_smallIcon) = icon;
    return PeerNotice(hwnd, aspect::kIcon);
}

PeerNotice WindowRecord::setFont(HFONT font) {
    checkOwnerThread("font");
    m_font = font;
    return PeerNotice(hwnd, aspect::kFont);
}

PeerNotice WindowRecord::setModal(bool modal) {
    checkOwnerThread("modal flag");
    m_modal = modal;
    return PeerNotice(hwnd, aspect::kModal);
}

// The list changes with a child's creation, destruction, SetParent and SetWindowPos, which
// run on the child's thread; that may differ from the parent's, so the list is the one
// part of a record another thread edits (no owner check here).
void WindowRecord::addChild(HWND child) {
    m_children.push_back(child);
}

void WindowRecord::removeChild(HWND child) {
    std::erase(m_children, child);
}

PeerNotice WindowRecord::restackChild(HWND child, HWND insertAfter) {
    // Removed first, so the child can't appear twice and the search below sees only its siblings.
    // With A, B, C, placing C after A gives A, C, B.
    std::erase(m_children, child);
    if (insertAfter == HWND_BOTTOM) {
        m_children.push_back(child);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
               insertAfter == HWND_NOTOPMOST) {
        m_children.insert(m_children.begin(), child);
    } else {
        // An unknown sibling, or the child itself, isn't found, and the child goes to the top.
        auto it = std::find(m_children.begin(), m_children.end(), insertAfter);
        m_children.insert(it == m_children.end() ? m_children.begin() : it + 1, child);
    }
    return PeerNotice(child, aspect::kZOrder);
}

}  // namespace skyglass::platform
