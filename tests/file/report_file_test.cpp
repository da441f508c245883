// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the report file where other users share the folder. Each write
// runs in a child process of its own, as the user and under the umask the
// row names; rows that need a second user (links another user planted, a
// file another user owns) run where the test is root, as "nobody", and are
// skipped elsewhere.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "file/report_file.h"
#include "gtest/gtest.h"

namespace {

using karvolt::WriteReportFile;

const std::string kReport = "%PDF-1.4 the new report\n%%EOF\n";
const std::string kNotes = "the victim's private notes\n";

struct User {
  uid_t uid;
  gid_t gid;
};

User Self() { return {::geteuid(), ::getegid()}; }

// A second user, where the test may act as one.
bool HaveOther() { return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr; }
User Other() {
  const struct passwd* pw = ::getpwnam("nobody");
  return {pw->pw_uid, pw->pw_gid};
}
// A victim that is neither root nor "nobody": a uid that no account has.
User Victim() {
  uid_t uid = 60000;
  while (::getpwuid(uid) != nullptr) ++uid;
  return {uid, static_cast<gid_t>(uid)};
}

// Runs `fn` in a child as `user` (groups cleared) under `mask`; returns what
// it returns, or "failed: " and the reason it threw.
std::string As(User user, mode_t mask, const std::function<std::string()>& fn) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fd[0]);
    if (user.uid != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
         ::setresuid(user.uid, user.uid, user.uid) != 0))
      ::_exit(3);
    ::umask(mask);
    std::string result;
    try {
      result = fn();
    } catch (const std::exception& e) {
      result = std::string("failed: ") + e.what();
    }
    if (::write(pipe_fd[1], result.data(), result.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fd[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(pipe_fd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not run";
  return out;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void Write(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename());
  return names;
}

// A folder of the test's own (mode 0755, so that a second user may pass
// through it), removed with all in it.
class Folder {
 public:
  Folder() {
    char templ[] = "/tmp/karvolt-report-file-XXXXXX";
    if (!::mkdtemp(templ))
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path_ = templ;
    ::chmod(path_.c_str(), 0755);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

enum class Who { Self, PlainUser, Other, Victim };

// One row: the folder the report goes to, what stands at the chosen name,
// who prints, and what must come of it.
struct Case {
  const char* name;
  Who printer;         // who prints: the test's user, or a user without root's powers
  mode_t folder_mode;  // of the shared folder, owned by whoever `folder_owner` says
  Who folder_owner;
  // "", "file", "long file" (longer than the report), "link", "own link to a
  // file", "link to missing", "loop", "folder", "fifo", "folder link" (a
  // folder on the way, to the victim's), "own folder link", "hard link" (to
  // the victim's file), "deleted file by fd" (/proc/self/fd/N of a file
  // removed from the folder)
  std::string at_name;
  Who entry_owner;   // of that file or link
  mode_t file_mode;  // of a file at the name (or the link's target)
  mode_t umask;
  bool succeeds;
  mode_t mode_after;  // of the report afterwards
  Who owner_after;
  bool in_place;  // the same inode as before
  size_t name_length = 10;
  bool team = false;  // the file's group is a team's, not its owner's
};

// The group of a team the user is in, other than the user's own.
constexpr gid_t kTeam = 60123;

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class ReportFileTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    // A folder the row left without write access still goes.
    std::error_code ignored;
    std::filesystem::permissions(root_ + "/shared", std::filesystem::perms::owner_all, ignored);
  }
  User Resolve(Who who) const {
    if (who == Who::Self) return Self();
    if (who == Who::Other) return Other();
    if (who == Who::Victim) return Victim();
    return ::geteuid() == 0 ? Other() : Self();  // a user without root's powers
  }
  Folder folder_;
  const std::string& root_ = folder_.path();
};

TEST_P(ReportFileTest, Writes) {
  const Case& c = GetParam();
  const bool needs_other =
      c.printer == Who::Other || c.folder_owner == Who::Other || c.entry_owner == Who::Other ||
      c.printer == Who::Victim || c.folder_owner == Who::Victim ||
      (::geteuid() == 0 && (c.printer == Who::PlainUser || c.folder_owner == Who::PlainUser ||
                            c.entry_owner == Who::PlainUser));
  if (needs_other && !HaveOther()) GTEST_SKIP() << "needs a second user: run as root";
  if (c.team && ::geteuid() != 0) GTEST_SKIP() << "needs a group of no user's: run as root";

  // The victim's private file, which a planted link points at.
  const std::string notes_folder = root_ + "/private";
  ASSERT_EQ(::mkdir(notes_folder.c_str(), 0700), 0);
  const std::string notes = notes_folder + "/notes.txt";
  Write(notes, kNotes, 0600);
  const User printer = Resolve(c.printer);
  ASSERT_EQ(::chown(notes_folder.c_str(), printer.uid, printer.gid), 0);
  ASSERT_EQ(::chown(notes.c_str(), printer.uid, printer.gid), 0);

  const std::string shared = root_ + "/shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  const User folder_owner = Resolve(c.folder_owner);
  const User entry_owner = Resolve(c.entry_owner);
  const std::string name = std::string(c.name_length - 4, 'r') + ".pdf";
  std::string path = shared + "/" + name;
  std::string target = shared + "/target.pdf";
  const std::string old_report =
      c.at_name == "long file" ? std::string(300, 'o') + "\n" : std::string("the old report\n");
  struct stat before = {};
  int deleted = -1;
  if (c.at_name == "folder link" || c.at_name == "own folder link") {
    // A folder on the way is a link: to the victim's own folder, or (one's
    // own) to a folder of the printer's.
    const std::string own = root_ + "/own";
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    ASSERT_EQ(::chown(own.c_str(), printer.uid, printer.gid), 0);
    const std::string link = shared + "/out";
    ASSERT_EQ(
        ::symlink(c.at_name == "folder link" ? notes_folder.c_str() : own.c_str(), link.c_str()),
        0);
    ASSERT_EQ(::lchown(link.c_str(), entry_owner.uid, entry_owner.gid), 0);
    path = link + "/" + (c.at_name == "folder link" ? std::string("notes.txt") : name);
    target = own + "/" + name;
  } else if (c.at_name == "file" || c.at_name == "long file") {
    Write(path, old_report, c.file_mode);
    ASSERT_EQ(::chown(path.c_str(), entry_owner.uid, c.team ? kTeam : entry_owner.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
    ::stat(path.c_str(), &before);
  } else if (c.at_name == "hard link") {
    // Another user's second name for the victim's file, as they can make
    // it where the kernel does not protect hard links.
    ASSERT_EQ(::link(notes.c_str(), path.c_str()), 0);
  } else if (c.at_name == "deleted file by fd") {
    // An open file that is gone from its folder, named by its descriptor.
    deleted = ::open((shared + "/gone.txt").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(deleted, 0);
    ASSERT_EQ(::unlink((shared + "/gone.txt").c_str()), 0);
    path = "/proc/self/fd/" + std::to_string(deleted);
  } else if (c.at_name == "link" || c.at_name == "own link to a file") {
    // Planted by its owner: pointing at the victim's notes, or (one's own)
    // at a report beside it.
    const std::string to = c.at_name == "link" ? notes : target;
    if (c.at_name != "link") Write(target, "the old report\n", c.file_mode);
    ASSERT_EQ(::symlink(to.c_str(), path.c_str()), 0);
    ASSERT_EQ(::lchown(path.c_str(), entry_owner.uid, entry_owner.gid), 0);
  } else if (c.at_name == "link to missing") {
    ASSERT_EQ(::symlink("target.pdf", path.c_str()), 0);
  } else if (c.at_name == "loop") {
    ASSERT_EQ(::symlink(name.c_str(), path.c_str()), 0);
  } else if (c.at_name == "folder") {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  } else if (c.at_name == "fifo") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    ASSERT_EQ(::lchown(path.c_str(), entry_owner.uid, entry_owner.gid), 0);
  } else {
    ASSERT_EQ(c.at_name, "");
  }
  ASSERT_EQ(::chown(shared.c_str(), folder_owner.uid, folder_owner.gid), 0);
  ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
  const std::set<std::string> entries = Entries(shared);

  const std::string result = As(printer, c.umask, [&] {
    WriteReportFile(path, kReport);
    return std::string();
  });
  if (deleted >= 0) ::close(deleted);

  EXPECT_EQ(Read(notes), kNotes) << "the victim's file changed";
  std::set<std::string> expected = entries;
  if (c.succeeds && c.at_name.empty()) expected.insert(name);
  if (c.succeeds && c.at_name == "link to missing") expected.insert("target.pdf");
  EXPECT_EQ(Entries(shared), expected) << "a temporary file is left behind";
  if (!c.succeeds) {
    EXPECT_EQ(result.rfind("failed: ", 0), 0u) << result;
    if (c.at_name == "file") {
      EXPECT_EQ(Read(path), old_report);
      struct stat after = {};
      EXPECT_TRUE(::stat(path.c_str(), &after) == 0 && after.st_uid == before.st_uid &&
                  after.st_ino == before.st_ino);
    }
    if (c.at_name == "link") {
      struct stat link = {};
      EXPECT_TRUE(::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    }
    if (c.at_name == "own link to a file") {
      EXPECT_EQ(Read(target), "the old report\n");
    }
    return;
  }
  ASSERT_EQ(result, "");
  const std::string written = c.at_name.rfind("link", 0) == 0 ||
                                      c.at_name == "own link to a file" ||
                                      c.at_name == "own folder link"
                                  ? target
                                  : path;
  EXPECT_EQ(Read(written), kReport);
  struct stat after = {};
  ASSERT_EQ(::stat(written.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, c.mode_after);
  EXPECT_EQ(after.st_uid, Resolve(c.owner_after).uid);
  EXPECT_EQ(after.st_gid, c.team ? kTeam : Resolve(c.owner_after).gid) << "the group changed";
  if (c.at_name == "file" || c.at_name == "long file") {
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
  }
  if (written != path && c.at_name != "own folder link") {
    struct stat link = {};
    EXPECT_TRUE(::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) << "the link is gone";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFileTest,
    ::testing::Values(
        // name                                    printer        folder        owner          at the name            entry owner    file   umask  ok     mode   owner after    in place
        Case{"NewFileUmask022",                    Who::Self,      0755, Who::Self,      "",                   Who::Self,      0,     022, true,  0644, Who::Self,      false},
        Case{"NewFileUmask077",                    Who::Self,      0755, Who::Self,      "",                   Who::Self,      0,     077, true,  0600, Who::Self,      false},
        Case{"ReplacedFileKeepsItsMode",           Who::Self,      0755, Who::Self,      "file",               Who::Self,      0640,  077, true,  0640, Who::Self,      false},
        Case{"RootReplacesAnotherUsersFile",       Who::Self,      0755, Who::Self,      "file",               Who::Other,     0604,  022, true,  0604, Who::Other,     false},
        // A report of the group "team" stays the team's when replaced.
        Case{"ReplacedFileKeepsItsGroup",          Who::Self,      0755, Who::Self,      "file",               Who::Self,      0664,  022, true,  0664, Who::Self,      false, 10, true},
        Case{"ReadOnlyFileRefused",                Who::PlainUser, 0755, Who::PlainUser, "file",               Who::PlainUser, 0444,  022, false, 0,    Who::Self,      false},
        Case{"FolderReadOnlyFileWritableInPlace",  Who::PlainUser, 0555, Who::PlainUser, "file",               Who::PlainUser, 0640,  022, true,  0640, Who::PlainUser, true},
        Case{"AnotherUsersGroupFileInPlace",       Who::Other,     0777, Who::Other,     "file",               Who::Self,      0666,  022, true,  0666, Who::Self,      true},
        Case{"NewFileInAFolderNotWritable",        Who::PlainUser, 0555, Who::PlainUser, "",                   Who::Self,      0,     022, false, 0,    Who::Self,      false},
        Case{"NameOf255Bytes",                     Who::Self,      0755, Who::Self,      "",                   Who::Self,      0,     022, true,  0644, Who::Self,      false, 255},
        Case{"ReplaceNameOf255Bytes",              Who::Self,      0755, Who::Self,      "file",               Who::Self,      0644,  022, true,  0644, Who::Self,      false, 255},
        Case{"NameOf256BytesFails",                Who::Self,      0755, Who::Self,      "",                   Who::Self,      0,     022, false, 0,    Who::Self,      false, 256},
        Case{"AFolderAtTheName",                   Who::Self,      0755, Who::Self,      "folder",             Who::Self,      0,     022, false, 0,    Who::Self,      false},
        Case{"APipeAtTheName",                     Who::Self,      0755, Who::Self,      "fifo",               Who::Self,      0,     022, false, 0,    Who::Self,      false},
        Case{"OwnLinkFollowed",                    Who::Self,     01777, Who::Self,      "own link to a file", Who::Self,      0640,  022, true,  0640, Who::Self,      false},
        // Where others may rename entries (not sticky), they can move the
        // user's own link (or root's) onto the name: no link there is followed.
        Case{"OwnLinkInSharedFolderRefused",       Who::Self,      0777, Who::Self,      "own link to a file", Who::Self,      0640,  022, false, 0,    Who::Self,      false},
        Case{"MovedOwnLinkInSharedRefused",        Who::Victim,    0777, Who::Self,      "link",               Who::Victim,    0,     022, false, 0,    Who::Self,      false},
        Case{"RootsLinkInSharedRefused",           Who::Victim,    0777, Who::Self,      "link",               Who::Self,      0,     022, false, 0,    Who::Self,      false},
        Case{"OwnLinkInOthersFolderRefused",       Who::Victim,    0755, Who::Other,     "link",               Who::Victim,    0,     022, false, 0,    Who::Self,      false},
        Case{"OwnDanglingLinkCreatesItsTarget",    Who::Self,      0755, Who::Self,      "link to missing",    Who::Self,      0,     077, true,  0600, Who::Self,      false},
        Case{"LinkLoopFails",                      Who::Self,      0755, Who::Self,      "loop",               Who::Self,      0,     022, false, 0,    Who::Self,      false},
        Case{"PlantedLinkInStickyFolderRefused",   Who::Self     , 01777, Who::Self,     "link",               Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"PlantedLinkInSharedFolderRefused",   Who::Self,      0777, Who::Self,      "link",               Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"PlantedLinkInOthersFolderRefused",   Who::Self,      0755, Who::Other,     "link",               Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"LinkInOwnClosedFolderFollowed",      Who::Self,      0755, Who::Self,      "own link to a file", Who::Other,     0600,  022, true,  0600, Who::Self,      false},
        // A group member could plant it as well as anyone else.
        Case{"PlantedLinkInGroupFolderRefused",    Who::Self,      0770, Who::Self,      "link",               Who::Other,     0,     022, false, 0,    Who::Self,      false},
        // The folder part of the path: the same rule for every link on the way.
        Case{"PlantedFolderLinkInSharedRefused",   Who::Self,      0777, Who::Self,      "folder link",        Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"PlantedFolderLinkInStickyRefused",   Who::Self,     01777, Who::Self,      "folder link",        Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"PlantedFolderLinkInGroupRefused",    Who::Self,      0770, Who::Self,      "folder link",        Who::Other,     0,     022, false, 0,    Who::Self,      false},
        Case{"OwnFolderLinkFollowed",              Who::Self,     01777, Who::Self,      "own folder link",    Who::Self,      0,     022, true,  0644, Who::Self,      false},
        Case{"MovedOwnFolderLinkInSharedRefused",  Who::Victim,    0777, Who::Self,      "folder link",        Who::Victim,    0,     022, false, 0,    Who::Self,      false},
        // Another user's file where others can change the folder stays theirs: refused.
        Case{"OthersFileInStickyFolderRefused",    Who::Victim,   01777, Who::Self,      "file",               Who::Other,     0666,  022, false, 0,    Who::Self,      false},
        Case{"OthersFileInSharedFolderRefused",    Who::Victim,    0777, Who::Victim,    "file",               Who::Other,     0666,  022, false, 0,    Who::Self,      false},
        Case{"OthersFileInOthersFolderRefused",    Who::Victim,    0755, Who::Other,     "file",               Who::Other,     0666,  022, false, 0,    Who::Self,      false},
        Case{"RootRefusesOthersFileInSticky",      Who::Self,     01777, Who::Self,      "file",               Who::Other,     0666,  022, false, 0,    Who::Self,      false},
        Case{"OthersFileInOwnClosedFolderInPlace", Who::Victim,    0755, Who::Victim,    "file",               Who::Other,     0666,  022, true,  0666, Who::Other,     true},
        Case{"OthersPipeInStickyFolderRefused",    Who::Self,     01777, Who::Self,      "fifo",               Who::Other,     0,     022, false, 0,    Who::Self,      false},
        // A hard link to the victim's file in a folder another user owns,
        // where the victim may not add a file: not written in place.
        Case{"PlantedHardLinkNotWrittenInPlace",   Who::Victim,    0755, Who::Other,     "hard link",          Who::Victim,    0600,  022, false, 0,    Who::Self,      false},
        // The kernel's link to an open file names no file: not followed
        // (it made "gone.txt (deleted)").
        Case{"DeletedFileByDescriptorRefused",     Who::Self,      0755, Who::Self,      "deleted file by fd", Who::Self,      0,     022, false, 0,    Who::Self,      false},
        // Written in place over a longer file: nothing of the old tail survives.
        Case{"ShorterReportInPlace",               Who::PlainUser, 0555, Who::PlainUser, "long file",          Who::PlainUser, 0640,  022, true,  0640, Who::PlainUser, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

// A watcher of another user that turns every new name in a shared folder
// into a link to the victim's file, as fast as it can, while the report is
// written again and again: each write either puts the report in place or
// fails, and the victim's file never changes.
TEST(ReportFileRace, WatcherSwappingNamesForLinksNeverWins) {
  if (!HaveOther()) GTEST_SKIP() << "needs a second user: run as root";
  const Folder folder;
  const std::string& root = folder.path();
  const std::string notes = root + "/notes.txt";
  Write(notes, kNotes, 0600);
  const std::string shared = root + "/shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ::chmod(shared.c_str(), 0777);
  const std::string path = shared + "/report.pdf";

  const pid_t watcher = ::fork();
  if (watcher == 0) {
    const User other = Other();
    if (::setgroups(0, nullptr) != 0 || ::setresgid(other.gid, other.gid, other.gid) != 0 ||
        ::setresuid(other.uid, other.uid, other.uid) != 0)
      ::_exit(3);
    for (;;) {
      DIR* folder = ::opendir(shared.c_str());
      if (!folder) continue;
      while (const struct dirent* e = ::readdir(folder)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == ".." || entry == "report.pdf") continue;
        const std::string at = shared + "/" + entry;
        struct stat st = {};
        if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
        ::unlink(at.c_str());
        // Where the writer took the name back first, the next round tries again.
        if (::symlink(notes.c_str(), at.c_str()) != 0) continue;
      }
      ::closedir(folder);
    }
  }
  int written = 0;
  for (int i = 0; i < 50; ++i) {
    try {
      WriteReportFile(path, kReport + std::to_string(i));
      ++written;
      // A report said to be in place is a file of its own, not a link (the
      // watcher leaves the name report.pdf alone).
      struct stat st = {};
      EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "write " << i;
      EXPECT_EQ(Read(path), kReport + std::to_string(i));
    } catch (const karvolt::ReportFileFailure&) {
    }
    EXPECT_EQ(Read(notes), kNotes) << "write " << i;
  }
  ::kill(watcher, SIGKILL);
  ::waitpid(watcher, nullptr, 0);
  // Without unnamed files the part name is there to be swapped from the
  // start, so the watcher may make every write fail; it still never wins.
  if (!std::getenv("KARVOLT_NO_TMPFILE")) {
    EXPECT_GT(written, 0);
  }
}

// The rules behind every refusal of a planted link or file, case by case:
// no second user is needed to see them, so they hold where the tests cannot
// run as root. The user is 1000; 2000 is another user.
struct TrustCase {
  const char* name;
  uid_t owner;       // of the link or file
  uid_t folder_uid;  // of the folder it stands in
  mode_t folder_mode;
  bool trusted;       // a file written into
  bool link_trusted;  // a link followed
};
void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }
class ReportFileTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(ReportFileTrust, Rule) {
  const TrustCase& c = GetParam();
  struct stat folder = {};
  folder.st_uid = c.folder_uid;
  folder.st_mode = S_IFDIR | c.folder_mode;
  EXPECT_EQ(karvolt::TrustedEntry(c.owner, folder, 1000), c.trusted) << "file";
  EXPECT_EQ(karvolt::TrustedLink(c.owner, folder, 1000), c.link_trusted) << "link";
}

// A link in a folder that others may rename in may have been moved onto the
// name, whoever owns it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFileTrust,
    ::testing::Values(TrustCase{"OwnInShared", 1000, 0, 01777, true, true},
                      TrustCase{"RootsInShared", 0, 0, 0777, true, false},
                      TrustCase{"RootsInSticky", 0, 0, 01777, true, true},
                      TrustCase{"OwnInSharedNotSticky", 1000, 1000, 0777, true, false},
                      TrustCase{"OwnInGroupOnly", 1000, 1000, 0770, true, false},
                      TrustCase{"OwnInOthersClosed", 1000, 2000, 0755, true, false},
                      TrustCase{"OwnInOthersSticky", 1000, 2000, 01777, true, false},
                      TrustCase{"OthersInOwnClosed", 2000, 1000, 0755, true, true},
                      TrustCase{"OthersInRootsClosed", 2000, 0, 0755, true, true},
                      TrustCase{"OthersInSticky", 2000, 0, 01777, false, false},
                      TrustCase{"OthersInShared", 2000, 1000, 0777, false, false},
                      TrustCase{"OthersInGroupOnly", 2000, 1000, 0770, false, false},
                      TrustCase{"OthersInOwnGroupWritable", 2000, 1000, 0775, false, false},
                      TrustCase{"OthersInOthersClosed", 2000, 2000, 0755, false, false},
                      TrustCase{"OthersInOthersGroupOnly", 2000, 2000, 0770, false, false}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

// A limit on the size of files smaller than the report: the write fails
// as on a full disk, the program lives on, and the next write (the limit
// gone) puts the report in place.
TEST(ReportFileLimits, FileSizeLimitFailsTheWrite) {
  Folder folder;
  const std::string path = folder.path() + "/report.pdf";
  const std::string big(20000, 'x');
  const std::string result = As(Self(), 022, [&] {
    const struct rlimit limit = {8192, 8192};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    WriteReportFile(path, big);
    return std::string();
  });
  EXPECT_EQ(result, "failed: cannot create " + path + ": File too large");
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{});
  WriteReportFile(path, big);
  EXPECT_EQ(Read(path), big);
}

// A print in a child process of `who`'s that stops in its fsync, its part
// in `folder`, while the file `hold` exists (the preloaded library holds
// it, as a slow stick's driver does); the part's name, once it is there.
struct HeldPrint {
  pid_t pid = -1;
  std::string part;
};

HeldPrint StartHeldPrint(User who, const std::string& folder, const std::string& name,
                         const std::string& hold) {
  const std::set<std::string> before = Entries(folder);
  HeldPrint held;
  held.pid = ::fork();
  if (held.pid == 0) {
    ::setenv("KARVOLT_HOLD_FSYNC", hold.c_str(), 1);
    if (who.uid != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(who.gid, who.gid, who.gid) != 0 ||
         ::setresuid(who.uid, who.uid, who.uid) != 0))
      ::_exit(3);
    try {
      WriteReportFile(folder + "/" + name, kReport);
    } catch (const karvolt::ReportFileFailure&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  for (int i = 0; i < 1000 && held.part.empty(); ++i) {
    for (const std::string& e : Entries(folder))
      if (!before.count(e)) held.part = e;
    if (held.part.empty()) ::usleep(10000);
  }
  return held;
}

int Finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Age(const std::string& path, int seconds) {
  const struct utimbuf times = {std::time(nullptr) - seconds, std::time(nullptr) - seconds};
  ::utime(path.c_str(), &times);
}

// Where parts are made (no unnamed files), a part that a print killed on
// its way left is cleared by the next print in that folder once it is over
// a minute old, and nothing else is: not a fresh one, not one that a print
// still holds (a stick's fsync that took 65 s), not another user's (the
// next print is root's), and none of the user's own files that merely look
// like parts. The parts are the writer's own, so its names and the
// cleaner's pattern must agree.
struct StaleCase {
  const char* name;
  Who leaves;   // whose print leaves the part
  bool killed;  // killed on its way (else still held in its fsync)
  int age;      // of the part, in seconds
  bool cleared;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
class ReportFileStaleParts : public ::testing::TestWithParam<StaleCase> {};

TEST_P(ReportFileStaleParts, OnlyAKilledPrintsOldPartIsCleared) {
  const StaleCase& c = GetParam();
  if (!std::getenv("KARVOLT_NO_TMPFILE")) GTEST_SKIP() << "parts are made only without O_TMPFILE";
  if (c.leaves == Who::Other && !HaveOther()) GTEST_SKIP() << "needs a second user: run as root";
  const Folder scratch;
  const std::string at = scratch.path() + "/shared", hold = scratch.path() + "/hold";
  ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(at.c_str(), 01777), 0);
  Write(hold, "", 0644);
  const std::set<std::string> look_alikes{".karvolt-backup", ".karvolt-report", ".karvolt-abcdefg",
                                          ".karvolt-ABCDEF", "karvolt-abcdef"};
  for (const std::string& name : look_alikes) {
    Write(at + "/" + name, "the user's own\n", 0600);
    Age(at + "/" + name, 3600);
  }
  const HeldPrint held =
      StartHeldPrint(c.leaves == Who::Other ? Other() : Self(), at, "slow.pdf", hold);
  ASSERT_FALSE(held.part.empty()) << "the held print made no part";
  if (c.killed) {
    ::kill(held.pid, SIGKILL);
    Finish(held.pid);
  }
  Age(at + "/" + held.part, c.age);

  WriteReportFile(at + "/report.pdf", kReport);
  std::set<std::string> expected = look_alikes;
  expected.insert("report.pdf");
  if (!c.cleared) expected.insert(held.part);
  EXPECT_EQ(Entries(at), expected);
  for (const std::string& name : look_alikes) EXPECT_EQ(Read(at + "/" + name), "the user's own\n");

  ::unlink(hold.c_str());
  if (!c.killed) {
    // Let go, the held print puts its report in place.
    EXPECT_EQ(Finish(held.pid), 0);
    EXPECT_EQ(Read(at + "/slow.pdf"), kReport);
    EXPECT_EQ(Entries(at).count(held.part), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFileStaleParts,
    ::testing::Values(StaleCase{"KilledPrintsOldPartCleared", Who::Self, true, 3600, true},
                      StaleCase{"KilledPrintsFreshPartStays", Who::Self, true, 0, false},
                      StaleCase{"HeldPrintsOldPartStays", Who::Self, false, 3600, false},
                      StaleCase{"AnotherUsersOldPartStays", Who::Other, true, 3600, false}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return info.param.name; });

// Two prints forked from a process that had printed before draw part names
// of their own: the names come from the kernel, not from a source the two
// share (only the exclusive create kept such names apart, in one folder).
TEST(ReportFileParts, ForkedPrintsDrawNamesOfTheirOwn) {
  if (!std::getenv("KARVOLT_NO_TMPFILE")) GTEST_SKIP() << "parts are made only without O_TMPFILE";
  const Folder scratch;
  const std::string first = scratch.path() + "/first", second = scratch.path() + "/second",
                    hold = scratch.path() + "/hold";
  ASSERT_EQ(::mkdir(first.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(second.c_str(), 0755), 0);
  WriteReportFile(scratch.path() + "/before.pdf", kReport);
  Write(hold, "", 0644);
  const HeldPrint one = StartHeldPrint(Self(), first, "report.pdf", hold);
  const HeldPrint two = StartHeldPrint(Self(), second, "report.pdf", hold);
  ::unlink(hold.c_str());
  EXPECT_EQ(Finish(one.pid), 0);
  EXPECT_EQ(Finish(two.pid), 0);
  ASSERT_FALSE(one.part.empty());
  EXPECT_NE(one.part, two.part);
}

// A print given up while its file was on the way (the window stopped
// waiting for a filesystem that did not answer): once the writer is told,
// the name stays as it was, new, replaced or written in place, and nothing
// is left beside it; the next print, still wanted, puts its report there.
class ReportFileGivenUp : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportFileGivenUp, NameStaysAsItWas) {
  const std::string at = GetParam();
  Folder folder;
  const std::string path = folder.path() + "/report.pdf";
  // In place: a user without root's powers, in a folder of theirs that
  // takes no new file.
  const User user = ::geteuid() == 0 && HaveOther() ? Other() : Self();
  ASSERT_EQ(::chown(folder.path().c_str(), user.uid, user.gid), 0);
  if (at != "nothing") {
    Write(path, "the old report\n", 0644);
    ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0);
  }
  if (at == "read-only folder") ::chmod(folder.path().c_str(), 0555);
  const std::string result = As(user, 022, [&] {
    int asked = 0;
    std::string failure;
    try {
      WriteReportFile(path, kReport, [&] { return ++asked, false; });
    } catch (const karvolt::ReportFileFailure& e) {
      failure = e.what();
    }
    // What stood at the name after the print given up, then the next one.
    std::string seen = failure + " / asked " + std::to_string(asked) + " / " + Read(path);
    WriteReportFile(path, kReport, [] { return true; });
    return seen;
  });
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(result, "stopped writing " + path + ": the print was given up / asked 1 / " +
                        (at == "nothing" ? "" : "the old report\n"));
  EXPECT_EQ(Read(path), kReport);
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"report.pdf"});
}

INSTANTIATE_TEST_SUITE_P(At, ReportFileGivenUp,
                         ::testing::Values("nothing", "a file", "read-only folder"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// Where a rename will not replace a file, the old report is moved aside
// before the new one goes in. Should the new one then fail to go in (a
// stick pulled), the old one is back at its name, and nothing else is
// left; the next print replaces it.
TEST(ReportFileParts, FailedReplacementLeavesTheOldReport) {
  if (!std::getenv("KARVOLT_RENAME_NO_REPLACE"))
    GTEST_SKIP() << "for a rename that will not replace (report_file_like_trixie_fat_test)";
  Folder folder;
  const std::string path = folder.path() + "/report.pdf";
  Write(path, "the old report\n", 0644);
  const std::string result = As(Self(), 022, [&] {
    ::setenv("KARVOLT_RENAME_PART_FAILS", "1", 1);
    WriteReportFile(path, kReport);
    return std::string();
  });
  EXPECT_EQ(result, "failed: cannot replace " + path + ": Input/output error");
  EXPECT_EQ(Read(path), "the old report\n");
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"report.pdf"});
  WriteReportFile(path, kReport);
  EXPECT_EQ(Read(path), kReport);
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"report.pdf"});
}

// Two writers at one name at once, new and existing: each ends with a
// whole report in place (its own, or the other's after its own), never a
// "File exists" or "Stale file handle".
class ReportFileWriters : public ::testing::TestWithParam<bool> {};

TEST_P(ReportFileWriters, BothSucceed) {
  const bool existing = GetParam();
  Folder folder;
  const std::string path = folder.path() + "/report.pdf";
  const std::string first = kReport + "first\n", second = kReport + "second\n";
  int failures = 0;
  std::string reasons;
  for (int round = 0; round < 150; ++round) {
    if (existing) Write(path, "the old report\n", 0644);
    else ::unlink(path.c_str());
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    if (other == 0) {
      char c;
      if (::read(go[0], &c, 1) != 1) ::_exit(3);
      try {
        WriteReportFile(path, second);
      } catch (const karvolt::ReportFileFailure& e) {
        std::fprintf(stderr, "the second writer: %s\n", e.what());
        ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    try {
      WriteReportFile(path, first);
    } catch (const karvolt::ReportFileFailure& e) {
      ++failures;
      reasons = e.what();
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    const std::string now = Read(path);
    EXPECT_TRUE(now == first || now == second) << "round " << round;
    EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"report.pdf"}) << "round " << round;
  }
  EXPECT_EQ(failures, 0) << reasons;
}

INSTANTIATE_TEST_SUITE_P(Names, ReportFileWriters, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ExistingName" : "NewName";
                         });

// A FAT or exFAT image, mounted by the kernel where it has the filesystem
// and by the FUSE driver otherwise: neither has unnamed files or hard
// links. A new report, a report replacing it, a name of 255 bytes, and no
// part left behind.
class ReportFileOnStick : public ::testing::TestWithParam<std::string> {};

bool Have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool KernelHas(const std::string& type) {
  std::ifstream in("/proc/filesystems");
  for (std::string line; std::getline(in, line);)
    if (line.size() > type.size() &&
        line.compare(line.size() - type.size(), type.size(), type) == 0 &&
        std::isspace(static_cast<unsigned char>(line[line.size() - type.size() - 1])))
      return true;
  return false;
}

TEST_P(ReportFileOnStick, NewThenReplaced) {
  const std::string type = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a " << type << " image needs root";
  const std::string mkfs = type == "vfat" ? "mkfs.vfat" : "mkfs.exfat";
  const std::string fuse = type == "vfat" ? "fusefat" : "mount.exfat-fuse";
  if (!Have(mkfs)) GTEST_SKIP() << "no " << mkfs;
  const bool kernel = KernelHas(type);
  if (!kernel && (!Have(fuse) || ::access("/dev/fuse", R_OK | W_OK) != 0))
    GTEST_SKIP() << "the kernel has no " << type << ", and there is no " << fuse;
  Folder folder;
  const std::string image = folder.path() + "/stick.img", stick = folder.path() + "/stick";
  ASSERT_EQ(
      std::system(
          ("truncate -s 16M " + image + " && " + mkfs + " " + image + " >/dev/null 2>&1").c_str()),
      0);
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  std::string loop;
  std::string mount;
  if (kernel) {
    mount = "mount -t " + type + " -o loop " + image + " " + stick;
  } else if (type == "vfat") {
    mount = fuse + " -o rw+ " + image + " " + stick + " >/dev/null 2>&1";
  } else {
    // The exFAT driver wants a block device.
    FILE* out = ::popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
    char line[128] = {};
    if (out && std::fgets(line, sizeof line, out)) loop = line;
    if (out) ::pclose(out);
    if (!loop.empty() && loop.back() == '\n') loop.pop_back();
    if (loop.empty()) GTEST_SKIP() << "no loop device for the exFAT image";
    mount = fuse + " " + loop + " " + stick + " >/dev/null 2>&1";
  }
  // Root in a container may still not mount: a skip that says so.
  // The loop device goes again whatever happened: none is left attached.
  const auto detach = [&loop] {
    if (loop.empty()) return;
    EXPECT_EQ(std::system(("losetup -d " + loop).c_str()), 0) << "cannot detach " << loop;
  };
  if (std::system(mount.c_str()) != 0) {
    detach();
    GTEST_SKIP() << "cannot mount the " << type << " image: " << mount;
  }
  const std::string path = stick + "/report.pdf";
  std::string failure;
  try {
    WriteReportFile(path, kReport);
    EXPECT_EQ(Read(path), kReport);
    WriteReportFile(path, kReport + "again\n");
    EXPECT_EQ(Read(path), kReport + "again\n");
    const std::string long_name = stick + "/" + std::string(251, 'r') + ".pdf";
    WriteReportFile(long_name, kReport);
    EXPECT_EQ(Read(long_name), kReport);
    EXPECT_EQ(Entries(stick),
              (std::set<std::string>{"report.pdf", std::string(251, 'r') + ".pdf"}));
  } catch (const karvolt::ReportFileFailure& e) {
    failure = e.what();
  }
  ::umount2(stick.c_str(), MNT_DETACH);
  detach();
  EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Filesystems, ReportFileOnStick, ::testing::Values("vfat", "exfat"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
