// The open-file dialog: answers from the test's queue, the folder change after a choice,
// the must-exist rules, the request as the program gave it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/afx/afx.h"
#include "platform/automation/automation.h"
#include "platform/automation/automation_state.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/paths.h"
#include "platform/win32/state_root.h"
#include "platform/windowing/file_dialog_hook.h"

namespace fs = std::filesystem;
using skyglass::platform::recordedFileDialogs;
using skyglass::platform::recordedMessageBoxes;
using skyglass::platform::StateRoot;

namespace {

// Runs the open and save dialogs against queued answers and checks the returned names, the current
// folder, the recorded requests and the message boxes. Each test starts in a folder holding a
// decoy with the same name as the real image, so a wrong or missing folder change shows. A refused
// answer makes the dialog take the next one, and an empty queue counts as cancel. Answers
// therefore have to be queued before DoModal, in the order they are to be used.
constexpr const char* kFilter = "Firmware Image Files (*.rom)|*.rom|All Files (*.*)|*.*||";
constexpr DWORD kFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

std::string currentFolder() {
    char buffer[4096];
    // On success the count leaves out the terminating null, so the string is built from exactly n
    // characters.
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return std::string(buffer, n);
}

// The platform's way of writing a path: backslashes, no drive.
std::string windowsForm(const fs::path& p) {
    std::string s = p.string();
    // Only the separators change; letter case and the missing drive stay as they are.
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

class FileDialog : public ::testing::Test {
  public:
    // Declared before the automation object, so the desktop is built first and destroyed last.
    skyglass::platform::headless::TestDesktop desktop;
    skyglass::platform::automation::Automation ui;
    fs::path root, firmware, other;
    std::string startFolder;

    void SetUp() override {
        // Saved before anything changes it. The current folder belongs to the whole process and
        // would otherwise carry over into later tests.
        startFolder = currentFolder();
        root = StateRoot::instance().root() / "files";
        firmware = root / "Firmware";
        other = root / "other";
        fs::create_directories(firmware);
        fs::create_directories(other);
        std::ofstream(firmware / "Image.rom") << "ROM";
        // A file of the same name where the program starts, which must not be the one read.
        std::ofstream(other / "Image.rom") << "OLD";
        // Starting in the decoy's folder makes both outcomes visible: a choice moves to Firmware,
        // while a cancel or a failure stays here.
        ASSERT_TRUE(SetCurrentDirectoryA(other.c_str()));
    }
    void TearDown() override { SetCurrentDirectoryA(startFolder.c_str()); }
};

TEST_F(FileDialog, ChoosingAFileInAnotherFolderMakesItTheCurrentFolder) {
    // Answered in the platform's form and another letter case.
    ui.answerNextFileDialog(windowsForm(root / "FIRMWARE" / "image.ROM"));
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The result carries the spelling found on disk, not the one in the answer: "image.ROM" comes
    // back as "Image.rom".
    EXPECT_EQ(dlg.GetFileName().str(), "Image.rom");
    EXPECT_EQ(dlg.GetPathName().str(), (firmware / "Image.rom").string());
    EXPECT_EQ(dlg.GetFileExt().str(), "rom");
    EXPECT_EQ(dlg.GetFileTitle().str(), "Image");
    EXPECT_EQ(fs::path(currentFolder()), firmware);
    // The name alone now opens the chosen file, as the firmware utility does.
    std::FILE* f = std::fopen(dlg.GetFileName(), "rb");
    ASSERT_NE(f, nullptr);
    // Three bytes are read into four zeroed ones, so the text stays terminated. "OLD" here would
    // mean that the decoy was opened.
    char content[4] = {};
    EXPECT_EQ(std::fread(content, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(content, "ROM");
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(FileDialog, NoChangeDirKeepsTheCurrentFolder) {
    ui.answerNextFileDialog((firmware / "Image.rom").string());
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags | OFN_NOCHANGEDIR, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName().str(), "Image.rom");
    EXPECT_EQ(fs::path(currentFolder()), other);
}

TEST_F(FileDialog, CancelLeavesTheNameEmptyAndTheFolderAsItWas) {
    // An empty optional stands for the user pressing Cancel.
    ui.answerNextFileDialog(std::nullopt);
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetFileName().str(), "");
    EXPECT_EQ(fs::path(currentFolder()), other);
    // Zero tells a cancel apart from an error, since both make the dialog return without a file.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // No answer queued at all: the dialog is cancelled too.
    CFileDialog again(TRUE, nullptr, nullptr, kFlags, kFilter);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

TEST_F(FileDialog, TheRequestCarriesWhatTheProgramGave) {
    ui.answerNextFileDialog(std::nullopt);
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    // The outcome does not matter here; the request is recorded even when the dialog is cancelled.
    dlg.DoModal();
    auto records = recordedFileDialogs();
    ASSERT_EQ(records.size(), 1u);
    const auto& request = records[0].request;
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Open");
    EXPECT_EQ(request.flags, kFlags);
    EXPECT_EQ(request.defaultExtension, "");
    EXPECT_EQ(request.fileName, "");
    // The filter string is split at the bars into pairs of label and pattern, and the double bar
    // at the end adds no empty pair.
    std::vector<std::pair<std::string, std::string>> filters = {
        {"Firmware Image Files (*.rom)", "*.rom"}, {"All Files (*.*)", "*.*"}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_TRUE(records[0].answer.cancelled);
}

TEST_F(FileDialog, AMustExistFlagRefusesAMissingFileAndAsksAgain) {
    // All three answers are used up by one DoModal. The first has an existing folder but no such
    // file, the second a missing folder, and each gets its own message; the third is accepted.
    ui.answerNextFileDialog((firmware / "missing.rom").string());
    ui.answerNextFileDialog((root / "nowhere" / "x.rom").string());
    ui.answerNextFileDialog((firmware / "Image.rom").string());
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName().str(), "Image.rom");
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              (firmware / "missing.rom").string() +
                  "\nFile not found.\nPlease verify the correct file name was given.");
    EXPECT_EQ(boxes[0].caption, "Open");
    EXPECT_EQ(boxes[1].text,
              (root / "nowhere" / "x.rom").string() +
                  "\nPath does not exist.\nPlease verify the correct path was given.");
    EXPECT_EQ(recordedFileDialogs().size(), 3u);
}

TEST_F(FileDialog, AFolderIsNotAFile) {
    // The folder is refused with one message. The dialog then asks again, finds the queue empty
    // and ends as cancelled.
    ui.answerNextFileDialog(firmware.string());
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(fs::path(currentFolder()), other);
}

TEST_F(FileDialog, WithoutMustExistAMissingFileIsTakenAsChosen) {
    ui.answerNextFileDialog((firmware / "new.rom").string());
    // Neither must-exist flag is set, so the name is accepted without a message.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName().str(), "new.rom");
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(FileDialog, TheDefaultExtensionCompletesANameWithoutOne) {
    // The extension is added before the file is looked up: "image" becomes "image.rom", which
    // matches Image.rom on disk and so passes the must-exist check.
    ui.answerNextFileDialog((firmware / "image").string());
    CFileDialog dlg(TRUE, "rom", "start.rom", kFlags, kFilter);
    EXPECT_EQ(dlg.GetPathName().str(), "start.rom") << "the initial name until a choice";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName().str(), "Image.rom");
    auto request = recordedFileDialogs().at(0).request;
    EXPECT_EQ(request.defaultExtension, "rom");
    EXPECT_EQ(request.fileName, "start.rom");
}

TEST_F(FileDialog, RelativeAnswersResolveAgainstTheInitialFolder) {
    ui.answerNextFileDialog("image.rom");
    // The buffer is both input and output: an empty string means no initial name, and the full
    // path is written over it.
    char name[MAX_PATH] = "";
    // Kept in a variable because the structure only points at the characters, which must stay
    // alive during the call.
    std::string folder = firmware.string();
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(name), (firmware / "Image.rom").string());
    // Both offsets count from the start of the buffer: one leads to the file name, the other to
    // the character after the dot.
    EXPECT_STREQ(name + ofn.nFileOffset, "Image.rom");
    EXPECT_STREQ(name + ofn.nFileExtension, "rom");
}

TEST_F(FileDialog, ABufferTooSmallFails) {
    ui.answerNextFileDialog((firmware / "Image.rom").string());
    // Eight bytes cannot hold the full path. The call has to report that as an error, and the
    // current folder stays unchanged.
    char name[8] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(fs::path(currentFolder()), other);
}

TEST_F(FileDialog, AHookThatKeepsAnsweringAMissingFileIsGivenUpOn) {
    // The hook set below replaces the one that serves the queued answers. A destructor puts that
    // one back even when a check leaves the test early.
    struct Restore {
        ~Restore() { skyglass::platform::automation::installAnswerHooks(); }
    } restore;
    // The answer is never a cancel and always names the missing file, so only the limit on answers
    // ends the dialog. Each refusal shows one message, hence as many boxes as the limit.
    skyglass::platform::setFileDialogHook([&](const skyglass::platform::FileDialogRequest&) {
        return std::optional<skyglass::platform::FileDialogAnswer>(
            {false, (firmware / "missing.rom").string()});
    });
    CFileDialog dlg(TRUE, nullptr, nullptr, kFlags, kFilter);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(static_cast<int>(recordedMessageBoxes().size()),
              skyglass::platform::kMaxFileDialogAnswers);
}

TEST_F(FileDialog, SaveDialogsAskBeforeReplacing) {
    // File answers and message answers alternate: No to replacing brings the file dialog back for
    // the second answer, and Yes then accepts it.
    ui.answerNextFileDialog((firmware / "Image.rom").string());
    ui.answerNextMessageBox(IDNO);
    ui.answerNextFileDialog((firmware / "Image.rom").string());
    ui.answerNextMessageBox(IDYES);
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, kFilter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              (firmware / "Image.rom").string() + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(recordedFileDialogs().at(0).request.title, "Save As");
}

}  // namespace
