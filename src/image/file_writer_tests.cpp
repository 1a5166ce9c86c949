#include "files/file_writer.h"

#include "image/bitmap.h"
#include "image/bitmap_file.h"
#include "files/errors.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Makes the Nth block written to a file fail as a full disk would, for the scope.
class TDiskFullAt {
public:
  explicit TDiskFullAt(int Block) {
    SetWriteFault([this, Block](const std::string& FileName) {
      Names.push_back(FileName);
      if (int(Names.size()) == Block)
        throw std::system_error(ENOSPC, std::generic_category());
    });
  }
  ~TDiskFullAt() { SetWriteFault(nullptr); }
  std::vector<std::string> Names;
};

std::vector<std::string> Entries(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string ErrorOf(const std::function<void()>& Write) {
  try {
    Write();
  } catch (const EInOutError& Error) {
    return Error.what();
  }
  return "no error";
}

// Every way of writing a whole file: a failed write names the file and the reason, keeps what
// the file held before, or leaves no file where there was none, and leaves nothing beside it.
struct TWriterCase {
  const char* Name;
  std::function<void(const std::string& FileName)> Write;
  int Blocks; // the blocks one write hands to the file layer
};

class WholeFileWriters : public ::testing::TestWithParam<TWriterCase> {};

TEST_P(WholeFileWriters, FailedWriteKeepsThePreviousFileAndLeavesNoPart) {
  const TWriterCase& Case = GetParam();
  for (int Block = 1; Block <= Case.Blocks; ++Block) {
    SCOPED_TRACE(Block);
    TTempDir Dir;
    const std::string Kept = Dir.File("kept.out"), New = Dir.File("new.out");
    const TBytes Before{'o', 'l', 'd'};
    WriteBytes(Kept, Before);
    {
      TDiskFullAt Fault(Block);
      EXPECT_EQ(ErrorOf([&] { Case.Write(Kept); }), "Disk full: \"" + Kept + "\"");
    }
    {
      TDiskFullAt Fault(Block);
      EXPECT_EQ(ErrorOf([&] { Case.Write(New); }), "Disk full: \"" + New + "\"");
    }
    EXPECT_EQ(ReadBytes(Kept), Before);
    EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"kept.out"});
  }
  TTempDir Dir;
  Case.Write(Dir.File("done.out"));
  EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"done.out"});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WholeFileWriters,
    ::testing::Values(TWriterCase{"Bytes",
                                  [](const std::string& Name) {
                                    WriteWholeFile(Name, std::vector<std::uint8_t>{1, 2, 3});
                                  },
                                  1},
                      TWriterCase{"Staged",
                                  [](const std::string& Name) {
                                    TStagedFile File(Name);
                                    File.Append("line one\r\n");
                                    File.Append("line two\r\n");
                                    File.Commit();
                                  },
                                  2},
                      TWriterCase{
                          "Bitmap",
                          [](const std::string& Name) { SaveBitmapFile(TBitmap(3, 2), Name); }, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(StagedFile, AppearsOnlyOnCommitAndVanishesWithout) {
  TTempDir Dir;
  const std::string Name = Dir.File("report.txt");
  WriteBytes(Name, {'o', 'l', 'd'});
  {
    TStagedFile File(Name);
    File.Append("new");
    EXPECT_EQ(ReadBytes(Name), (TBytes{'o', 'l', 'd'}));
  }
  EXPECT_EQ(ReadBytes(Name), (TBytes{'o', 'l', 'd'}));
  EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"report.txt"});
  {
    TStagedFile File(Name);
    File.Append("new");
    File.Commit();
  }
  EXPECT_EQ(ReadBytes(Name), (TBytes{'n', 'e', 'w'}));
  // Nothing given is an empty file, as a bitmap without pixels is saved.
  WriteWholeFile(Dir.File("empty"), nullptr, 0);
  EXPECT_TRUE(fs::is_regular_file(Dir.File("empty")));
  EXPECT_EQ(fs::file_size(Dir.File("empty")), 0u);
}

// Names that cannot take a file: the message names the file and why, and nothing is left.
TEST(StagedFile, RefusedNamesAreNamedWithTheReason) {
  TTempDir Dir;
  fs::create_directory(Dir.File("folder"));
  const struct {
    std::string Name;
    std::string Reason;
  } Cases[] = {
      {Dir.File("folder"), "Is a folder, not a file"},
      {Dir.File("missing/file"), "Path not found"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ErrorOf([&] { WriteWholeFile(Case.Name, "x", 1); }),
              Case.Reason + ": \"" + Case.Name + "\"");
  }
  EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"folder"});
}

// A device is written in place, and a link keeps pointing at the file it names.
// /dev/null and symbolic links as any user makes them are POSIX's.
#ifndef _WIN32
TEST(StagedFile, DevicesAndLinksStayWhatTheyAre) {
  WriteWholeFile("/dev/null", "x", 1);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  TTempDir Dir;
  WriteBytes(Dir.File("target"), {'o', 'l', 'd'});
  fs::create_symlink(Dir.File("target"), Dir.File("link"));
  WriteWholeFile(Dir.File("link"), "new", 3);
  EXPECT_TRUE(fs::is_symlink(Dir.File("link")));
  EXPECT_EQ(ReadBytes(Dir.File("target")), (TBytes{'n', 'e', 'w'}));
  EXPECT_EQ(Entries(Dir.Path()), (std::vector<std::string>{"link", "target"}));
}
#endif

} // namespace
} // namespace quorvel
