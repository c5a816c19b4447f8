#pragma once
// Small windows for the framework's tests: a CWnd that logs the messages it gets.

#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/win32/clock.h"

namespace afx_test {

struct Logged {
    std::string who;
    UINT message;
    WPARAM wParam;
    std::uint64_t at;
};

// Logs every message given to it (into a shared list) before the usual handling.
class LoggingWnd : public CWnd {
  public:
    LoggingWnd(std::string name, std::vector<Logged>* log) : m_name(std::move(name)), m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_log)
            m_log->push_back(
                Logged{m_name, message, wParam, skyglass::platform::Clock::instance().now()});
        if (onMessage) {
            LRESULT r = 0;
            if (onMessage(message, wParam, lParam, &r)) return r;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Optional extra handling: true when handled (result in *r).
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> onMessage;

    BOOL CreateTop(LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
        return CreateEx(0, nullptr, title, style, 0, 0, 200, 100, owner, nullptr);
    }
    BOOL CreateChild(CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE) {
        return CreateEx(0, nullptr, "", style, 0, 0, 50, 20, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
    }

  private:
    std::string m_name;
    std::vector<Logged>* m_log;
};

inline std::vector<std::string> messagesOf(const std::vector<Logged>& log, UINT message) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.message == message) out.push_back(l.who);
    return out;
}

}  // namespace afx_test
