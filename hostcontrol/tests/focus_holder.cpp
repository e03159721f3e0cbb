// Another program, for the tests under Wine, that holds the foreground:
// whenever another window takes it, it takes it back within milliseconds.
// It writes "ready" and then every key that reaches it ("key down|up VK") to
// the log file named by its argument.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::FILE* log_file = nullptr;

void note(const std::string& line) {
  std::fputs((line + "\n").c_str(), log_file);
  std::fflush(log_file);
}

LRESULT CALLBACK holder_proc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER) {
    if (GetForegroundWindow() != h) SetForegroundWindow(h);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, message, wparam, lparam);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 2 || !(log_file = _wfopen(argv[1], L"a"))) return 2;
  LocalFree(argv);

  WNDCLASSW wc{};
  wc.lpfnWndProc = holder_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FocusHolder";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Notes", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                nullptr, wc.hInstance, nullptr);
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380, 260, window, nullptr,
                              wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(edit);
  SetTimer(window, 1, 5, nullptr);
  note("ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
      note(std::string("key ") + (msg.message == WM_KEYDOWN ? "down " : "up ") + std::to_string(msg.wParam));
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
