// The Windows build seen from outside, run under wine (whose drive Z: is the
// Linux root): the names and folders that only Windows has. Every case
// skips against the Linux build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "e2e/harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;

const std::string kHead = std::string(kBanner) + std::string(kMenu);
const std::string kAtFilein = kHead + std::string(kFilein);
const std::string kAtFileout = kAtFilein + std::string(kFileout);
const std::string kWhole = kAtFileout + std::string(kEnd);
const std::string kBytes = "Wi\0\xff\r\n"s;

std::string ReadFailed(std::string_view name) {
  return "Failed to open a ReadStream to file " + std::string(name);
}
std::string WriteFailed(std::string_view name) {
  return "Failed to open a WriteStream to file " + std::string(name);
}

fs::path WinePrefix() {
  if (const char* p = std::getenv("WINEPREFIX"); p && *p) return p;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".wine";
}

// The prefix's link for `drive` ("z:"), or empty when it has none.
fs::path DriveTarget(std::string_view drive) {
  std::error_code ec;
  return fs::read_symlink(WinePrefix() / "dosdevices" / drive, ec);
}

// `p` as Windows sees it through drive Z:.
std::string OnDriveZ(const fs::path& p) {
  std::string s = "Z:" + p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

#define REQUIRE_WINDOWS_BUILD()                                                   \
  do {                                                                            \
    if (!UnderWindowsBuild()) GTEST_SKIP() << "needs the Windows build";          \
    if (DriveTarget("z:") != "/") GTEST_SKIP() << "needs wine's drive Z: at /";   \
  } while (false)

TEST(Windows, NamesWithADriveLetterOrFromTheDrivesRoot) {
  REQUIRE_WINDOWS_BUILD();
  struct Case {
    // <d> is the scratch folder on drive Z:, <d/> its Linux path, <root>
    // its path from the root of the working directory's drive.
    std::string in;
    std::string out;
    std::string target;  // as created in the scratch folder
  };
  const Case cases[] = {
      {"<d>\\src", "<d>\\dst", "dst"},
      {"z:<d/>/src", "Z:<d/>\\dst", "dst"},  // either case, either separator
      {"<root>\\src", "<root>/dst", "dst"},  // the working directory's drive
      {"<d>\\sub\\..\\src", "<d>\\sub\\dst", "sub/dst"},
  };
  for (const Case& c : cases) {
    Scratch s;
    auto spell = [&](std::string name) {
      const std::string d = OnDriveZ(s.dir());
      for (const auto& [key, value] :
           {std::pair<std::string, std::string>{"<d>", d},
            {"<d/>", s.dir().string()},
            {"<root>", d.substr(2)}}) {
        if (const auto at = name.find(key); at != std::string::npos) name.replace(at, key.size(), value);
      }
      return name;
    };
    const std::string in = spell(c.in), out = spell(c.out);
    SCOPED_TRACE(in + " -> " + out);
    s.Write("src", kBytes);
    fs::create_directory(s.Path("sub"));
    const Result r = s.Run("1\n" + in + "\n" + out + "\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.Read(c.target), Encode(kBytes));
  }
}

TEST(Windows, ADriveThatDoesNotExistIsAFailedOpen) {
  REQUIRE_WINDOWS_BUILD();
  ASSERT_TRUE(DriveTarget("q:").empty());
  Scratch s;
  s.Write("src", kBytes);
  Result r = s.Run("1\nQ:\\src\nq\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kAtFilein);
  EXPECT_EQ(r.err, Report(ReadFailed("Q:\\src")));
  EXPECT_EQ(r.status, 0);

  r = s.Run("1\nsrc\nQ:\\dst\nq\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kAtFileout);
  EXPECT_EQ(r.err, Report(WriteFailed("Q:\\dst")));
  EXPECT_EQ(r.status, 0);
}

// Windows names a file in more ways than POSIX: letter case, a drive
// letter, and blanks and dots at the end all reach the same file, and
// emptying it would destroy the open source.
TEST(Windows, EverySpellingOfTheSourceIsRefusedAsTarget) {
  REQUIRE_WINDOWS_BUILD();
  const std::string outs[] = {"SRC", "Src", "src.", "src ", "src. .", "<d>\\SRC", ".\\SUB\\..\\src"};
  for (const char mode : {'1', '2'}) {
    for (const std::string& spelling : outs) {
      Scratch s;
      const std::string out =
          spelling.rfind("<d>", 0) == 0 ? OnDriveZ(s.dir()) + spelling.substr(3) : spelling;
      SCOPED_TRACE(mode + (" src -> " + out));
      const std::string source = mode == '1' ? kBytes : Encode(kBytes);
      s.Write("src", source);
      fs::create_directory(s.Path("sub"));
      const Result r = s.Run(std::string(1, mode) + "\nsrc\n" + out + "\nq\n");
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.out, kAtFileout);
      EXPECT_EQ(r.err, Report(WriteFailed(out)));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(s.Read("src"), source);
    }
  }
}

// The name goes to the system unchanged, and Windows drops blanks and dots
// at the end of a name: "src " is the file "src" there.
TEST(Windows, BlanksAndDotsAtTheEndOfANameAreDroppedBySystem) {
  REQUIRE_WINDOWS_BUILD();
  Scratch s;
  s.Write("src", kBytes);
  const Result r = s.Run("1\nsrc \ndst. .\n\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(s.Read("dst"), Encode(kBytes));
  EXPECT_FALSE(s.Exists("dst. ."));
}

// NUL has no size: as source it is read to the end of its data (none), as
// target it takes every byte and leaves no file.
TEST(Windows, TheNullDevice) {
  REQUIRE_WINDOWS_BUILD();
  Scratch s;
  s.Write("src", RandomBytes(100000, 6));
  Result r = s.Run("1\nsrc\nNUL\n\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(s.Exists("NUL"));

  for (const char mode : {'1', '2'}) {
    r = s.Run(std::string(1, mode) + "\nnul\nempty\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(s.Read("empty"), "");
  }
}

// The program's own path comes from the system as 16-bit text, so a folder
// name outside ASCII (and outside the 16-bit plane) still becomes the
// working directory.
TEST(Windows, ProgramInAFolderWithANonAsciiName) {
  REQUIRE_WINDOWS_BUILD();
  Scratch s;
  const std::string folder = "dossier \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80";
  fs::create_directory(s.Path(folder));
  const fs::path program = s.Path(folder) / s.exe().filename();
  fs::copy_file(s.exe(), program);
  s.Write(folder + "/\xC3\xBC.bin", kBytes);
  RunOptions o;
  o.program = program;
  const Result r = s.Run("1\n\xC3\xBC.bin\n\xE6\x96\x87.txt\n\n", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(s.Read(folder + "/\xE6\x96\x87.txt"), Encode(kBytes));
}

// A program in a drive's root: its folder is "Z:\" with the separator, the
// root itself, not "Z:", which would mean the drive's current folder (here
// the scratch folder it is started from).
TEST(Windows, ProgramInTheRootOfADrive) {
  REQUIRE_WINDOWS_BUILD();
  if (::access("/", W_OK) != 0) GTEST_SKIP() << "the root folder is not writable";
  Scratch s;
  const fs::path program = "/" + s.dir().filename().string() + ".exe";
  fs::copy_file(s.exe(), program);
  struct Remove {
    fs::path p;
    ~Remove() {
      std::error_code ec;
      fs::remove(p, ec);
    }
  } remove{program};
  s.Write("src", kBytes);
  std::string from_root = s.dir().relative_path().string();
  std::replace(from_root.begin(), from_root.end(), '/', '\\');
  RunOptions o;
  o.program = program;
  Result r = s.Run("1\n" + from_root + "\\src\n" + from_root + "\\dst\n\n", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(s.Read("dst"), Encode(kBytes));

  // Relative to the root, the scratch folder's own names are not there.
  const std::string unique = s.dir().filename().string();
  s.Write(unique, kBytes);
  r = s.Run("1\n" + unique + "\nq\n", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, Report(ReadFailed(unique)));
}

}  // namespace
}  // namespace e2e
