/*
 * Starts a child process on Windows, captures what it writes and collects its exit status. The
 * constructor prepares the standard handles, creates the process suspended, puts it in the job,
 * lets it run and registers it for interrupts, then gives each captured pipe to a draining thread.
 * await_end collects the end and closes the process handle; kill_child only asks for the end. A
 * set status means that the handle is gone, so both look at it first.
 */
#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>
#include <thread>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/process_state.hpp"
#include "common/wintext.hpp"

namespace ox {

namespace {

// The job every child is placed in: it kills them all when its handle, held
// by this process alone, closes with the process.
HANDLE kill_on_close_job() {
  // The static is set up once even when threads race here, and a failure is remembered as a null
  // handle, which then fails each start. Null security attributes keep the handle from being
  // inherited, so no child can hold the job open.
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectW(nullptr, nullptr);
    if (!j) return j;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(j);
      return HANDLE{nullptr};
    }
    return j;
  }();
  return job;
}

struct Handles {
  HANDLE child_side[2] = {nullptr, nullptr};
  HANDLE our_side[2] = {nullptr, nullptr};
  ~Handles() {
    // A failed CreateFileW leaves INVALID_HANDLE_VALUE here, while an unused side stays null.
    for (HANDLE h : child_side)
      if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    for (HANDLE h : our_side)
      if (h) CloseHandle(h);
  }

  void route(int which, Output how) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (how == Output::Inherit) {
      HANDLE std = GetStdHandle(which == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
      DuplicateHandle(GetCurrentProcess(), std, GetCurrentProcess(), &child_side[which], 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
    } else if (how == Output::Discard) {
      child_side[which] = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                      OPEN_EXISTING, 0, nullptr);
    } else {
      if (!CreatePipe(&our_side[which], &child_side[which], &sa, 0)) throw last_error();
      // CreatePipe made both ends inheritable through sa; the read end must stay with this
      // process.
      SetHandleInformation(our_side[which], HANDLE_FLAG_INHERIT, 0);
    }
  }
};

}  // namespace

Child::Child(const std::vector<std::string>& argv, Output out, Output err)
    : state_(std::make_unique<State>()) {
  if (argv.empty()) throw Error::value("empty argument list");
  for (const std::string& arg : argv) require_no_nul(arg);
  throw_if_interrupted();
  Handles h;
  h.route(0, out);
  h.route(1, err);
  HANDLE in = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(), &in, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = h.child_side[0];
  si.StartupInfo.hStdError = h.child_side[1];
  // Only this child's own handles are inherited, so that children started at
  // the same time from other threads never hold each other's pipes open.
  std::vector<HANDLE> inherit;
  for (HANDLE x : {in, h.child_side[0], h.child_side[1]})
    if (x && x != INVALID_HANDLE_VALUE && std::find(inherit.begin(), inherit.end(), x) == inherit.end())
      inherit.push_back(x);
  SIZE_T size = 0;
  // This call is expected to fail: it only reports the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  // The list keeps a pointer to the data of inherit, not a copy, so the vector must stay unchanged
  // until CreateProcessW has returned.
  bool listed = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                          inherit.size() * sizeof(HANDLE), nullptr, nullptr);
  if (listed) si.lpAttributeList = list;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = utf8_to_wide(windows_command_line(argv));
  // Suspended until it is in the job, so that nothing it starts escapes it.
  DWORD flags = kCreateNoWindow | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, !inherit.empty(), flags, nullptr, nullptr,
                           &si.StartupInfo, &pi);
  // Read before the cleanup calls below, which may overwrite it.
  DWORD code = GetLastError();
  if (listed) DeleteProcThreadAttributeList(list);
  if (in) CloseHandle(in);
  if (!ok) throw Error::os(errno_of_win32(code), argv[0]);
  HANDLE job = kill_on_close_job();
  if (!job || !AssignProcessToJobObject(job, pi.hProcess)) {
    code = job ? GetLastError() : ERROR_NOT_SUPPORTED;
    // Outside the job the child could outlive this process, so it is ended while still suspended.
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    throw Error::os(errno_of_win32(code), argv[0]);
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  state_->process = pi.hProcess;
  state_->pid = static_cast<int>(pi.dwProcessId);
  state_->slot = register_child(pi.hProcess);
  for (int which = 0; which < 2; ++which) {
    if (!h.our_side[which]) continue;
    HANDLE ours = h.our_side[which];
    // The thread owns the read end from here; the null keeps ~Handles from closing it as well.
    h.our_side[which] = nullptr;
    // While this process holds a write end, ReadFile never sees the end of the pipe and join()
    // would hang.
    CloseHandle(h.child_side[which]);
    h.child_side[which] = nullptr;
    state_->output.start(which, [ours](auto append) {
      char buf[1 << 16];
      DWORD n = 0;
      while (ReadFile(ours, buf, sizeof buf, &n, nullptr) && n > 0) append(buf, n);
      CloseHandle(ours);
    });
  }
  if (interrupted()) kill_child(*state_);  // flagged while it was starting
}

bool await_end(Child::State& s, int ms) {
  if (s.status) return true;
  if (WaitForSingleObject(s.process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
  // Done before the handle is closed, so that the registry never holds a closed one.
  unregister_child(s.slot);
  s.slot = -1;
  DWORD code = 0;
  GetExitCodeProcess(s.process, &code);
  // Codes beyond the range of int turn negative: 0xC000013A becomes -1073741510.
  s.status = static_cast<int>(code);
  s.output.join();
  CloseHandle(s.process);
  s.process = nullptr;
  return true;
}

// Requests the end with exit code 1 and does not wait; await_end still has to collect it.
void kill_child(Child::State& s) {
  if (!s.status) TerminateProcess(s.process, 1);
}

}  // namespace ox
#endif
