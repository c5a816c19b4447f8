// Message maps: derived entries before the base's, commands and ranges, notifications
// with a result, registered messages whose id is known only later.

#include <gtest/gtest.h>

#include "platform/afx/afx.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"

using skyglass::platform::headless::TestDesktop;

namespace {

// Sends messages to a window whose class and base class each have a message map, and compares the
// recorded calls and results with the expected ones. Each map points to its base's map, so the
// search starts in the derived table and moves on only when nothing there matches. A last test
// checks the runtime class information used to name, create and classify objects.
UINT g_registered = 0;  // set after the map is built, as a program's static would be

class Base : public CWnd {
  public:
    std::vector<std::string> calls;
    void OnTimer(UINT_PTR id) { calls.push_back("base timer " + std::to_string(id)); }
    void OnBaseCommand() { calls.push_back("base command"); }
    // The map is a local static, built on the first call and then shared by all objects of the
    // class. Its first member links to the base's map, which continues the search.
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CWnd::GetMessageMap(),
                                    {
                                        msgmap::onTimer(&Base::OnTimer),
                                        msgmap::onCommand(40, &Base::OnBaseCommand),
                                        msgmap::onCommand(41, &Base::OnBaseCommand),
                                    }};
        return &map;
    }
};

class Derived : public Base {
  public:
    // This hides the base's function and does not override it, as neither is virtual. The derived
    // version runs because its map entry is found first.
    void OnTimer(UINT_PTR id) { calls.push_back("derived timer " + std::to_string(id)); }
    void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
    void OnClicked() { calls.push_back("clicked"); }
    void OnChange() { calls.push_back("change"); }
    // What is stored through result becomes the return value of the WM_NOTIFY message, 77 in the
    // test.
    void OnSelChange(NMHDR* h, LRESULT* result) {
        calls.push_back("notify " + std::to_string(h->idFrom));
        *result = 77;
    }
    LRESULT OnRegistered(WPARAM w, LPARAM l) {
        calls.push_back("registered " + std::to_string(w) + "," + std::to_string(l));
        return 5;
    }
    // The entry for the registered message must follow the variable, not copy its value:
    // g_registered can still be 0 when this table is built.
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{
            Base::GetMessageMap(),
            {
                msgmap::onTimer(&Derived::OnTimer),
                msgmap::onCommandRange(2000, 2024, &Derived::OnRange),
                msgmap::onCommand(41, &Derived::OnClicked),
                msgmap::onEnChange(1100, &Derived::OnChange),
                msgmap::onNotify(NM_DBLCLK, 1003, &Derived::OnSelChange),
                msgmap::onRegisteredMessage(g_registered, &Derived::OnRegistered),
            }};
        return &map;
    }
};

TEST(MessageMaps, DispatchWalksFromTheDerivedTableToTheBase) {
    TestDesktop desktop;
    Derived w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
    // Registered only after the window exists, so the id arrives later than the messages of its
    // creation.
    g_registered = RegisterWindowMessageA("MAP_TEST_MESSAGE");

    w.SendMessage(WM_TIMER, 130);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(2003, 0));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(2025, 0));  // outside the range: nobody
    // Id 40 is only in the base's table. Id 41 is in both, and the derived entry alone runs, so
    // "base command" appears once.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(40, BN_CLICKED));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(41, BN_CLICKED));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(1100, EN_CHANGE));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(1100, EN_UPDATE));  // not mapped
    NMHDR header{nullptr, 1003, NM_DBLCLK};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&header)), 77);
    // Same control but another notification code: no entry matches and the result stays 0.
    NMHDR other{nullptr, 1003, NM_CLICK};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(w.SendMessage(g_registered, 1, 2), 5);

    // Comparing the whole list also proves that the unmapped messages called nothing and that no
    // message ran two handlers.
    EXPECT_EQ(w.calls,
              (std::vector<std::string>{"derived timer 130", "range 2003", "base command",
                                        "clicked", "change", "notify 1003", "registered 1,2"}));
}

TEST(RuntimeClasses, NameCreateAndKind) {
    const CRuntimeClass* cls = runtimeClass<Derived>();
    EXPECT_STREQ(cls->m_lpszClassName, "Derived");
    // CreateObject hands over a new object, which the pointer deletes.
    std::unique_ptr<CObject> made(cls->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(runtimeClass<Base>()));
    EXPECT_TRUE(made->IsKindOf(runtimeClass<CWnd>()));
    EXPECT_FALSE(made->IsKindOf(runtimeClass<CDialog>()));
    EXPECT_EQ(made->GetRuntimeClass(), cls);
    EXPECT_EQ(runtimeClass<CView>()->CreateObject(), nullptr) << "abstract: not creatable";
}

}  // namespace
