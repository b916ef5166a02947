/*
 * Checks FolderOfExecutable on a table of paths. The folder is the text before the last slash or
 * backslash, with backslashes given back as slashes. A root or drive root keeps its slash, and a
 * name with no separator gives no folder.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct FolderCase {
  Text path;
  std::optional<Text> folder;
};

TEST(FolderOfExecutable, FollowsTheLastSeparator) {
  const FolderCase cases[] = {
      {u"/opt/varnel/bin/varnel", u"/opt/varnel/bin"},
      {u"C:\\Tools\\Varnel\\varnel.exe", u"C:/Tools/Varnel"},
      {u"C:\\varnel.exe", u"C:/"},
      {u"c:/varnel.exe", u"c:/"},
      {u"dir/sub\\varnel", u"dir/sub"},
      {u"/varnel", u"/"},
      {u"varnel", std::nullopt},
      {u"", std::nullopt},
      // A colon that is not a drive's keeps the plain rule.
      {u"ab:\\x.exe", u"ab:"},
      {u"\\\\server\\share\\varnel.exe", u"//server/share"},
  };
  for (const auto& c : cases) {
    // The path is narrowed unit by unit to bytes for the failure message.
    EXPECT_EQ(FolderOfExecutable(c.path), c.folder)
        << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace
}  // namespace platform
