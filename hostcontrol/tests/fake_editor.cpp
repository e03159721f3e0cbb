/*
 * Runs a small Win32 main window on a thread of its own and records the commands, keys and dialog
 * events that reach it. The constructor starts the thread and returns once run() has built the
 * window and its menus. The window procedures find their Editor through a pointer stored in the
 * window and report through note(). The mutex guards only the log, which log() copies out for
 * other threads. ID_HANG blocks the thread on release_, so the destructor must set that event
 * before the posted WM_CLOSE can be handled and the join can end.
 */
#include "fake_editor.hpp"

#include <initializer_list>
#include <utility>

#include "fake_editor_ids.h"

namespace fake_editor {

namespace {

HMENU popup(std::initializer_list<std::pair<const wchar_t*, int>> items) {
  HMENU menu = CreatePopupMenu();
  for (const auto& [caption, id] : items) AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), caption);
  return menu;
}

// With MF_POPUP the id parameter carries the submenu's handle. The parent then owns the submenu
// and destroys it with itself.
void append_popup(HMENU menu, HMENU sub, const wchar_t* caption) {
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption);
}

// File, Edit, Clip (the speed item, and the optical flow three levels down
// as the third item of a three-item submenu) and a Window menu of 30 items
// with the timelines and the extensions.
HMENU menu_bar(bool renumbered) {
  // `renumbered` changes one id, 11524 to 11530; captions and positions stay the same.
  HMENU interpolation = popup({{L"Frame Sampling", ID_FRAME_SAMPLING},
                               {L"Frame Blending", ID_FRAME_BLENDING},
                               {L"&Optical Flow", renumbered ? ID_RENUMBERED_FLOW : ID_OPTICAL_FLOW}});
  HMENU options = popup({{L"Frame &Hold...", 11510}});
  append_popup(options, interpolation, L"Time &Interpolation");
  HMENU clip = popup({{L"&Speed/Duration...\tCtrl+R", ID_SPEED_DURATION}});
  append_popup(clip, options, L"Video &Options");

  HMENU window = CreatePopupMenu();
  append_popup(window, popup({{L"Sequence 01", ID_SEQUENCE_01}, {L"Sequence 02", ID_SEQUENCE_01 + 1}}),
               L"&Timelines");
  append_popup(window, popup({{L"&Oxtavel Graph", ID_PANEL}}), L"&Extensions");
  // With the two submenus above, 28 items make 30, with ids 2000 to 2027. AppendMenuW copies the
  // caption, so the temporary string may die after the call.
  for (int n = 0; n < 28; ++n) AppendMenuW(window, MF_STRING, 2000 + n, (L"Panel " + std::to_wstring(n)).c_str());

  HMENU bar = CreateMenu();
  append_popup(bar, popup({{L"&New Project...\tCtrl+Alt+N", 1001}}), L"&File");
  append_popup(bar, popup({{L"&Undo\tCtrl+Z", 1101}}), L"&Edit");
  append_popup(bar, clip, L"&Clip");
  append_popup(bar, window, L"&Window");
  return bar;
}

// Whether `h` was made invisible and moved off-screen.
bool hidden(HWND h) {
  auto ex = static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE));
  DWORD wanted = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;
  RECT r{};
  GetWindowRect(h, &r);
  // Comparing with the whole mask demands all three style bits; a nonzero test would pass with
  // one.
  return (ex & wanted) == wanted && r.left == -32000 && r.top == -32000;
}

std::string edit_text(HWND dialog) {
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog, IDC_SPEED, text, 64);
  char bytes[256] = {};
  // Length -1 converts the terminator too. At most 63 UTF-16 units come in, which need no more
  // than 189 bytes of UTF-8 plus the terminator.
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  return bytes;
}

INT_PTR CALLBACK speed_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    // The old speed with the caret after it and nothing selected: only
    // Ctrl+A makes the typed digits replace it.
    HWND edit = GetDlgItem(dialog, IDC_SPEED);
    SetWindowTextW(edit, L"100");
    SetFocus(edit);
    // With the caret at 3 and no selection, typing 50 would give "10050".
    SendMessageW(edit, EM_SETSEL, 3, 3);
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    reinterpret_cast<Editor*>(GetWindowLongPtrW(dialog, DWLP_USER))->dialog_closed(dialog);
    return TRUE;
  }
  return FALSE;
}

LRESULT CALLBACK main_proc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE brings the `this` given to CreateWindowExW. Messages that arrive before it find a
  // null pointer, hence the check of `editor` below.
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  auto* editor = reinterpret_cast<Editor*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (message == WM_COMMAND && editor) {
    int id = LOWORD(wparam);
    // InSendMessage is true while handling a message sent from another thread, so a send from the
    // editor's own thread would be logged as posted.
    editor->note("command " + std::to_string(id) + (InSendMessage() ? " sent" : " posted"));
    if (id == ID_SPEED_DURATION) editor->open_dialog();
    if (id == ID_HANG) {
      editor->note("hang");
      editor->hang();
    }
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, message, wparam, lparam);
}

}  // namespace

// thread_ is the last member declared, so the events, the mutex and the log exist before run()
// uses them. After the wait, window() can be read.
Editor::Editor(bool renumbered) : thread_([this, renumbered] { run(renumbered); }) {
  WaitForSingleObject(ready_, INFINITE);
}

Editor::~Editor() {
  SetEvent(release_);
  PostMessageW(window_, WM_CLOSE, 0, 0);
  thread_.join();
  // The events are closed after the join because the thread may be waiting on release_ until then.
  CloseHandle(ready_);
  CloseHandle(release_);
}

void Editor::run(bool renumbered) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Premiere Pro";
  RegisterClassW(&wc);
  window_ = CreateWindowExW(0, wc.lpszClassName, L"Adobe Premiere Pro", WS_OVERLAPPEDWINDOW, 50, 50, 640, 400,
                            nullptr, menu_bar(renumbered), wc.hInstance, this);
  ShowWindow(window_, SW_SHOW);
  SetEvent(ready_);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    bool in_dialog = dialog_ && (msg.hwnd == dialog_ || IsChild(dialog_, msg.hwnd));
    // Keys are logged here, before IsDialogMessageW can consume them.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
      note(std::string("key ") + (msg.message == WM_KEYDOWN ? "down " : "up ") + std::to_string(msg.wParam) +
           (in_dialog ? " dialog" : " main"));
    // Windows' edit control selects all its text on Ctrl+A; Wine's ignores
    // it, so the dialog does it for its box.
    if (in_dialog && msg.message == WM_KEYDOWN && msg.wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) &&
        msg.hwnd == GetDlgItem(dialog_, IDC_SPEED))
      SendMessageW(msg.hwnd, EM_SETSEL, 0, -1);
    // IsDialogMessageW turns Enter into IDOK and Escape into IDCANCEL for speed_proc. It
    // dispatches what it handles, so going on would deliver the key twice.
    if (in_dialog && IsDialogMessageW(dialog_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::vector<std::string> Editor::log(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& line : log_)
    if (line.starts_with(prefix)) out.push_back(line);
  return out;
}

void Editor::note(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(line);
}

void Editor::open_dialog() {
  // A speed command while the dialog is open leaves only its "command" line in the log.
  if (dialog_) return;
  dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SPEED), window_, speed_proc,
                               reinterpret_cast<LPARAM>(this));
  note("dialog opened");
}

void Editor::dialog_closed(HWND dialog) {
  // The text and the position must be read before DestroyWindow makes the handle invalid.
  note("dialog closed text=" + edit_text(dialog) + " hidden=" + (hidden(dialog) ? "1" : "0"));
  DestroyWindow(dialog);
  dialog_ = nullptr;
}

}  // namespace fake_editor
