/*
 * Tests the file-name helpers, hex formatting, absolute names, the byte-file reader and the errors
 * that failures throw. The name rules are checked through a table, and each row must also satisfy
 * the identity that the folder part plus the name part gives back the whole name. Every file a
 * test writes lives in a temporary folder from the test support. ExpectFailure checks each
 * failure: it requires an EInOutError that names the file and carries the expected reason, with
 * both appearing in the message.
 */
#include "files/file_services.h"

#include "files/errors.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;
using test::ReadBytes;
using test::ReadText;
using test::TCurrentDirGuard;
using test::TTempDir;
using test::WriteBytes;

// One row of the name table: each field after Name is the expected result of the call noted beside
// it, applied to Name.
struct TNameCase {
  std::string Name;
  std::string FileName; // ExtractFileName
  std::string FilePath; // ExtractFilePath
  std::string Report;   // ChangeFileExt(Name, ".txt")
  std::string Base;     // ChangeFileExt(ExtractFileName(Name), ""), the rows' base name
};

// The file-name part starts after the last path separator; the extension is the text from
// the last "." of that part, and a part without one gets the new extension added.
TEST(FileNames, TableOfNames) {
  const std::vector<TNameCase> Cases{
      {"/pics/title.bmp", "title.bmp", "/pics/", "/pics/title.txt", "title"},
      {"title.bmp", "title.bmp", "", "title.txt", "title"},
      {"my.title.bmp", "my.title.bmp", "", "my.title.txt", "my.title"},
      {"title", "title", "", "title.txt", "title"},
      {"dir.d/title", "title", "dir.d/", "dir.d/title.txt", "title"},
      {"/a.b/c.d/title.bmp", "title.bmp", "/a.b/c.d/", "/a.b/c.d/title.txt", "title"},
      {".hidden", ".hidden", "", ".txt", ""},
      {"dir/.hidden", ".hidden", "dir/", "dir/.txt", ""},
      {"title.", "title.", "", "title.txt", "title"},
      {"title.BMP", "title.BMP", "", "title.txt", "title"},
      {"/pics/", "", "/pics/", "/pics/.txt", ""},
      {"", "", "", ".txt", ""},
      {"a/b/c.d.e", "c.d.e", "a/b/", "a/b/c.d.txt", "c.d"},
#ifdef _WIN32
      {"C:\\pics\\title.bmp", "title.bmp", "C:\\pics\\", "C:\\pics\\title.txt", "title"},
      {"C:title.bmp", "title.bmp", "C:", "C:title.txt", "title"},
      {"C:\\pics.d\\title", "title", "C:\\pics.d\\", "C:\\pics.d\\title.txt", "title"},
#else
      // A backslash is an ordinary character of a name here.
      {"pics\\title.bmp", "pics\\title.bmp", "", "pics\\title.txt", "pics\\title"},
#endif
  };
  for (const TNameCase& Case : Cases) {
    SCOPED_TRACE("\"" + Case.Name + "\"");
    EXPECT_EQ(ExtractFileName(Case.Name), Case.FileName);
    EXPECT_EQ(ExtractFilePath(Case.Name), Case.FilePath);
    // Splitting must lose nothing: on Windows "C:title.bmp" splits into "C:" and "title.bmp",
    // which join back to the input.
    EXPECT_EQ(ExtractFilePath(Case.Name) + ExtractFileName(Case.Name), Case.Name);
    EXPECT_EQ(ChangeFileExt(Case.Name, ".txt"), Case.Report);
    // Only the name part loses its extension, so "dir.d/title" gives "title", and ".hidden" gives
    // an empty base because its only dot starts the extension.
    EXPECT_EQ(ChangeFileExt(ExtractFileName(Case.Name), ""), Case.Base);
  }
}

// The names the save commands make.
TEST(FileNames, SaveNames) {
  EXPECT_EQ(ChangeFileExt("/pics/title.bmp", "_pmg.bmp"), "/pics/title_pmg.bmp");
  EXPECT_EQ(ChangeFileExt("/pics/title", "_pmg.bmp"), "/pics/title_pmg.bmp");
  EXPECT_EQ(ChangeFileExt("", "_pmg.bmp"), "_pmg.bmp");
  // Appending to the whole name part keeps the old extension inside the new name, unlike
  // ChangeFileExt, which replaces it.
  EXPECT_EQ(ExtractFileName("/pics/title.bmp") + "_unused.bmp", "title.bmp_unused.bmp");
}

TEST(FileNames, IntToHex) {
  // Digits is a minimum: a wider value prints all its digits, so 0x100 with 2 gives "100", and 0
  // with 0 still gives "0".
  const std::vector<std::tuple<std::uint64_t, int, std::string>> Cases{
      {0, 2, "00"},
      {0xA, 2, "0A"},
      {0xFF, 2, "FF"},
      {0x100, 2, "100"},
      {0xabcdef, 8, "00ABCDEF"},
      {0xFFFFFFFF, 8, "FFFFFFFF"},
      {0, 0, "0"},
      {0x1F, 1, "1F"},
      {0x123456789ABCDEF0, 8, "123456789ABCDEF0"},
      {0xFFFFFFFFFFFFFFFF, 2, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& [Value, Digits, Text] : Cases)
    EXPECT_EQ(IntToHex(Value, Digits), Text) << Value << " in " << Digits;
}

TEST(FileNames, ExpandFileNameMakesAbsolute) {
  TTempDir Dir;
  const TCurrentDirGuard Guard(Dir.Path());
  const fs::path Here = fs::current_path();
  // After the guard is made, the current folder is the base that relative names are expanded
  // against.
  EXPECT_EQ(ExpandFileName("title.bmp"), (Here / "title.bmp").string());
  // The "." and ".." steps are folded away, so "a/../b/./title.bmp" ends as Here/b/title.bmp.
  EXPECT_EQ(ExpandFileName("a/../b/./title.bmp"), (Here / "b" / "title.bmp").string());
#ifdef _WIN32
  // A path from the root gets a drive (under Wine the one of the Unix root, not the current).
  const fs::path Rooted = ToPath(ExpandFileName("/x/y.bmp"));
  EXPECT_TRUE(Rooted.has_root_name()) << Rooted;
  EXPECT_EQ(Rooted.relative_path(), fs::path("x\\y.bmp"));
#else
  // A name from the root is already absolute and comes back unchanged.
  EXPECT_EQ(ExpandFileName("/x/y.bmp"), "/x/y.bmp");
#endif
}

// Every failure names the file, so the error box can tell the user which one; an empty Reason
// takes any reason.
void ExpectFailure(const std::function<void()>& Operation, const std::string& FileName,
                   const std::string& Reason) {
  // Reaching ADD_FAILURE means the operation returned normally; any exception other than
  // EInOutError is not caught here and leaves this function.
  try {
    Operation();
    ADD_FAILURE() << "no error for " << FileName;
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.FileName(), FileName);
    if (!Reason.empty()) {
      EXPECT_EQ(Error.Reason(), Reason);
    }
    // The message must contain both the file name and the reason, so that what() alone tells the
    // user which file failed and why.
    EXPECT_NE(std::string(Error.what()).find(FileName), std::string::npos) << Error.what();
    EXPECT_NE(std::string(Error.what()).find(Error.Reason()), std::string::npos) << Error.what();
  }
}

TEST(ByteFile, ExactBlocksAndSeek) {
  TTempDir Dir;
  const std::string Name = Dir.File("data.col");
  // Each byte is its index times 7, cut to 8 bits, so a read from the wrong offset shows: offset
  // 256 holds 1792 mod 256 = 0, while offset 257 holds 7.
  TBytes Bytes(1280);
  for (std::size_t I = 0; I < Bytes.size(); ++I)
    Bytes[I] = static_cast<unsigned char>(I * 7);
  WriteBytes(Name, Bytes);

  TByteFile File;
  File.Reset(Name);
  unsigned char Block[8];
  File.BlockRead(Block, 8);
  EXPECT_EQ(TBytes(Block, Block + 8), TBytes(Bytes.begin(), Bytes.begin() + 8));
  // The seeks go both backwards and forwards, to 1024, then 256, then 768, and each is followed by
  // an exact 8-byte read.
  for (int T : {4, 1, 3}) {
    File.Seek(std::uint64_t(256 * T));
    File.BlockRead(Block, 8);
    EXPECT_EQ(TBytes(Block, Block + 8),
              TBytes(Bytes.begin() + 256 * T, Bytes.begin() + 256 * T + 8));
  }
  // Seeking to the very end and reading zero bytes must not throw, and neither must a second
  // Close.
  File.Seek(1280);
  File.BlockRead(Block, 0);
  File.Close();
  File.Close();
}

TEST(ByteFile, ShortReadIsAnError) {
  TTempDir Dir;
  const std::string Name = Dir.File("short.mic");
  // The file has 383 bytes, one short of the 384-byte row, so the first read comes up short by
  // one.
  WriteBytes(Name, TBytes(383, 1));
  unsigned char Row[384];
  ExpectFailure(
      [&] {
        TByteFile File;
        File.Reset(Name);
        File.BlockRead(Row, 384);
      },
      Name, "Read beyond end of file");
  ExpectFailure(
      [&] {
        TByteFile File;
        File.Reset(Name);
        // Only 3 bytes remain after offset 380, fewer than the 8 asked for.
        File.Seek(380);
        File.BlockRead(Row, 8);
      },
      Name, "Read beyond end of file");
  ExpectFailure(
      [&] {
        TByteFile File;
        File.Reset(Name);
        // A read after a seek past the end fails with the same reason as a short read.
        File.Seek(1000);
        File.BlockRead(Row, 1);
      },
      Name, "Read beyond end of file");
}

TEST(ByteFile, FailuresNameTheFile) {
  TTempDir Dir;
  const std::string Missing = Dir.File("missing.mic");
  ExpectFailure([&] { TByteFile().Reset(Missing); }, Missing, "File not found");
  // A folder named like a data file must be refused with its own reason rather than read.
  fs::create_directory(Dir.File("folder.mic"));
  ExpectFailure([&] { TByteFile().Reset(Dir.File("folder.mic")); }, Dir.File("folder.mic"),
                "Is a folder, not a file");
  // Erasing a missing file also throws, naming the file.
  ExpectFailure([&] { EraseFile(Missing); }, Missing, "File not found");
}

TEST(Files, ExistsAndErase) {
  TTempDir Dir;
  const std::string Name = Dir.File("title.bmp");
  EXPECT_FALSE(FileExists(Name));
  EXPECT_FALSE(FileExists(""));
  // Neither an empty name nor a folder counts as an existing file.
  EXPECT_FALSE(FileExists(Dir.Path().string()));
  // An empty file counts as existing.
  WriteBytes(Name, TBytes{});
  EXPECT_TRUE(FileExists(Name));
  EraseFile(Name);
  EXPECT_FALSE(FileExists(Name));
}

TEST(Files, CurrentFolder) {
  TTempDir Dir;
  const TCurrentDirGuard Guard(fs::current_path());
  SetCurrentDir(Dir.Path().string());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir.Path()));
  EXPECT_TRUE(fs::equivalent(GetCurrentDir(), Dir.Path()));
  // Any reason is accepted for the missing folder; the test requires the file name, and the next
  // check requires that the current folder stayed where it was.
  ExpectFailure([&] { SetCurrentDir(Dir.File("none")); }, Dir.File("none"), "");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir.Path()));
}

} // namespace
} // namespace quorvel
