#pragma once
// Path text by the platform's rules (backslash on Windows).
#include <string>
#include <string_view>

namespace ox {

#ifdef _WIN32
inline constexpr char kSep = '\\';
inline constexpr std::string_view kExeSuffix = ".exe";
#else
inline constexpr char kSep = '/';
inline constexpr std::string_view kExeSuffix = "";
#endif

// os.path.join(a, b) on this platform.
std::string path_join(std::string_view a, std::string_view b);
template <class... Rest>
std::string path_join(std::string_view a, std::string_view b, Rest... rest) {
  return path_join(path_join(a, b), rest...);
}
// The two platforms' rules, for tests and for code that must follow one.
std::string path_join_posix(std::string_view a, std::string_view b);
std::string path_join_windows(std::string_view a, std::string_view b);

// The host's ValueError for text with a NUL, which the system would cut short.
void require_no_nul(std::string_view text);

// os.path.normpath on this platform, and each platform's rules.
std::string path_normpath(std::string_view p);
std::string path_normpath_posix(std::string_view p);
std::string path_normpath_windows(std::string_view p);

// os.path.abspath(p): "a/" gives "<cwd>/a", "." gives "<cwd>"; on Windows
// by GetFullPathNameW after ntpath's normalisation. Throws the host's OSError
// when the current folder cannot be read.
std::string abspath(std::string_view p);

// os.path.dirname and os.path.basename on this platform.
std::string path_dirname(std::string_view p);
std::string path_basename(std::string_view p);

// A path as ffmpeg's or ffprobe's argument: one that starts with "-", which
// they would take for an option (or, alone, for a standard stream), gets the
// current folder in front ("./-h"); every other path stays as it is.
std::string media_arg(std::string_view path);

// A bare program name with the platform's executable suffix ("ffprobe.exe"
// on Windows, "ffprobe" elsewhere).
std::string program_name(std::string_view stem);

// os.environ.get(name): nullopt-free form, empty when unset; `set` tells which.
std::string env_get(const char* name, bool* set = nullptr);
// Sets the variable to `value`, or removes it when `value` is null (on
// Windows an empty value removes it too, as the C runtime does).
void env_set(const char* name, const std::string* value);

}  // namespace ox
