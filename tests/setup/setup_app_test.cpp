// The launcher's start-up in this process: what it asks of the shell, and its resources.

#include "setup/setup_app.h"

#include <gtest/gtest.h>

#include "platform/afx/resources.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/shell.h"
#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"
#include "setup/setup_resources.h"

namespace {

using skyglass::platform::headless::TestDesktop;

// Runs the start-up of the global theSetupApp inside the test process and reads back the shell
// request it recorded, then checks the registered icon and version data. InitInstance is called
// directly, so the test sets the thread id and empties the message queue itself.
TEST(SetupApp, StartsTheInstallerHiddenFromUtilityWithNoParentAndQuits) {
    TestDesktop desktop;
    // The record is shared by the process, so requests left by earlier tests would upset the count
    // of one.
    skyglass::platform::clearRecordedShellExecutes();
    theSetupApp.m_nThreadID = GetCurrentThreadId();  // as AfxWinMain sets it
    ASSERT_TRUE(theSetupApp.InitInstance());

    auto calls = skyglass::platform::recordedShellExecutes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, nullptr);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "SetUp.EXE");
    EXPECT_EQ(calls[0].parameters, "");
    EXPECT_EQ(calls[0].directory, "Utility");
    EXPECT_EQ(calls[0].showCommand, SW_HIDE);

    // The hidden frame is gone again, and its end has posted the quit message.
    EXPECT_EQ(FindWindowA(nullptr, kSetupFrameTitle), nullptr);
    MSG msg;
    bool quit = false;
    // Drains the whole queue, so no quit message is left for a later test on this thread; quit is
    // set only by an exit code of 0.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = msg.wParam == 0;
    EXPECT_TRUE(quit);
    EXPECT_EQ(theSetupApp.m_pMainWnd, nullptr);
}

TEST(SetupApp, ResourcesAreIcon103AndVersion1001) {
    RegisterSetupResources();
    EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCE(103)), nullptr);
    const auto& version = skyglass::platform::ResourceTable::instance().version();
    ASSERT_TRUE(version.has_value());
    // Most significant part first: 1.0.0.1.
    const WORD expected[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version->fileVersion[i], expected[i]);
        EXPECT_EQ(version->productVersion[i], expected[i]);
    }
    // at() throws for a missing name, which also fails the test.
    for (const char* name : {"FileDescription", "InternalName", "ProductName"})
        EXPECT_EQ(version->strings.at(name), "Setup") << name;
    EXPECT_EQ(version->strings.at("OriginalFilename"), "Setup.exe");
}

}  // namespace
