#pragma once
// The one error type of the core. It names the host exception class that a
// binding raises and the message it raises it with; a program prints it the
// way the host reports an unhandled exception.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace ox {

enum class ErrorKind {
  ValueError,
  TypeError,
  KeyError,           // message: the missing key; reported as its repr
  IndexError,
  AttributeError,
  ZeroDivisionError,
  OverflowError,
  MemoryError,
  RuntimeError,
  OSError,            // with errno and, when known, the file names
  TimeoutExpired,     // subprocess.TimeoutExpired: message is the command text
  UnicodeDecodeError, // message is the reason ("invalid start byte")
  JSONDecodeError,    // json.JSONDecodeError, a ValueError
  BadGzipFile,        // gzip.BadGzipFile, an OSError
  EOFError,
  KeyboardInterrupt,  // the run was interrupted (see common/interrupt.hpp)
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, std::string message);

  static Error value(std::string message) { return {ErrorKind::ValueError, std::move(message)}; }
  static Error type(std::string message) { return {ErrorKind::TypeError, std::move(message)}; }
  static Error key(std::string key) { return {ErrorKind::KeyError, std::move(key)}; }
  static Error index(std::string message) { return {ErrorKind::IndexError, std::move(message)}; }
  static Error runtime(std::string message) { return {ErrorKind::RuntimeError, std::move(message)}; }
  // OSError(errno, strerror(errno), filename), as the host raises it; a
  // call on two files (a rename) names both.
  static Error os(int err_no, std::optional<std::string> filename = std::nullopt);
  static Error os(int err_no, std::string message, std::optional<std::string> filename,
                  std::optional<std::string> filename2 = std::nullopt);
  // The host's OSError of a call on two paths (os.replace): filename and
  // filename2, shown as "[Errno 13] Permission denied: 'a' -> 'b'".
  static Error os_pair(int err_no, std::string filename, std::string filename2);
  static Error interrupted() { return {ErrorKind::KeyboardInterrupt, ""}; }
  // The host's TimeoutExpired for a command given as its argument list text.
  static Error timeout(std::string command_text, double seconds);
  // The host's UnicodeDecodeError of the "utf-8" codec: `prefix` is the input
  // up to the end of the bad range, which is [start, prefix.size()).
  static Error utf8_decode(std::string prefix, std::size_t start, std::string reason);

  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  int err_no() const { return err_no_; }
  const std::optional<std::string>& filename() const { return filename_; }
  const std::optional<std::string>& filename2() const { return filename2_; }
  double timeout_seconds() const { return timeout_; }
  // UnicodeDecodeError fields: the input prefix, the bad range's start.
  const std::string& decode_input() const { return decode_input_; }
  std::size_t decode_start() const { return decode_start_; }

  // The host class's qualified name as its report shows it ("ValueError",
  // "FileNotFoundError", "subprocess.TimeoutExpired").
  std::string class_name() const;
  // str() of the exception as the host would make it.
  std::string text() const;
  // The last line of the host's report of this exception left unhandled.
  std::string report() const;

 private:
  ErrorKind kind_;
  std::string message_;
  int err_no_ = 0;
  std::optional<std::string> filename_;
  std::optional<std::string> filename2_;
  double timeout_ = 0;
  std::string decode_input_;
  std::size_t decode_start_ = 0;
};

// The host's name of the OSError subclass it raises for err_no.
std::string os_error_class(int err_no);

}  // namespace ox
