#pragma once
// A dialog of controls on the test desktop that records every notification its controls
// send (commands, WM_NOTIFY codes, scroll messages, owner drawing), for the controls'
// tests. The dialog lives on the test's own thread; Automation drives it from there.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"

namespace controls_test {

using skyglass::platform::DialogItemTemplate;
using skyglass::platform::DialogTemplate;

struct Event {
    enum Kind { Command, Notify, Scroll, DrawItem } kind;
    int id = 0;
    UINT code = 0;  // notification / scroll code
    int value = 0;  // row of list notifications, position of scroll messages, draw stage
    bool operator==(const Event&) const = default;
};

inline Event command(int id, WORD code) {
    return Event{Event::Command, id, code, 0};
}
inline Event notify(int id, UINT code, int value = 0) {
    return Event{Event::Notify, id, code, value};
}
inline Event scroll(int id, UINT code, int position) {
    return Event{Event::Scroll, id, code, position};
}

// A notification by its kind and code alone, for tables of what an action sends.
using Signal = std::pair<Event::Kind, UINT>;
inline Signal cmd(WORD code) {
    return {Event::Command, code};
}
inline Signal nfy(UINT code) {
    return {Event::Notify, code};
}
inline Signal scr(UINT code) {
    return {Event::Scroll, code};
}

class RecordingDialog : public CDialog {
  public:
    std::vector<Event> events;
    // Called after an event was recorded; a Notify handler's answer is the result.
    std::function<void(int id, WORD code)> onCommand;
    std::function<std::optional<LRESULT>(NMHDR*)> onNotify;
    std::function<void(UINT code, int position)> onScroll;
    std::function<bool(DRAWITEMSTRUCT*)> onDrawItem;  // true: handled
    std::function<HBRUSH(HDC, HWND)> onCtlColor;      // WM_CTLCOLORSTATIC; null: default

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_COMMAND: {
                if (lParam == 0) break;  // menus and accelerators
                int id = LOWORD(wParam);
                WORD code = HIWORD(wParam);
                events.push_back(command(id, code));
                if (onCommand) onCommand(id, code);
                return 0;
            }
            case WM_NOTIFY: {
                auto* header = reinterpret_cast<NMHDR*>(lParam);
                int value = 0;
                if (header->code == LVN_ITEMCHANGED)
                    value = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
                else if (header->code == NM_CLICK || header->code == NM_DBLCLK)
                    value = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
                else if (header->code == NM_CUSTOMDRAW)
                    value = static_cast<int>(reinterpret_cast<NMCUSTOMDRAW*>(header)->dwDrawStage);
                events.push_back(notify(static_cast<int>(header->idFrom), header->code, value));
                if (onNotify)
                    if (auto answer = onNotify(header)) return *answer;
                return 0;
            }
            case WM_HSCROLL:
            case WM_VSCROLL: {
                int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
                UINT code = LOWORD(wParam);
                int position = HIWORD(wParam);
                events.push_back(scroll(id, code, position));
                if (onScroll) onScroll(code, position);
                return 0;
            }
            case WM_DRAWITEM: {
                auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                events.push_back(
                    Event{Event::DrawItem, static_cast<int>(item->CtlID), item->CtlType, 0});
                return onDrawItem && onDrawItem(item) ? TRUE : FALSE;
            }
            case WM_CTLCOLORSTATIC:
                if (onCtlColor)
                    if (HBRUSH brush = onCtlColor(reinterpret_cast<HDC>(wParam),
                                                  reinterpret_cast<HWND>(lParam)))
                        return reinterpret_cast<LRESULT>(brush);
                break;
            default:
                break;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // Events of one kind / code, for counting.
    int count(Event::Kind kind, int id, UINT code) const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == kind && e.id == id && e.code == code) ++n;
        return n;
    }
    std::vector<UINT> codes(int id) const {
        std::vector<UINT> out;
        for (const auto& e : events)
            if (e.id == id && (e.kind == Event::Command || e.kind == Event::Notify))
                out.push_back(e.code);
        return out;
    }
};

// One item of a test dialog (positions in dialog units).
inline DialogItemTemplate templateItem(int id, const char* cls, DWORD style, const char* text = "",
                                       int x = 10, int y = 10, int cx = 100, int cy = 14) {
    DialogItemTemplate t;
    t.id = id;
    t.className = cls;
    t.text = text;
    t.style = style | WS_CHILD | WS_VISIBLE;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// A test with a fresh desktop (state root, test clock, headless backend) and one
// recording dialog made from the items given to open().
class ControlsTest : public ::testing::Test {
  public:
    skyglass::platform::headless::TestDesktop desktop;
    RecordingDialog dialog;
    std::unique_ptr<skyglass::platform::automation::Automation> ui;

    void open(std::vector<DialogItemTemplate> items, int cx = 220, int cy = 160) {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
        t.cx = cx;
        t.cy = cy;
        t.caption = "Controls";
        t.items = std::move(items);
        ASSERT_TRUE(dialog.CreateIndirect(t));
        ui = std::make_unique<skyglass::platform::automation::Automation>();
        ui->waitIdle();
        dialog.events.clear();
    }

    HWND item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
    template <class T>
    T* control(int id) const {
        return dynamic_cast<T*>(dialog.GetDlgItem(id));
    }
    void settle() { ui->waitIdle(); }

    void TearDown() override {
        ui.reset();
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
};

}  // namespace controls_test
