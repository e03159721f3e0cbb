/*
 * Exercises the file helpers against a real scratch folder, checking both the effect on disk and
 * the error thrown: its class, errno text and the path or paths it names. The fixture supplies
 * root_, at() for the path string of a relative name and put() for a file with given content,
 * while error_of runs a callable and hands back the ox::Error it threw. Expected reports follow
 * Python's OSError wording, with paths quoted through str_repr. The _WIN32 branches swap in the
 * special files that each platform has.
 */
#include "common/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/pytext.hpp"
#include "common/tests/support.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Files = ox::testing::Scratch;
using ox::testing::error_of;

TEST_F(Files, ReplaceMovesOverTheTargetAndNamesBothPathsOnFailure) {
  put("new", "new");
  put("target", "old");
  ox::replace_file(at("new"), at("target"));
  EXPECT_EQ(ox::read_file(at("target")), "new");
  EXPECT_FALSE(ox::exists(at("new")));
  // A folder with content cannot be replaced by a file: both stay.
  fs::create_directories(root_ / "busy");
  put("busy/inside", "kept");
  put("moving", "data");
  // Two paths take part in a failed move, so the error carries the source in filename and the
  // destination in filename2.
  ox::Error e = error_of([&] { ox::replace_file(at("moving"), at("busy")); });
  EXPECT_EQ(e.filename(), at("moving"));
  EXPECT_EQ(e.filename2(), at("busy"));
  EXPECT_NE(e.text().find(": " + ox::str_repr(at("moving")) + " -> " + ox::str_repr(at("busy"))), std::string::npos)
      << e.text();
  EXPECT_EQ(ox::read_file(at("moving")), "data");
  EXPECT_EQ(ox::read_file(at("busy/inside")), "kept");
}

TEST_F(Files, ReadingTakesRegularFilesOnly) {
  // The explicit length keeps the embedded NUL. A plain literal would end after "a", and a read
  // that stops at NUL would go unnoticed.
  put("plain", std::string("a\0b", 3));
  EXPECT_EQ(ox::read_file(at("plain")), std::string("a\0b", 3));
  EXPECT_EQ(error_of([&] { ox::read_file(at("missing")); }).class_name(), "FileNotFoundError");
  fs::create_directory(root_ / "folder");
  EXPECT_EQ(error_of([&] { ox::read_file(at("folder")); }).report(),
            "IsADirectoryError: [Errno 21] Is a directory: " + ox::str_repr(at("folder")));
#ifdef _WIN32
  EXPECT_EQ(error_of([] { ox::read_file("NUL"); }).text(), "[Errno 22] Not a regular file: 'NUL'");
#else
  // A FIFO without a writer would block an ordinary open for good.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  EXPECT_EQ(error_of([&] { ox::read_file(at("fifo")); }).report(),
            "OSError: [Errno 22] Not a regular file: " + ox::str_repr(at("fifo")));
  EXPECT_EQ(error_of([] { ox::read_file("/dev/null"); }).text(), "[Errno 22] Not a regular file: '/dev/null'");
  // Links are followed: the file at the end of the link decides, and its 3 bytes are read.
  fs::create_symlink(at("plain"), at("link"));
  EXPECT_EQ(ox::read_file(at("link")).size(), 3u);
#endif
}

TEST_F(Files, SpecialFilesAreRefusedAsReadingRefusesThem) {
  put("plain", "x");
  fs::create_directory(root_ / "folder");
  ox::refuse_special_file(at("plain"));
  ox::refuse_special_file(at("missing"));  // left to the reader
  std::vector<std::string> special{at("folder")};
#ifdef _WIN32
  special.push_back("NUL");
#else
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  special.insert(special.end(), {at("fifo"), "/dev/null"});
#endif
  // Each report is compared with read_file's own instead of a fixed string, so the two refusals
  // cannot drift apart in class, errno or path.
  for (const std::string& p : special)
    EXPECT_EQ(error_of([&] { ox::refuse_special_file(p); }).report(), error_of([&] { ox::read_file(p); }).report());
}

TEST_F(Files, ExistsAndMakedirsAsTheHost) {
  EXPECT_TRUE(ox::exists(at("")));
  EXPECT_FALSE(ox::exists(at("none")));
  EXPECT_FALSE(ox::exists(at("none") + std::string(1, '\0')));
  // The trailing slash leaves an empty last component, which must not turn into an error once c is
  // made.
  ox::makedirs(at("a/b/c/"));
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
  ox::makedirs(at("a/b"));  // exist_ok
  EXPECT_EQ(error_of([&] { ox::makedirs(at("a/b"), false); }).class_name(), "FileExistsError");
  put("file", "x");
  // Tolerating an existing path covers folders only; a regular file in the way is still an error.
  ox::Error e = error_of([&] { ox::makedirs(at("file")); });
  EXPECT_EQ(e.report(), "FileExistsError: [Errno 17] File exists: " + ox::str_repr(at("file")));
  EXPECT_EQ(error_of([&] { ox::makedirs(at("file/sub")); }).filename(), at("file/sub"));
#ifndef _WIN32
  // Root is not held back by permission bits, so the denial would not happen for it.
  if (::geteuid() != 0) {
    fs::permissions(root_ / "a", fs::perms::owner_write, fs::perm_options::remove);
    // The deepest folder that could not be made is named.
    EXPECT_EQ(error_of([&] { ox::makedirs(at("a/x/y")); }).report(),
              "PermissionError: [Errno 13] Permission denied: " + ox::str_repr(at("a/x")));
    // Without write permission on a, its contents could not be deleted afterwards.
    fs::permissions(root_ / "a", fs::perms::owner_write, fs::perm_options::add);
  }
#endif
}

TEST_F(Files, SizeAndRemovalAsTheHost) {
  put("file", "12345");
  EXPECT_EQ(ox::file_size(at("file")), 5);
  ox::Error e = error_of([&] { ox::file_size(at("none")); });
  EXPECT_EQ(e.report(), "FileNotFoundError: [Errno 2] No such file or directory: " + ox::str_repr(at("none")));
  ox::remove_file(at("file"));
  EXPECT_FALSE(ox::exists(at("file")));
  EXPECT_EQ(error_of([&] { ox::remove_file(at("file")); }).class_name(), "FileNotFoundError");
  fs::create_directory(root_ / "folder");
  // The kind is compared, not the class name, because systems disagree on the errno for unlinking
  // a folder (EISDIR on Linux, EPERM in POSIX).
  EXPECT_EQ(error_of([&] { ox::remove_file(at("folder")); }).kind(), ox::ErrorKind::OSError);
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
}

}  // namespace
