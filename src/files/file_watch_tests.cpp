/*
 * Runs the watch through scripted timelines with a fake stamper and a fake readability check,
 * testing on which poll it reports a conversion. It then checks that stamps of a real file differ
 * after each kind of save. In the scripted test one TStep, replaced before each poll, drives both
 * fakes, so the stamp's size and time are just the version number. The second test writes,
 * renames, re-permissions and removes a real file in a temporary folder, and then puts a pipe in
 * its place.
 */
#include "files/file_watch.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// A file as a poll finds it: Version 0 is no file, Pipe a pipe in its place, every other version
// is a different content or different permissions; Readable tells whether it loads as a picture.
struct TStep {
  int AtMs;
  int Version;
  bool Readable;
  // Whether this poll is expected to return true.
  bool Converts;
};

// The pipe version counts as existing but Special in the fake stamp, so the watch waits as it does
// for a missing file.
constexpr int Pipe = -1;

struct TCase {
  const char* Name;
  std::vector<TStep> Steps; // the watch starts at 0 ms with version 1, readable
};

// In "a save converts once it has settled", version 2 is first seen at 100 ms; with Settle at 400
// ms the poll at 300 ms is early, 500 ms converts, and 600 ms sees the converted stamp. In the
// unreadable case the poll at 3000 ms is 2900 ms after 100 ms, short of GiveUp, so 3100 ms
// converts.
const TCase Cases[] = {
    {"an untouched file is never converted",
     {{0, 1, true, false}, {500, 1, true, false}, {60000, 1, true, false}}},
    {"a save converts once it has settled",
     {{100, 2, true, false},
      {300, 2, true, false},
      {500, 2, true, true},
      {600, 2, true, false},
      {10000, 2, true, false}}},
    {"a file written in two steps converts once, after the second",
     {{100, 2, false, false},
      {300, 3, true, false},
      {600, 3, true, false},
      {700, 3, true, true},
      {2000, 3, true, false}}},
    {"a half-written file is waited for without a conversion",
     {{100, 2, false, false},
      {600, 2, false, false},
      {1000, 2, false, false},
      {1200, 3, true, false},
      {1600, 3, true, true}}},
    {"a file missing for a while is waited for",
     {{100, 0, false, false},
      {600, 0, false, false},
      {5000, 0, false, false},
      {5100, 2, true, false},
      {5500, 2, true, true}}},
    {"a file removed and put back unchanged is not converted again",
     {{100, 0, false, false},
      {200, 1, true, false},
      {700, 1, true, false},
      {9000, 1, true, false}}},
    {"a file that stays unreadable is converted once, so its error shows",
     {{100, 2, false, false},
      {600, 2, false, false},
      {3000, 2, false, false},
      {3100, 2, false, true},
      {3200, 2, false, false},
      {9000, 2, false, false}}},
    {"a change while settling starts the wait again",
     {{100, 2, true, false}, {400, 3, true, false}, {600, 3, true, false}, {800, 3, true, true}}},
    {"a pipe in place of the file is waited for, never converted",
     {{100, Pipe, false, false},
      {600, Pipe, false, false},
      {3200, Pipe, false, false},
      {60000, Pipe, false, false},
      {60100, 2, true, false},
      {60500, 2, true, true}}},
    {"a file made readable again after a failed conversion is converted at once",
     {{100, 2, false, false},
      {3100, 2, false, true},
      {4000, 3, true, false},
      {4400, 3, true, true}}},
    {"every settled save converts again",
     {{100, 2, true, false},
      {500, 2, true, true},
      {600, 3, true, false},
      {1000, 3, true, true},
      {1100, 4, true, false},
      {1500, 4, true, true}}},
};

TEST(FileWatch, ConvertsOnceForEverySettledReadableSave) {
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The state the watch is built in: version 1, readable.
    TStep Now{0, 1, true, false};
    // Size and Modified both equal the version, so different versions differ and equal versions
    // compare equal; Id and Changed stay 0.
    const auto Stamper = [&Now](const std::string&) {
      TFileStamp Stamp;
      Stamp.Exists = Now.Version != 0;
      Stamp.Special = Now.Version == Pipe;
      Stamp.Size = std::uint64_t(Now.Version);
      Stamp.Modified = Now.Version;
      return Stamp;
    };
    const auto Readable = [&Now](const std::string&) { return Now.Readable; };
    // A default time point serves as the origin, because the watch uses only differences between
    // times.
    const TFileWatch::TTime Start{};
    TFileWatch Watch("picture.png", Start, Readable, Stamper);
    for (const TStep& Step : Case.Steps) {
      Now = Step;
      EXPECT_EQ(Watch.Poll(Start + std::chrono::milliseconds(Step.AtMs)), Step.Converts)
          << "at " << Step.AtMs << " ms";
    }
  }
}

// The stamp of a real file tells every kind of save apart: new content of the same size, a
// file renamed over it, its permissions changed, its removal, and a pipe put in its place.
TEST(FileWatch, StampSeesEveryKindOfSave) {
  test::TTempDir Dir;
  const std::string File = Dir.File("picture.png");
  EXPECT_FALSE(StampFile(File).Exists);
  test::WriteBytes(File, {1, 2, 3});
  const TFileStamp First = StampFile(File);
  EXPECT_TRUE(First.Exists);
  EXPECT_EQ(First.Size, 3u);
  // Two looks at an unchanged file must give equal stamps, or the watch would never settle.
  EXPECT_EQ(StampFile(File), First);

  test::WriteBytes(Dir.File("saved.tmp"), {1, 2, 3});
  std::filesystem::rename(Dir.File("saved.tmp"), File);
  // The content and size are the same, so only the file's identity or times can tell the renamed
  // file apart.
  EXPECT_FALSE(StampFile(File) == First) << "a file renamed over the picture";

#ifndef _WIN32
  const TFileStamp Renamed = StampFile(File);
  // Changing permissions leaves size and write time alone, so only the status-change time in the
  // stamp shows it.
  std::filesystem::permissions(File, std::filesystem::perms::none);
  EXPECT_FALSE(StampFile(File) == Renamed) << "made unreadable";
  const TFileStamp Unreadable = StampFile(File);
  std::filesystem::permissions(File, std::filesystem::perms::owner_read);
  EXPECT_FALSE(StampFile(File) == Unreadable) << "made readable again";

  std::filesystem::remove(File);
  EXPECT_FALSE(StampFile(File).Exists);
  // A FIFO takes the picture's place; stat does not open it, and the stamp marks it Special.
  ASSERT_EQ(mkfifo(File.c_str(), 0600), 0);
  EXPECT_TRUE(StampFile(File).Special) << "a pipe";
#endif
}

} // namespace
} // namespace quorvel
