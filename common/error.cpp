/*
 * Builds errors that carry the fields of a host exception and renders them as text on demand. The
 * factories fill the kind, the message and the extra fields which that kind uses; class_name() and
 * text() later switch on the kind, and report() joins their results. For some kinds the message is
 * only a part of the text, such as a key, a command or a reason, so what() gives that raw part
 * where text() gives the finished sentence.
 */
#include "common/error.hpp"

#include <cerrno>
#include <cstring>

#include "common/numtext.hpp"
#include "common/pytext.hpp"

namespace ox {

// The base is constructed first and copies message, so moving it into message_ afterwards takes
// nothing away from what().
Error::Error(ErrorKind kind, std::string message)
    : std::runtime_error(message), kind_(kind), message_(std::move(message)) {}

Error Error::os(int err_no, std::optional<std::string> filename) {
  return os(err_no, std::strerror(err_no), std::move(filename));
}

Error Error::os(int err_no, std::string message, std::optional<std::string> filename,
                std::optional<std::string> filename2) {
  Error e(ErrorKind::OSError, std::move(message));
  e.err_no_ = err_no;
  e.filename_ = std::move(filename);
  e.filename2_ = std::move(filename2);
  return e;
}

Error Error::os_pair(int err_no, std::string filename, std::string filename2) {
  return os(err_no, std::strerror(err_no), std::move(filename), std::move(filename2));
}

Error Error::timeout(std::string command_text, double seconds) {
  Error e(ErrorKind::TimeoutExpired, std::move(command_text));
  e.timeout_ = seconds;
  return e;
}

Error Error::utf8_decode(std::string prefix, std::size_t start, std::string reason) {
  Error e(ErrorKind::UnicodeDecodeError, std::move(reason));
  e.decode_input_ = std::move(prefix);
  e.decode_start_ = start;
  return e;
}

namespace {

std::string seconds_text(double s) {
  // A value equal to its own truncation prints without a fraction, so 30.0 gives "30"; 2.5 differs
  // from 2 and goes through float_repr.
  if (s == static_cast<double>(static_cast<long long>(s))) return std::to_string(static_cast<long long>(s));
  return float_repr(s);
}

std::string hex_byte(unsigned char c) {
  const char* digits = "0123456789abcdef";
  // The high four bits come first and a leading zero is kept, so byte 10 gives "0x0a".
  return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

}  // namespace

std::string os_error_class(int err_no) {
  switch (err_no) {
    case ENOENT: return "FileNotFoundError";
    case EEXIST: return "FileExistsError";
    case EACCES:
    case EPERM: return "PermissionError";
    case EISDIR: return "IsADirectoryError";
    case ENOTDIR: return "NotADirectoryError";
    case EINTR: return "InterruptedError";
    case ECHILD: return "ChildProcessError";
    case ETIMEDOUT: return "TimeoutError";
    case ECONNREFUSED: return "ConnectionRefusedError";
    case ECONNRESET: return "ConnectionResetError";
    case ECONNABORTED: return "ConnectionAbortedError";
    case EPIPE: return "BrokenPipeError";
    case ESRCH: return "ProcessLookupError";
    case EAGAIN: return "BlockingIOError";
    default: return "OSError";
  }
}

std::string Error::class_name() const {
  switch (kind_) {
    case ErrorKind::ValueError: return "ValueError";
    case ErrorKind::TypeError: return "TypeError";
    case ErrorKind::KeyError: return "KeyError";
    case ErrorKind::IndexError: return "IndexError";
    case ErrorKind::AttributeError: return "AttributeError";
    case ErrorKind::ZeroDivisionError: return "ZeroDivisionError";
    case ErrorKind::OverflowError: return "OverflowError";
    case ErrorKind::MemoryError: return "MemoryError";
    case ErrorKind::RuntimeError: return "RuntimeError";
    // An err_no_ of 0 stands for an OSError made without an errno, which has no subclass to look
    // up.
    case ErrorKind::OSError: return err_no_ ? os_error_class(err_no_) : "OSError";
    case ErrorKind::TimeoutExpired: return "subprocess.TimeoutExpired";
    case ErrorKind::UnicodeDecodeError: return "UnicodeDecodeError";
    case ErrorKind::JSONDecodeError: return "json.decoder.JSONDecodeError";
    case ErrorKind::BadGzipFile: return "gzip.BadGzipFile";
    case ErrorKind::EOFError: return "EOFError";
    case ErrorKind::KeyboardInterrupt: return "KeyboardInterrupt";
  }
  return "Exception";
}

std::string Error::text() const {
  switch (kind_) {
    case ErrorKind::KeyError:
      return str_repr(message_);
    case ErrorKind::OSError:
      // Without an errno the message stands alone, and file names are left out even when they are
      // set.
      if (!err_no_) return message_;
      // The host shows the second file name only after a first one.
      return "[Errno " + std::to_string(err_no_) + "] " + message_ +
             (filename_ ? ": " + str_repr(*filename_) + (filename2_ ? " -> " + str_repr(*filename2_) : "") : "");
    case ErrorKind::TimeoutExpired:
      return "Command '" + message_ + "' timed out after " + seconds_text(timeout_) + " seconds";
    case ErrorKind::UnicodeDecodeError: {
      std::size_t end = decode_input_.size();
      // The prefix ends where the bad range ends. With 6 bytes and a start of 5 this names the
      // single byte and "position 5"; with a start of 3 it gives "position 3-5", the last position
      // being inclusive.
      std::string where =
          end - decode_start_ == 1
              ? "byte " + hex_byte(static_cast<unsigned char>(decode_input_[decode_start_])) +
                    " in position " + std::to_string(decode_start_)
              : "bytes in position " + std::to_string(decode_start_) + "-" + std::to_string(end - 1);
      return "'utf-8' codec can't decode " + where + ": " + message_;
    }
    default:
      return message_;
  }
}

std::string Error::report() const {
  std::string t = text();
  // An error with empty text, as interrupted() makes, is reported as the bare class name with no
  // colon after it.
  return t.empty() ? class_name() : class_name() + ": " + t;
}

}  // namespace ox
