#include "files/written_files.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TCurrentDirGuard;
using test::TTempDir;
using test::WriteBytes;

// Whether a save may replace a file at once: only the file it wrote there last, as it left it.
TEST(WrittenFiles, OnlyTheFileWrittenLastAndUnchangedIsOurs) {
  TTempDir Dir;
  const std::string File = Dir.File("test.bmp");
  struct TCase {
    const char* Name;
    std::function<void(TWrittenFiles&)> Then;
    bool Asks;
  };
  const TCase Cases[] = {
      {"nothing there", [&](TWrittenFiles&) { fs::remove(File); }, false},
      {"someone else's file", [](TWrittenFiles&) {}, true},
      {"ours", [&](TWrittenFiles& Written) { Written.Remember(File); }, false},
      {"ours, then grown",
       [&](TWrittenFiles& Written) {
         Written.Remember(File);
         WriteBytes(File, {1, 2, 3, 4});
       },
       true},
      // A paint program that saves the same number of bytes changes only the time.
      {"ours, then saved again at the same size",
       [&](TWrittenFiles& Written) {
         Written.Remember(File);
         fs::last_write_time(File, fs::last_write_time(File) + std::chrono::seconds(2));
       },
       true},
      {"ours, removed, then someone else's",
       [&](TWrittenFiles& Written) {
         Written.Remember(File);
         fs::remove(File);
         WriteBytes(File, {9, 9, 9});
         fs::last_write_time(File, fs::last_write_time(File) - std::chrono::seconds(5));
       },
       true},
      {"remembered while missing, then someone else's",
       [&](TWrittenFiles& Written) {
         fs::remove(File);
         Written.Remember(File);
         WriteBytes(File, {1, 2, 3});
       },
       true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(File, {1, 2, 3});
    TWrittenFiles Written;
    Case.Then(Written);
    EXPECT_EQ(Written.WouldReplaceOthers(File), Case.Asks);
  }
}

// The same file named from its folder or with the whole path is the same file; the same name
// in another folder is another file.
TEST(WrittenFiles, KnowsAFileByItsPlaceNotByHowItIsNamed) {
  TTempDir First, Second;
  WriteBytes(First.File("test.bmp"), {1, 2, 3});
  WriteBytes(Second.File("test.bmp"), {1, 2, 3});
  TWrittenFiles Written;
  {
    TCurrentDirGuard Here(First.Path());
    Written.Remember("test.bmp");
  }
  EXPECT_FALSE(Written.WouldReplaceOthers(First.File("test.bmp")));
  TCurrentDirGuard Here(Second.Path());
  EXPECT_TRUE(Written.WouldReplaceOthers("test.bmp"));
}

} // namespace
} // namespace quorvel
