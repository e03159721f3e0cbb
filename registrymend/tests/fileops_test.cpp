#include "registrymend/fileops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.hpp"
#include "common/files.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A link at `link` to the folder `target`; false where links cannot be made
// (Windows without the right to, Wine).
bool link_folder(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
  CreateSymbolicLinkW(link.c_str(), target.c_str(),
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  std::error_code ec;
  fs::create_directory_symlink(target, link, ec);
  return !ec;
#endif
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("registrymend-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string at(const std::string& name) const { return (root_ / name).string(); }
  void put(const std::string& name, const std::string& data) const {
    fs::create_directories(fs::path(at(name)).parent_path());
    std::ofstream(at(name), std::ios::binary) << data;
  }

  fs::path root_;
};

TEST_F(Folder, ListingAMissingFolderIsAnOSError) {
  put("d/b", "");
  put("d/a/x", "");
  std::vector<std::string> names = registrymend::list_names(at("d"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  try {
    registrymend::list_names(at("missing"));
    FAIL() << "no error";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
  }
}

TEST_F(Folder, WithinIsByTheFileSystemsNames) {
  put("tree/a/file", "x");
  put("treetop/file", "x");
  struct Case {
    const char *inner, *tree;
    bool want;
  } cases[] = {
      {"tree/a", "tree", true},
      {"tree", "tree", true},
      {"tree/a/../a", "tree", true},
      {"tree", "tree/a", false},
      {"treetop", "tree", false},
      {"missing", "tree", false},
#ifdef _WIN32
      {"TREE/A", "tree", true},  // names without regard to letter case
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(registrymend::lies_within(at(c.inner), at(c.tree)), c.want) << c.inner;
}

#ifndef _WIN32
TEST_F(Folder, CopyKeepsModeAndTimesAndReplaces) {
  put("from", "registry bytes");
  put("to", "an older backup, longer than the new one");
  ::chmod(at("from").c_str(), 0640);
  ::chmod(at("to").c_str(), 0600);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - 60, 123456789}, {now.tv_sec - 7200, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, at("from").c_str(), times, 0), 0);

  registrymend::copy_with_times(at("from"), at("to"));

  struct stat st;  // before reading, which may move the access time
  ASSERT_EQ(::stat(at("to").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
  EXPECT_EQ(ox::read_file(at("to")), "registry bytes");
}

#endif

#ifdef _WIN32
TEST_F(Folder, CopyCarriesAttributesAndTimesOverAHiddenReadOnlyBackup) {
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  put("from", "registry bytes");
  put("to", "an older backup, longer than the new one");
  const std::wstring from = fs::path(at("from")).wstring(), to = fs::path(at("to")).wstring();
  HANDLE h = CreateFileW(from.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const FILETIME written{0x12345678u, 0x01d00000u};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  struct Plain {  // so that the folder can be removed whatever happens
    const std::wstring &a, &b;
    ~Plain() {
      SetFileAttributesW(a.c_str(), FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  } plain{from, to};
  ASSERT_TRUE(SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  registrymend::copy_with_times(at("from"), at("to"));

  const DWORD carried = GetFileAttributesW(to.c_str()) & kShown;
  EXPECT_EQ(carried, GetFileAttributesW(from.c_str()) & kShown);
  EXPECT_EQ(carried & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY});
  h = CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME got{};
  GetFileTime(h, nullptr, nullptr, &got);
  CloseHandle(h);
  EXPECT_EQ(got.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(got.dwHighDateTime, written.dwHighDateTime);
  EXPECT_EQ(ox::read_file(at("to")), "registry bytes");
}
#endif

TEST_F(Folder, TreeRemovalNeverFollowsLinks) {
  put("outside/precious", "x");
  put("tree/a/b/file", "x");
  put("tree/top", "x");
  put("plain", "x");
  if (!link_folder(root_ / "outside", root_ / "tree" / "a" / "link") || !link_folder(root_ / "outside", root_ / "link"))
    GTEST_SKIP() << "no links here";

  registrymend::remove_tree_quietly(at("tree"));
  registrymend::remove_tree_quietly(at("link"));
  registrymend::remove_tree_quietly(at("plain"));
  registrymend::remove_tree_quietly(at("missing"));

  EXPECT_FALSE(fs::exists(at("tree")));
  EXPECT_TRUE(fs::exists(at("link/precious")));
  EXPECT_TRUE(fs::exists(at("outside/precious")));
  EXPECT_TRUE(fs::exists(at("plain")));
}

}  // namespace
