// Message boxes: recorded, answered by the hook, else shown by the backend (headless:
// the first button); captions.

#include <gtest/gtest.h>

#include "platform/afx/afx.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"

using namespace skyglass::platform;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;

namespace {

// A new desktop is made for each test, and the tests count recorded boxes from zero.
class MessageBoxes : public ::testing::Test {
  protected:
    TestDesktop desktop;
};

TEST_F(MessageBoxes, TheHookAnswersAndEveryBoxIsRecorded) {
    std::vector<std::string> seen;
    // A returned number is the answer and the box is not shown. An empty optional passes the box
    // on to the backend.
    setMessageBoxHook([&](const MessageBoxRecord& box) -> std::optional<int> {
        seen.push_back(box.text);
        if (box.text == "answered") return IDNO;
        return std::nullopt;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "answered", "Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "shown", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "shown", nullptr, MB_YESNOCANCEL), IDYES) << "the first button";
    // The hook holds a reference to seen, so it is removed before that vector goes away.
    setMessageBoxHook({});
    EXPECT_EQ(seen.size(), 3u);
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].answer, IDNO);
    // A null caption is recorded as "Error".
    EXPECT_EQ(boxes[1].caption, "Error");
    // The type also holds the button choice, so the icon bits are masked out before comparing.
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_STREQ(messageBoxIconName(boxes[1].type), "exclamation");
}

TEST_F(MessageBoxes, AutomationQueuesAnswersInOrder) {
    Automation ui;
    // Answers wait in a queue and each box takes the oldest one: first IDCANCEL, then IDRETRY.
    ui.answerNextMessageBox(IDCANCEL);
    ui.answerNextMessageBox(IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "one", "c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "two", "c", MB_RETRYCANCEL), IDRETRY);
    // The queue is empty by now, so the backend answers with the first button, OK.
    EXPECT_EQ(MessageBoxA(nullptr, "three", "c", MB_OKCANCEL), IDOK);
    EXPECT_EQ(ui.messageBoxes().size(), 3u);
}

TEST_F(MessageBoxes, AfxMessageBoxUsesTheApplicationsNameAndStrings) {
    // The application object must exist before the calls below, because AfxMessageBox takes its
    // caption from it.
    struct App : CWinApp {
        App() : CWinApp("Skyglass") {}
    } app;
    // Passing the number 104 to AfxMessageBox looks up this text.
    ResourceTable::instance().addString(104, "Windows sockets initialization failed.");
    EXPECT_EQ(AfxMessageBox(104, MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(AfxMessageBox("Operating System not supported"), IDOK);
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes[0].caption, "Skyglass");
    EXPECT_EQ(boxes[1].caption, "Skyglass");
    // With no type given the box is a plain MB_OK, without an icon.
    EXPECT_EQ(boxes[1].type, MB_OK);
}

}  // namespace
