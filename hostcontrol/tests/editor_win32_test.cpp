// send, apply, open_panel and speed_dialog on the system's own user32
// against a fake editor on another thread of this process (named like the
// editor's), and the focus check against another program that keeps the
// foreground.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/pytext.hpp"
#include "fake_editor.hpp"
#include "hostcontrol/delivery.hpp"
#include "hostcontrol/keys.hpp"
#include "hostcontrol/speed.hpp"
#include "hostcontrol/windows.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

// Lets GoogleTest show an Outcome in readable form when an expectation fails. It stands in the
// namespace of Outcome because it is found there by argument-dependent lookup.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "{ok: " << outcome.ok << ", why: \"" << outcome.why << "\"}";
}

}  // namespace hostcontrol

namespace hc = hostcontrol;
namespace pf = ox::platform;
using namespace fake_editor;
using Lines = std::vector<std::string>;

namespace {

using Clock = std::chrono::steady_clock;
const hc::Outcome OK{true, ""};

// Polls `done` every 20 ms for up to 10 s.
bool eventually(const std::function<bool()>& done) {
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last try, in case the condition came true during the final sleep.
  return done();
}

pf::Hwnd handle(HWND h) { return reinterpret_cast<pf::Hwnd>(h); }

// Gives each test its own fake editor and first asserts that its window is the one and only result
// of editor_windows(), so that the core cannot act on some other window.
class WithEditor : public ::testing::Test {
 protected:
  void start(bool renumbered) {
    // The old editor has to go first: make_unique builds the new one before the assignment
    // destroys the old, and for a while there would be two windows.
    editor_.reset();
    editor_ = std::make_unique<Editor>(renumbered);
    ASSERT_EQ(hc::editor_windows(), std::vector<pf::Hwnd>{handle(editor_->window())});
  }
  void SetUp() override { start(false); }

  std::unique_ptr<Editor> editor_;
};

// Shift (16) goes down first and up last, around the 3 key (51); the last word names the window
// that got the key.
const Lines SHIFT_3_MAIN = {"key down 16 main", "key down 51 main", "key up 51 main", "key up 16 main"};

TEST_F(WithEditor, ApplySendsTheOpticalFlowCommandAfterShift3) {
  // The default request looks the command up, presses Shift+3 and sends. A sent command has been
  // handled when send() returns OK, so its log can be read without polling.
  EXPECT_EQ(hc::send({}), OK);
  EXPECT_EQ(pf::GetForegroundWindow(), handle(editor_->window()));
  EXPECT_EQ(editor_->log("key"), SHIFT_3_MAIN);
  EXPECT_EQ(editor_->log("command"), Lines{"command 11524 sent"});
}

TEST_F(WithEditor, ByTheMenusShapeWhenTheFixedIdIsAbsent) {
  start(true);
  // find() gives 0 here, so the id comes from fallback(), the last item of a three-item submenu.
  // The quick flag leaves out the focus steps.
  EXPECT_EQ(hc::send({.quick = true}), OK);
  EXPECT_EQ(editor_->log("command"), Lines{"command 11530 sent"});
}

TEST_F(WithEditor, AGivenIdPostedWithEnter) {
  // NoFocus::On skips Shift+3 but still brings the window forward, which Enter needs, so the two
  // events of Enter are the whole key log.
  EXPECT_EQ(hc::send({.cid = ID_FRAME_BLENDING, .post = true, .enter = true, .nofocus = hc::NoFocus::On}), OK);
  // The editor handles keys on its own thread, possibly after send() has returned.
  EXPECT_TRUE(eventually([this] { return editor_->log("key").size() == 2; }));
  EXPECT_EQ(editor_->log("command"), Lines{"command 11523 posted"});
  EXPECT_EQ(editor_->log("key"), (Lines{"key down 13 main", "key up 13 main"}));
}

TEST_F(WithEditor, TheTimelineItemOfASequenceInsteadOfShift3) {
  // The sequence has a menu item, so its command 970 is posted in place of Shift+3. It arrives
  // ahead of 11524 because messages posted by one thread to one window keep their order.
  EXPECT_EQ(hc::send({.post = true, .seq = "Sequence 01"}), OK);
  EXPECT_TRUE(eventually([this] { return editor_->log("command").size() == 2; }));
  EXPECT_EQ(editor_->log("command"), (Lines{"command 970 posted", "command 11524 posted"}));
  EXPECT_EQ(editor_->log("key"), Lines{});
}

TEST_F(WithEditor, AHungWindowTimesOutAtOnce) {
  // Posted, not sent: send() must return while the window goes on to hang.
  ASSERT_EQ(hc::send({.cid = ID_HANG, .post = true, .quick = true}), OK);
  ASSERT_TRUE(eventually([this] { return !editor_->log("hang").empty(); }));
  // The system takes a window for hung once it has handled no message for 5 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(5500));
  auto start = Clock::now();
  EXPECT_EQ(hc::send({.quick = true}), (hc::Outcome{false, "timeout"}));
  // Far below the 60 s limit of send(), so it was the check for a hung window that ended the wait.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(WithEditor, OpenPanelPostsTheItemCaptionedSo) {
  // Captions are compared whole; the beginning of one finds nothing.
  EXPECT_FALSE(hc::open_panel("Oxtavel"));
  EXPECT_TRUE(hc::open_panel("Oxtavel Graph"));
  EXPECT_TRUE(eventually([this] { return !editor_->log("command").empty(); }));
  EXPECT_EQ(editor_->log("command"), Lines{"command 901 posted"});
  EXPECT_EQ(editor_->log("key"), Lines{});
}

TEST_F(WithEditor, SpeedDialogTypedIntoHiddenAndClosed) {
  EXPECT_EQ(hc::speed_dialog(12.5, "", ox::ascii_lower), OK);
  EXPECT_EQ(editor_->log("command"), Lines{"command 11602 posted"});
  EXPECT_EQ(editor_->log("dialog opened").size(), 1u);
  // The box held "100" with the caret after it: Ctrl+A made the digits
  // replace it (the fake dialog selects on Ctrl+A as Windows' edit control
  // does, which Wine's does not).
  EXPECT_EQ(editor_->log("dialog closed"), Lines{"dialog closed text=12.5 hidden=1"});
  Lines keys = SHIFT_3_MAIN;
  // Ctrl (17) is held around A (65), and from here on the dialog gets the keys.
  for (const char* key : {"down 17", "down 65", "up 65", "up 17"}) keys.push_back(std::string("key ") + key + " dialog");
  // "12.5" as virtual-key codes: 49 and 50 for the digits 1 and 2, 190 for the point, 53 for 5.
  for (int vk : {49, 50, 190, 53})
    for (const char* way : {"down ", "up "}) keys.push_back("key " + std::string(way) + std::to_string(vk) + " dialog");
  // Enter closes the dialog: its release goes to the main window.
  keys.insert(keys.end(), {"key down 13 dialog", "key up 13 main"});
  EXPECT_EQ(editor_->log("key"), keys);
  // The fake editor runs in this process, so its dialogs would be listed under the test's own
  // process id.
  EXPECT_TRUE(hc::dialogs(GetCurrentProcessId()).empty());
}

TEST_F(WithEditor, SpeedDialogAfterTheSequencesTimeline) {
  EXPECT_EQ(hc::speed_dialog(150, "Sequence 01", ox::ascii_lower), OK);
  EXPECT_EQ(editor_->log("command"), (Lines{"command 970 posted", "command 11602 posted"}));
  EXPECT_EQ(editor_->log("dialog closed"), Lines{"dialog closed text=150 hidden=1"});
  // No Shift was pressed, since the timeline's menu item did the focusing.
  EXPECT_EQ(editor_->log("key down 16"), Lines{});
}

// The path of `name` in the directory of the running test program; the cut keeps the last
// backslash.
std::wstring beside_this_test(const std::wstring& name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, n);
  return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

// The program that keeps the foreground, run for one test; it logs the keys
// that reach it.
class FocusHolder {
 public:
  FocusHolder() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id keeps the logs of test programs running side by side apart.
    log_ = std::wstring(dir) + L"focus-holder-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    // A log left by an earlier process with the same id would otherwise be read as this one's.
    DeleteFileW(log_.c_str());
    std::wstring path = beside_this_test(L"focus_holder.exe");
    // The quotes keep paths with spaces in one piece. CreateProcessW may write into the command
    // line, so it gets the buffer of a string that is not const.
    std::wstring command = L"\"" + path + L"\" \"" + log_ + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // A failed start is only recorded here; the fixture's SetUp asserts on it.
    started_ = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info_);
  }
  ~FocusHolder() {
    if (!started_) return;
    TerminateProcess(info_.hProcess, 0);
    // The wait lets the process end and release its log before the file is deleted.
    WaitForSingleObject(info_.hProcess, 5000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    DeleteFileW(log_.c_str());
  }
  // A copy would end the process and close its handles a second time.
  FocusHolder(const FocusHolder&) = delete;
  FocusHolder& operator=(const FocusHolder&) = delete;

  bool started() const { return started_; }
  bool in_front() const {
    // Stays 0 when no window is in front, which does not equal the holder's process id.
    std::uint32_t pid = 0;
    pf::GetWindowThreadProcessId(pf::GetForegroundWindow(), &pid);
    return pid == info_.dwProcessId;
  }
  // Reads the file anew at each call, so polling sees lines as they are added. A file that does
  // not exist yet gives no lines.
  Lines log() const {
    std::ifstream in{std::filesystem::path(log_)};
    Lines out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  std::wstring log_;
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};

// Another program keeps the foreground: not one key reaches it or the
// editor, and the result says so.
class HeldForeground : public WithEditor {
 protected:
  void SetUp() override {
    WithEditor::SetUp();
    ASSERT_TRUE(holder_.started());
    // The holder is started with the fixture object, before the editor, so both its place in front
    // and its "ready" line are waited for once the editor is up.
    ASSERT_TRUE(eventually([this] { return holder_.in_front() && holder_.log() == Lines{"ready"}; }));
  }
  void TearDown() override {
    // Runs after each test of this fixture: the holder must still be in front, and a key that
    // reached either program would show in its log.
    EXPECT_TRUE(holder_.in_front());
    EXPECT_EQ(holder_.log(), Lines{"ready"});
    EXPECT_EQ(editor_->log("key"), Lines{});
  }
  FocusHolder holder_;
};

TEST_F(HeldForeground, SendStopsBeforeShift3AndTheCommand) {
  // press() refuses Shift+3, and send() returns before it gets to the command.
  EXPECT_EQ(hc::send({}), hc::NOT_FOCUSED);
  EXPECT_EQ(editor_->log("command"), Lines{});
}

TEST_F(HeldForeground, APostedCommandStaysPostedWithoutItsEnter) {
  // The quick flag skips the focus steps, so the command is posted and the first refusal comes at
  // Enter.
  EXPECT_EQ(hc::send({.cid = ID_FRAME_BLENDING, .post = true, .enter = true, .quick = true}), hc::NOT_FOCUSED);
  EXPECT_EQ(editor_->log("command"), Lines{"command 11523 posted"});
}

TEST_F(HeldForeground, SpeedDialogOpensNoDialog) {
  EXPECT_EQ(hc::speed_dialog(12.5, "", ox::ascii_lower), hc::NOT_FOCUSED);
  // A posted command would arrive late, so it gets 200 ms before its absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->log("command"), Lines{});
  EXPECT_TRUE(hc::dialogs(GetCurrentProcessId()).empty());
}

// The refusal comes at the first digit; TearDown confirms that no key arrived anywhere.
TEST_F(HeldForeground, TypingNeedsTheEditorInFront) { EXPECT_FALSE(hc::type_text("12", hc::any_editor())); }

}  // namespace
