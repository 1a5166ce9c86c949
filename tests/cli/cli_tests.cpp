// The quorvel program run as a script runs it: a real process, its exit status, its output and
// the files it leaves. The program's path is the first argument.

#include "image/bitmap.h"
#include "image/bitmap_file.h"
#include "support/picture_writers.h"
#include "support/run_quorvel.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::TTempDir;
using test::WriteBytes;

using test::FilesIn;
using test::Program;
using test::Quote;
using test::RunQuorvel;
using test::TRun;

// A picture of one character row, every line alike, drawn cell by cell as Atari pixels (each
// two screen pixels wide).
TBitmap CellPicture(const std::vector<std::vector<TColor>>& Cells) {
  TBitmap Picture(int(Cells.size()) * 8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (std::size_t C = 0; C < Cells.size(); ++C)
      for (int P = 0; P < 4; ++P) {
        Picture.SetPixel(int(8 * C) + 2 * P, Y, Cells[C][std::size_t(P)]);
        Picture.SetPixel(int(8 * C) + 2 * P + 1, Y, Cells[C][std::size_t(P)]);
      }
  return Picture;
}

// Picture at the top left of a black screen of 384 x 240, the size that converts without a
// warning.
TBitmap OnScreen(const TBitmap& Picture) {
  TBitmap Screen(384, 240);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X)
      Screen.SetPixel(X, Y, Picture.Pixel(X, Y));
  return Screen;
}

constexpr TColor A = 0x000000, B = 0x7984D9, C = 0x50C36D, D = 0xFFFFFF, E = 0x414CA1, F = 0x808080;

// Six colours in one row: E (slot 4) stands alone in cell 1 and makes it inverse where the
// row is examined, and F (slot 5) fits no register.
TBitmap SixColors() {
  return CellPicture({{A, B, C, D}, {A, E, A, A}, {A, F, A, A}, {A, A, A, A}});
}

TBitmap ThirtyTwoColors() {
  std::vector<std::vector<TColor>> Cells;
  for (TColor I = 0; I < 8; ++I)
    Cells.push_back({0x101010 * I, 0x101010 * I + 1, 0x101010 * I + 2, 0x101010 * I + 3});
  return CellPicture(Cells);
}

// Five colours in a cell of two lines: a warning, not a failure.
TBitmap FiveInACell() {
  TBitmap Picture = CellPicture({{A, B, C, D}});
  Picture.SetPixel(0, 5, E);
  Picture.SetPixel(1, 5, E);
  Picture.SetPixel(0, 6, E);
  Picture.SetPixel(1, 6, E);
  return Picture;
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

struct TUsageCase {
  const char* Name;
  std::vector<std::string> Arguments;
  const char* Says;
};

class CliUsage : public ::testing::TestWithParam<TUsageCase> {};

// A usage error converts nothing, even a good picture named in the same call.
TEST_P(CliUsage, ExitsTwoWithAMessage) {
  const TUsageCase& Case = GetParam();
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  const TRun R = RunQuorvel(Dir.Path(), Case.Arguments);
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(Contains(R.Err, Case.Says)) << R.Err;
  EXPECT_TRUE(Contains(R.Err, "Usage:")) << R.Err;
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"pic.bmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        TUsageCase{"NoCommand", {}, "no command"},
        TUsageCase{"UnknownCommand", {"convrt", "pic.bmp"}, "convrt"},
        TUsageCase{"NoPicture", {"convert"}, "no picture"},
        TUsageCase{"NoPictureAfterOptions", {"convert", "--rows", "--save-unused"}, "no picture"},
        TUsageCase{"BadInvers", {"convert", "--invers", "gt5", "pic.bmp"}, "gt5"},
        TUsageCase{"InversByNumber", {"convert", "--invers=1", "pic.bmp"}, "--invers"},
        TUsageCase{"BadColors", {"convert", "--colors", "0..9", "pic.bmp"}, "0..9"},
        TUsageCase{"ColorsWithoutValue", {"convert", "pic.bmp", "--colors"}, "colors"},
        TUsageCase{"UnknownOption", {"convert", "--bogus", "pic.bmp"}, "bogus"},
        TUsageCase{"RowsAndLines", {"convert", "--rows", "--lines", "pic.bmp"}, "--lines"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Each message of the command line as it is printed, whole: the status, the error stream and,
// where it matters, the status lines. "{d}" stands for the test's folder.
struct TMessageCase {
  const char* Name;
  void (*Prepare)(const TTempDir& Dir);
  std::vector<std::string> Arguments;
  int Status;
  std::string Err;
  const char* Out = nullptr; // not checked when null
};

// Two character rows of 16 colours each: 32 colours in all, 16 and 17 (the black the working
// view adds) in each row.
TBitmap SixteenColorsInEachOfTwoRows() {
  std::vector<std::vector<TColor>> Cells;
  for (TColor I = 0; I < 4; ++I)
    Cells.push_back({0x101010 * I, 0x101010 * I + 1, 0x101010 * I + 2, 0x101010 * I + 3});
  TBitmap Top = CellPicture(Cells);
  for (auto& Cell : Cells)
    for (TColor& Color : Cell)
      Color += 0x400000;
  TBitmap Bottom = CellPicture(Cells);
  TBitmap Picture(Top.Width(), 16);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < Top.Width(); ++X) {
      Picture.SetPixel(X, Y, Top.Pixel(X, Y));
      Picture.SetPixel(X, Y + 8, Bottom.Pixel(X, Y));
    }
  return Picture;
}

std::string InDir(std::string Text, const TTempDir& Dir) {
  for (std::size_t At = Text.find("{d}"); At != std::string::npos; At = Text.find("{d}", At))
    Text.replace(At, 3, Dir.Path().string());
  return Text;
}

class CliMessages : public ::testing::TestWithParam<TMessageCase> {};

TEST_P(CliMessages, SayWhatIsWrongAndWhatToDo) {
  const TMessageCase& Case = GetParam();
  TTempDir Dir;
  Case.Prepare(Dir);
  const TRun R = RunQuorvel(Dir.Path(), Case.Arguments);
  EXPECT_EQ(R.Status, Case.Status) << R.Err;
  EXPECT_EQ(R.Err, InDir(Case.Err, Dir));
  if (Case.Out) {
    EXPECT_EQ(R.Out, InDir(Case.Out, Dir));
  }
}

const char* const ConvertUsage =
    "Usage: quorvel convert [options] PICTURE...\nSee quorvel --help.\n";
const char* const TooManyHint =
    " colours; the Atari shows 31 in one picture. \"quorvel fit\" makes "
    "any picture fit; \"convert --rows\" takes 31 per row strip; \"convert --lines\" gives "
    "every line colours of its own, the way for raster bars and vertical gradients.\n";

void SaveSix(const TTempDir& D) {
  SaveBitmapFile(SixColors(), D.File("pic.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliMessages,
    ::testing::Values(
        TMessageCase{"Folder",
                     [](const TTempDir& D) { fs::create_directory(D.File("pic.bmp")); },
                     {"convert", "pic.bmp"},
                     1,
                     "pic.bmp: is a folder, not a picture file\n"},
        TMessageCase{
            "Pipe",
            [](const TTempDir& D) { ASSERT_EQ(mkfifo(D.File("pic.bmp").c_str(), 0600), 0); },
            {"convert", "pic.bmp"},
            1,
            "pic.bmp: is not a regular file (a pipe or a device), not a picture "
            "file\n"},
        TMessageCase{"FolderToFit",
                     [](const TTempDir& D) { fs::create_directory(D.File("pic.png")); },
                     {"fit", "pic.png"},
                     1,
                     "pic.png: is a folder, not a picture file\n"},
        // A JPEG file is read: one cut short is refused as damaged.
        TMessageCase{"Jpeg",
                     [](const TTempDir& D) {
                       WriteBytes(D.File("pic.jpg"),
                                  {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1});
                     },
                     {"convert", "pic.jpg"},
                     1,
                     "pic.jpg: JPEG file damaged: \"pic.jpg\": the file ends before the picture "
                     "does\n"},
        // Every line names the picture as given, and so does a message that names its file.
        TMessageCase{"WebpInAFolder",
                     [](const TTempDir& D) {
                       fs::create_directory(D.File("sub"));
                       WriteBytes(D.File("sub/pic.webp"), {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W',
                                                           'E', 'B', 'P', 'V', 'P', '8', ' '});
                     },
                     {"convert", "sub/pic.webp"},
                     1,
                     "sub/pic.webp: WebP file not read: \"sub/pic.webp\": the pictures read are "
                     "Windows bitmaps (BMP), PNG, GIF and JPEG files; save it as one of them\n"},
        TMessageCase{"PreviewOfAPicture",
                     SaveSix,
                     {"preview", "pic.bmp"},
                     2,
                     "quorvel: preview takes NAME.mic, the bitmap that convert writes beside a "
                     "picture (with NAME.inv and NAME.col), not \"pic.bmp\"\nUsage: quorvel "
                     "preview [-o FILE] [--viewer] [--palette program|pal|ntsc] [--television] "
                     "NAME.mic\nSee "
                     "quorvel --help.\n"},
        TMessageCase{"ExportOfAPicture",
                     SaveSix,
                     {"export", "pic.bmp"},
                     2,
                     "quorvel: export takes NAME.mic, the bitmap that convert writes beside a "
                     "picture (with NAME.inv and NAME.col), not \"pic.bmp\"\nUsage: quorvel "
                     "export NAME.mic\nSee quorvel --help.\n"},
        TMessageCase{"PaletteWithoutPreview",
                     SaveSix,
                     {"convert", "--palette", "pal", "pic.bmp"},
                     2,
                     std::string("quorvel: --palette chooses how the preview looks: it needs "
                                 "--preview\n") +
                         ConvertUsage},
        TMessageCase{"ViewerWithoutPreview",
                     SaveSix,
                     {"convert", "--viewer", "pic.bmp"},
                     2,
                     std::string("quorvel: --viewer chooses how the preview looks: it needs "
                                 "--preview\n") +
                         ConvertUsage},
        TMessageCase{"MistypedOption",
                     SaveSix,
                     {"convert", "--rwos", "pic.bmp"},
                     2,
                     std::string("quorvel: Unknown option 'rwos'.\n") + ConvertUsage},
        TMessageCase{"MistypedFitOption",
                     SaveSix,
                     {"fit", "--dihter", "none", "pic.bmp"},
                     2,
                     "quorvel: Unknown option 'dihter'.\nUsage: quorvel fit [--dither "
                     "none|ordered|diffusion] [--palette pal|ntsc|program] [--xex] [--lines] "
                     "[--players] [--watch] "
                     "PICTURE...\n"
                     "See quorvel fit --help.\n"},
        TMessageCase{
            "OneColor",
            [](const TTempDir& D) { SaveBitmapFile(OnScreen(TBitmap(8, 8)), D.File("pic.bmp")); },
            {"convert", "pic.bmp"},
            0,
            "",
            "pic.bmp: converted, 1 colour\n"},
        TMessageCase{"TooManyColors",
                     [](const TTempDir& D) {
                       SaveBitmapFile(OnScreen(ThirtyTwoColors()), D.File("pic.bmp"));
                     },
                     {"convert", "pic.bmp"},
                     1,
                     std::string("pic.bmp: Number of unique colors > 31\npic.bmp: 32") +
                         TooManyHint,
                     ""},
        // Row by row, each row that holds too many is named, and nothing is written.
        TMessageCase{"TooManyColorsInARow",
                     [](const TTempDir& D) {
                       SaveBitmapFile(OnScreen(ThirtyTwoColors()), D.File("pic.bmp"));
                     },
                     {"convert", "--rows", "pic.bmp"},
                     1,
                     std::string("pic.bmp: Number of unique colors > 31\npic.bmp: 32") +
                         TooManyHint +
                         "pic.bmp: row 00: Number of unique colors > 31\n"
                         "pic.bmp: Rows not converted: 00. No files were written.\n",
                     ""},
        // A row's cell warning names the row too; the whole picture's has none to name.
        TMessageCase{
            "CellWarningInARow",
            [](const TTempDir& D) { SaveBitmapFile(OnScreen(FiveInACell()), D.File("pic.bmp")); },
            {"convert", "--rows", "pic.bmp"},
            0,
            "pic.bmp: Number of unique colors in cell > 4\n"
            "pic.bmp: row 00: Number of unique colors in cell > 4\n"},
        // Too many in all, few enough in each row: converted row by row.
        TMessageCase{"TooManyColorsInAllFewInEachRow",
                     [](const TTempDir& D) {
                       SaveBitmapFile(OnScreen(SixteenColorsInEachOfTwoRows()), D.File("pic.bmp"));
                     },
                     {"convert", "--rows", "pic.bmp"},
                     0,
                     std::string("pic.bmp: Number of unique colors > 31\npic.bmp: 32") +
                         TooManyHint,
                     "pic.bmp: converted, 32 colours\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CliHelp, ExplainsEveryOptionAndSucceeds) {
  TTempDir Dir;
  for (const std::vector<std::string>& Arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"convert", "--help"}}) {
    const TRun R = RunQuorvel(Dir.Path(), Arguments);
    EXPECT_EQ(R.Status, 0) << Arguments.back();
    for (const char* Word : {"convert", "--invers", "--colors", "--rows", "--lines", "--players",
                             "--save-unused", "--watch"})
      EXPECT_TRUE(Contains(R.Out, Word)) << Word << " in " << R.Out;
    // The limits a picture must keep.
    EXPECT_TRUE(Contains(R.Out, "at most 31 colours in the whole picture, 4 in a cell of 4 x 8\n"
                                "Atari pixels, 5 in a character row of 8 lines, the fifth only "
                                "in inverse cells"))
        << R.Out;
    EXPECT_EQ(R.Err, "");
  }
}

// A picture named relative to another folder is found and its files land beside it, not in
// the folder the program was started in.
TEST(CliConvert, WritesTheFilesBesideThePicture) {
  TTempDir Root;
  fs::create_directory(Root.Path() / "pics");
  fs::create_directory(Root.Path() / "work");
  SaveBitmapFile(SixColors(), (Root.Path() / "pics" / "pic.bmp").string());

  const TRun R = RunQuorvel(Root.Path() / "work", {"convert", "../pics/pic.bmp"});

  EXPECT_EQ(R.Status, 0) << R.Err;
  // The one row is taken as it is, with a warning.
  // The one row is taken as it is, with a warning that names the picture as it was given and
  // says what the fit would do with it.
  EXPECT_EQ(R.Err, "../pics/pic.bmp: The picture is 32 x 8, not 384 x 240: the conversion puts "
                   "it at the top left, the rest of the screen black. \"quorvel fit\" keeps its "
                   "size and centres it on black.\n");
  EXPECT_EQ(FilesIn(Root.Path() / "pics"),
            (std::set<std::string>{"pic.bmp", "pic.txt", "pic.mic", "pic.inv", "pic.col"}));
  EXPECT_TRUE(FilesIn(Root.Path() / "work").empty());
  const std::string Pics = (Root.Path() / "pics").string() + "/";
  EXPECT_EQ(ReadBytes(Pics + "pic.mic").size(), 384u + 4);
  EXPECT_EQ(ReadBytes(Pics + "pic.inv").size(), 1440u);
  EXPECT_EQ(ReadBytes(Pics + "pic.col").size(), 1280u);
  // The file dialog hands over full paths; so does the command line.
  const std::string Report = ReadText(Pics + "pic.txt");
  EXPECT_EQ(Report.substr(0, Report.find("\r\n")), "File name:\t\t\t" + Pics + "pic.bmp");
}

// Converting the first picture moves the current folder to it; the second name is still taken
// from the folder the program was started in.
TEST(CliConvert, ConvertsPicturesOfTwoFoldersInOneCall) {
  TTempDir Root;
  for (const char* Folder : {"one", "two"}) {
    fs::create_directory(Root.Path() / Folder);
    SaveBitmapFile(SixColors(), (Root.Path() / Folder / "pic.bmp").string());
  }

  const TRun R = RunQuorvel(Root.Path(), {"convert", "one/pic.bmp", "two/pic.bmp"});

  EXPECT_EQ(R.Status, 0) << R.Err;
  for (const char* Folder : {"one", "two"})
    EXPECT_EQ(FilesIn(Root.Path() / Folder),
              (std::set<std::string>{"pic.bmp", "pic.txt", "pic.mic", "pic.inv", "pic.col"}))
        << Folder;
}

struct TOutcomeCase {
  const char* Name;
  // Prepares pic.bmp in the folder, or leaves it out.
  void (*Prepare)(const TTempDir& Dir);
  int Status;
  const char* Says; // on stderr, after the picture's name
  bool Written;     // whether the report and data files are there afterwards
};

class CliOutcome : public ::testing::TestWithParam<TOutcomeCase> {};

// The exit status says whether every picture was converted; the messages name the picture.
TEST_P(CliOutcome, ExitStatusAndMessage) {
  const TOutcomeCase& Case = GetParam();
  TTempDir Dir;
  Case.Prepare(Dir);
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "pic.bmp"});
  EXPECT_EQ(R.Status, Case.Status) << R.Err;
  if (*Case.Says)
    EXPECT_TRUE(Contains(R.Err, "pic.bmp: " + std::string(Case.Says))) << R.Err;
  else
    EXPECT_EQ(R.Err, "");
  EXPECT_EQ(fs::exists(Dir.File("pic.txt")), Case.Written);
  EXPECT_EQ(fs::exists(Dir.File("pic.mic")), Case.Written);
  EXPECT_EQ(fs::exists(Dir.File("pic.col")), Case.Written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOutcome,
    ::testing::Values(
        TOutcomeCase{
            "Converted",
            [](const TTempDir& D) { SaveBitmapFile(OnScreen(SixColors()), D.File("pic.bmp")); }, 0,
            "", true},
        TOutcomeCase{"CellWarningOnly",
                     [](const TTempDir& D) { SaveBitmapFile(FiveInACell(), D.File("pic.bmp")); }, 0,
                     "Number of unique colors in cell > 4", true},
        TOutcomeCase{
            "ThirtyTwoColors",
            [](const TTempDir& D) { SaveBitmapFile(ThirtyTwoColors(), D.File("pic.bmp")); }, 1,
            "Number of unique colors > 31", false},
        TOutcomeCase{"Missing", [](const TTempDir&) {}, 1, "File not exists.", false},
        TOutcomeCase{"NotABitmap",
                     [](const TTempDir& D) {
                       WriteBytes(D.File("pic.bmp"), {'B', 'M', 0x40, 0, 0, 0, 0, 0, 0, 0, 54});
                     },
                     1, "Bitmap image is not valid", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A folder that has the report's name stops the conversion at once, whoever may write where:
// the message names the file that could not be written.
TEST(CliConvert, UnwritableFileIsNamed) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  fs::create_directory(Dir.File("pic.txt"));
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "pic.bmp"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_TRUE(Contains(R.Err, "\npic.bmp: Is a folder, not a file: \"pic.txt\"\n")) << R.Err;
  EXPECT_FALSE(fs::exists(Dir.File("pic.mic")));
}

TEST(CliConvert, ReadOnlyFolderFails) {
  if (geteuid() == 0)
    GTEST_SKIP() << "the superuser writes into read-only folders";
  TTempDir Dir;
  fs::create_directory(Dir.File("pics"));
  const std::string Pics = Dir.File("pics") + "/";
  SaveBitmapFile(SixColors(), Pics + "pic.bmp");
  fs::permissions(Dir.File("pics"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "pics/pic.bmp"});
  fs::permissions(Dir.File("pics"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(R.Status, 1);
  EXPECT_TRUE(Contains(R.Err, Pics + "pic.txt")) << R.Err;
}

// A write that fails part-way leaves no broken file and no file of the new conversion at all:
// the report and the three data files are written together or not. The message names the file
// and the reason.
struct TWriteFailureCase {
  const char* Name;
  const char* Blocked;           // a folder stands where this file goes, or "" for none
  const char* Shell;             // put before the program in the child shell
  const char* Says;              // after the picture's name on stderr
  std::vector<std::string> Left; // the files beside the picture afterwards
};

class CliWriteFailure : public ::testing::TestWithParam<TWriteFailureCase> {};

TEST_P(CliWriteFailure, LeavesOnlyCompleteFiles) {
  const TWriteFailureCase& Case = GetParam();
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  std::set<std::string> Expected{"pic.bmp"};
  if (*Case.Blocked) {
    fs::create_directory(Dir.File(Case.Blocked));
    Expected.insert(Case.Blocked);
  }
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "pic.bmp"}, Case.Shell);
  EXPECT_EQ(R.Status, 1) << R.Err;
  EXPECT_TRUE(Contains(R.Err, "pic.bmp: " + std::string(Case.Says))) << R.Err;
  EXPECT_EQ(R.Out, "");
  Expected.insert(Case.Left.begin(), Case.Left.end());
  EXPECT_EQ(FilesIn(Dir.Path()), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliWriteFailure,
    ::testing::Values(
        TWriteFailureCase{"FolderAtReport", "pic.txt", "", "Is a folder, not a file", {}},
        TWriteFailureCase{"FolderAtInverseMap", "pic.inv", "", "Is a folder, not a file", {}},
        TWriteFailureCase{"FolderAtBitmap", "pic.mic", "", "Is a folder, not a file", {}},
        TWriteFailureCase{"FolderAtRegisters", "pic.col", "", "Is a folder, not a file", {}},
        // 1024 bytes: the inverse map of 1440 bytes does not fit.
        TWriteFailureCase{"FileSizeLimit", "", "ulimit -f 2;", "File too large", {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Status lines that cannot be written are a failure like any other.
TEST(CliConvert, FullStandardOutputFails) {
  TTempDir Dir;
  SaveBitmapFile(OnScreen(SixColors()), Dir.File("pic.bmp"));
  const std::string Command = "cd '" + Dir.Path().string() + "' && '" + test::Program +
                              "' convert pic.bmp >/dev/full 2>'" + Dir.File("err") + "'";
  const int Status = std::system(Command.c_str());
  EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 1);
  EXPECT_EQ(ReadText(Dir.File("err")), "quorvel: standard output: Disk full\n");
}

// A good picture and a bad one in one call: the good one is converted, the status is 1.
TEST(CliConvert, OneFailedPictureFailsTheCall) {
  TTempDir Dir;
  SaveBitmapFile(OnScreen(SixColors()), Dir.File("good.bmp"));
  SaveBitmapFile(ThirtyTwoColors(), Dir.File("bad.bmp"));
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "bad.bmp", "good.bmp"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_TRUE(Contains(R.Err, "bad.bmp: Number of unique colors > 31")) << R.Err;
  EXPECT_FALSE(Contains(R.Err, "good.bmp")) << R.Err;
  EXPECT_TRUE(fs::exists(Dir.File("good.col")));
  EXPECT_FALSE(fs::exists(Dir.File("bad.txt")));
}

// Below the figure of the preview, where the pixels not in their own colour are; the viewer
// loses the same ones, which are not listed twice.
TEST(CliConvert, PreviewSaysWhereTheLostPixelsAre) {
  TTempDir Dir;
  SaveBitmapFile(OnScreen(SixColors()), Dir.File("pic.bmp"));
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "--preview", "pic.bmp"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // Each line reads on its own, naming the picture as given: none starts with bare spaces.
  EXPECT_EQ(R.Out, "pic.bmp: preview pic_atari.png, 44536 of 44544 Atari pixels in their own "
                   "colour (99.9%); 8 pixels lost\n"
                   "pic.bmp: lines 0-7: 1 lost pixel each at x 18-19\n"
                   "pic.bmp: on the Atari, 44536 of 44544 Atari pixels in their own colour "
                   "(99.9%); 8 pixels lost\n"
                   "pic.bmp: converted, 6 colours\n");
}

TEST(CliConvert, RowsMergesWholeScreenFiles) {
  TTempDir Dir;
  TTempDir Temp;
  fs::create_directory(Dir.File("pics"));
  SaveBitmapFile(SixColors(), Dir.File("pics") + "/pic.bmp");
  const TRun Plain = RunQuorvel(Dir.Path(), {"convert", "pics/pic.bmp"});

  const TRun R = RunQuorvel(Dir.Path(), {"convert", "--rows", "pics/pic.bmp"},
                            "TMPDIR=" + Quote(Temp.Path().string()));

  EXPECT_EQ(R.Status, 0) << R.Err;
  // The summary describes the picture, not the last row converted alone.
  EXPECT_EQ(R.Out, Plain.Out);
  const std::string Pics = Dir.File("pics") + "/";
  EXPECT_EQ(ReadBytes(Pics + "pic.mic").size(), 11520u);
  EXPECT_EQ(ReadBytes(Pics + "pic.inv").size(), 1440u);
  EXPECT_EQ(ReadBytes(Pics + "pic.col").size(), 1280u);
  EXPECT_EQ(FilesIn(Dir.File("pics")),
            (std::set<std::string>{"pic.bmp", "pic.txt", "pic.mic", "pic.inv", "pic.col"}));
  EXPECT_TRUE(FilesIn(Temp.Path()).empty());
}

// Six colours in a row: players carry the two the playfield cannot show, the report names
// them, and a line says that every pixel shows. A picture the playfield shows alone leaves
// the same files and says the same with --players as without.
TEST(CliConvert, PlayersCarryTheColoursARowCannotShow) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("six.bmp"));
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "--players", "--rows", "six.bmp"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_TRUE(Contains(R.Out, "six.bmp: players and missiles on 1 row, 46080 of 46080 Atari "
                              "pixels in their own colour (100.0%)\n"))
      << R.Out;
  EXPECT_TRUE(Contains(test::ReadText(Dir.File("six.txt")), "\r\n00> P")) << R.Out;

  SaveBitmapFile(CellPicture({{A, B, C, D}, {A, B, A, A}}), Dir.File("four.bmp"));
  std::vector<std::vector<unsigned char>> Files[2];
  std::string Out[2];
  for (int Players = 0; Players < 2; ++Players) {
    std::vector<std::string> Arguments{"convert", "--rows", "four.bmp"};
    if (Players == 1)
      Arguments.insert(Arguments.begin() + 1, "--players");
    const TRun Four = RunQuorvel(Dir.Path(), Arguments);
    EXPECT_EQ(Four.Status, 0) << Four.Err;
    Out[Players] = Four.Out;
    for (const char* Extension : {".mic", ".inv", ".col", ".txt"})
      Files[Players].push_back(ReadBytes(Dir.File(std::string("four") + Extension)));
  }
  EXPECT_EQ(Out[1], Out[0]);
  EXPECT_EQ(Files[1], Files[0]);
}

// A sky of a new shade on every two lines, 120 colours, with a sun: the analysis refuses it
// for its colours and says so, the line conversion goes on and shows every pixel on every line.
TEST(CliConvert, LinesConvertsAPictureOfManyColoursLineByLine) {
  TTempDir Dir;
  TBitmap Sky(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Sky.SetPixel(X, Y, X >= 300 && Y >= 40 && Y < 80 ? 0x40E0FF : TColor((Y / 2) << 16 | 0x2010));
  SaveBitmapFile(Sky, Dir.File("sky.bmp"));

  const TRun R = RunQuorvel(Dir.Path(), {"convert", "--lines", "--preview", "--xex", "sky.bmp"});

  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err,
            "sky.bmp: Number of unique colors > 31\nsky.bmp: 121" + std::string(TooManyHint));
  EXPECT_TRUE(Contains(R.Out, "on the Atari, 46080 of 46080 Atari pixels")) << R.Out;
  EXPECT_TRUE(Contains(R.Out, "240 of 240 lines in all their colours")) << R.Out;
  EXPECT_EQ(ReadBytes(Dir.File("sky.mic")).size(), 11520u);
  const std::string Report = test::ReadText(Dir.File("sky.txt"));
  EXPECT_TRUE(Contains(Report, "\r\n239> ")) << Report.substr(0, 200);
  EXPECT_TRUE(Contains(Report, "Lines in all their colors: 240 of 240\r\n"));
}

// The pixels that did not fit: the one colour beyond five, F, in both screen pixels of Atari
// pixel 1 of cell 2, black everywhere else.
TEST(CliConvert, SaveUnusedWritesBesideThePicture) {
  TTempDir Root;
  fs::create_directory(Root.Path() / "pics");
  fs::create_directory(Root.Path() / "work");
  const std::string Pics = (Root.Path() / "pics").string() + "/";
  SaveBitmapFile(SixColors(), Pics + "pic.bmp");

  const TRun R = RunQuorvel(Root.Path() / "work", {"convert", "--save-unused", "../pics/pic.bmp"});

  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_TRUE(FilesIn(Root.Path() / "work").empty());
  ASSERT_TRUE(fs::exists(Pics + "pic.bmp_unused.bmp"));
  const TBitmap Unused = LoadBitmapFile(Pics + "pic.bmp_unused.bmp");
  TBitmap Expected(384, 240);
  for (int Y = 0; Y < 8; ++Y) {
    Expected.SetPixel(18, Y, F);
    Expected.SetPixel(19, Y, F);
  }
  EXPECT_TRUE(Unused == Expected);
}

struct TOptionCase {
  std::vector<std::string> Options;
  const char* File;
  bool Differs; // from the file the same picture gives without options
};

// The options reach the radio groups they stand for: with "0..15" the colour beyond five is
// drawn with a register's pattern; with "=5" a row of six colours is not examined.
TEST(CliConvert, OptionsChooseLikeTheRadioGroups) {
  TTempDir Plain;
  SaveBitmapFile(SixColors(), Plain.File("pic.bmp"));
  ASSERT_EQ(RunQuorvel(Plain.Path(), {"convert", "pic.bmp"}).Status, 0);

  const std::vector<TOptionCase> Cases{{{"--colors", "0..4"}, "pic.mic", false},
                                       {{"--colors", "0..15"}, "pic.mic", true},
                                       {{"--invers", "gt4"}, "pic.inv", false},
                                       {{"--invers", "eq5"}, "pic.inv", true},
                                       {{"--invers=eq5", "--colors=0..15"}, "pic.inv", true}};
  for (const TOptionCase& Case : Cases) {
    SCOPED_TRACE(Case.Options.front());
    TTempDir Dir;
    SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
    std::vector<std::string> Arguments{"convert"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    Arguments.push_back("pic.bmp");
    const TRun R = RunQuorvel(Dir.Path(), Arguments);
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(ReadBytes(Dir.File(Case.File)) != ReadBytes(Plain.File(Case.File)), Case.Differs);
  }
}

// Pictures of other kinds convert like the same pixels in a bitmap; the files are named after
// the picture's name without its extension.
TEST(CliConvert, PngAndGifConvertLikeTheBitmap) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  fs::create_directory(Dir.File("png"));
  fs::create_directory(Dir.File("gif"));
  test::WritePngFile(Dir.File("png/pic.png"), SixColors(), {test::TPngColor::Palette, 4});
  test::WriteGifFile(Dir.File("gif/pic.gif"), SixColors(), {});

  const TRun R = RunQuorvel(Dir.Path(), {"convert", "pic.bmp", "png/pic.png", "gif/pic.gif"});

  ASSERT_EQ(R.Status, 0) << R.Err;
  for (const char* Folder : {"png", "gif"}) {
    SCOPED_TRACE(Folder);
    EXPECT_EQ(FilesIn(Dir.File(Folder)).size(), 5u);
    for (const char* Name : {"pic.mic", "pic.inv", "pic.col"})
      EXPECT_EQ(ReadBytes(Dir.File(std::string(Folder) + "/" + Name)), ReadBytes(Dir.File(Name)))
          << Name;
  }
}

// quorvel started in the background, its output caught in files that the test reads while it
// runs.
class TBackgroundRun {
public:
  TBackgroundRun(const fs::path& Dir, const std::vector<std::string>& Arguments) {
    std::vector<std::string> Words = {Program};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    const std::string Out = Capture.File("out"), Err = Capture.File("err");
    WriteBytes(Out, {});
    WriteBytes(Err, {});
    FPid = fork();
    if (FPid == 0) {
      std::vector<char*> Argv;
      for (std::string& Word : Words)
        Argv.push_back(Word.data());
      Argv.push_back(nullptr);
      const int OutFd = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int ErrFd = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir(Dir.c_str()) != 0 || OutFd < 0 || ErrFd < 0 || dup2(OutFd, 1) < 0 ||
          dup2(ErrFd, 2) < 0)
        _exit(127);
      execv(Argv[0], Argv.data());
      _exit(127);
    }
  }
  ~TBackgroundRun() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  std::string Out() const { return ReadText(Capture.File("out")); }
  std::string Err() const { return ReadText(Capture.File("err")); }

  // Sends Signal and answers the exit status, or -1 when the program did not exit by itself.
  int Stop(int Signal) {
    kill(FPid, Signal);
    int Status = 0;
    waitpid(FPid, &Status, 0);
    FPid = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // The same, but a program still running after Limit is killed and -2 answered.
  int StopWithin(int Signal, std::chrono::seconds Limit) {
    kill(FPid, Signal);
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    int Status = 0;
    while (waitpid(FPid, &Status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > Deadline) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FPid = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

private:
  TTempDir Capture;
  pid_t FPid = -1;
};

int CountOf(const std::string& Text, const std::string& Part) {
  int Count = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    ++Count;
  return Count;
}

// Waits until Condition holds; the limit only keeps a broken program from hanging the test.
bool Eventually(const std::function<bool()>& Condition) {
  const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Limit)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(CliWatch, ConvertsAgainAfterASaveAndEndsWellOnAnInterrupt) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  TBackgroundRun Run(Dir.Path(), {"convert", "--watch", "pic.bmp"});
  const std::string Line = "pic.bmp: converted, ";
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 1; })) << Run.Err();
  EXPECT_EQ(CountOf(Run.Out(), Line + "6 colours"), 1) << Run.Out();
  const auto FirstReport = ReadText(Dir.File("pic.txt"));

  // Saved the way many programs save: written beside it, then renamed over it.
  SaveBitmapFile(FiveInACell(), Dir.File("pic.tmp"));
  fs::rename(Dir.File("pic.tmp"), Dir.File("pic.bmp"));
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 2; })) << Run.Err();
  EXPECT_EQ(CountOf(Run.Out(), Line + "5 colours"), 1) << Run.Out();
  EXPECT_NE(ReadText(Dir.File("pic.txt")), FirstReport);

  EXPECT_EQ(Run.Stop(SIGINT), 0);
  EXPECT_EQ(CountOf(Run.Out(), Line), 2) << Run.Out();
  EXPECT_TRUE(Contains(Run.Err(), "pic.bmp: Number of unique colors in cell > 4")) << Run.Err();
  EXPECT_FALSE(Contains(Run.Err(), "not valid")) << Run.Err();
}

// `fit --watch` fits the picture again after a save, with the same choices: line by line here,
// as the line that names the fit it kept says.
TEST(CliWatch, FitsAgainAfterASaveWithTheSameChoices) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  TBackgroundRun Run(Dir.Path(), {"fit", "--lines", "--watch", "pic.bmp"});
  const std::string Line = " lines in all their colours";
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 1; })) << Run.Err();

  SaveBitmapFile(FiveInACell(), Dir.File("pic.tmp"));
  fs::rename(Dir.File("pic.tmp"), Dir.File("pic.bmp"));
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 2; })) << Run.Err();
  EXPECT_EQ(CountOf(Run.Out(), "pic.bmp: fitted line by line, ") +
                CountOf(Run.Out(), "pic.bmp: fitted row by row (line by line came no closer), "),
            2)
      << Run.Out();
  EXPECT_TRUE(fs::exists(Dir.File("pic_fit.png")));
  EXPECT_EQ(Run.Stop(SIGINT), 0);
  EXPECT_FALSE(Contains(Run.Err(), "Number of unique colors")) << Run.Err();
}

// A pipe put in place of the watched picture is waited for like a missing file: the watch
// neither opens it nor hangs, converts the picture put back, and a termination request ends it.
TEST(CliWatch, APipeInPlaceOfThePictureNeitherHangsNorStopsTheWatch) {
  TTempDir Dir;
  SaveBitmapFile(SixColors(), Dir.File("pic.bmp"));
  TBackgroundRun Run(Dir.Path(), {"convert", "--watch", "pic.bmp"});
  const std::string Line = "pic.bmp: converted, ";
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 1; })) << Run.Err();

  fs::remove(Dir.File("pic.bmp"));
  ASSERT_EQ(mkfifo(Dir.File("pic.bmp").c_str(), 0600), 0);
  // Long enough for the change to settle and for the watch to give up on an unreadable file.
  std::this_thread::sleep_for(std::chrono::milliseconds(3600));
  SaveBitmapFile(FiveInACell(), Dir.File("pic.tmp"));
  fs::rename(Dir.File("pic.tmp"), Dir.File("pic.bmp"));
  ASSERT_TRUE(Eventually([&] { return CountOf(Run.Out(), Line) == 2; })) << Run.Err();
  EXPECT_EQ(CountOf(Run.Out(), Line + "5 colours"), 1) << Run.Out();

  fs::remove(Dir.File("pic.bmp"));
  ASSERT_EQ(mkfifo(Dir.File("pic.bmp").c_str(), 0600), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(Run.StopWithin(SIGTERM, std::chrono::seconds(10)), 0);
  EXPECT_EQ(CountOf(Run.Out(), Line), 2) << Run.Out();
}

// Each hostile file of the regression corpus that must be refused, through the command line:
// the status, the file's kind and the reason it gives.
TEST(CliConvert, HostileFilesAreRefusedWithWhatIsWrong) {
  const struct {
    const char* File;
    const char* Refusal;
    const char* Reason;
  } Cases[] = {
      {"png-text-chunk-claims-2147483647-bytes.png", "PNG file damaged",
       "the file ends before the picture does"},
      {"png-signature-damaged.png", "PNG file damaged",
       "it starts like a PNG file but its signature is damaged"},
      {"gif-screen-16000x8000-without-colour-table.gif", "GIF file damaged",
       "its picture has no colour table"},
      {"gif-code-size-12.gif", "GIF file damaged",
       "its picture has an LZW code size of 12 bits; a GIF picture has at most 8"},
      {"gif-undefined-code.gif", "GIF file damaged",
       "its picture's compressed data holds the undefined LZW code 7 after 0 of its 1 pixels"},
      {"huge-1-bit-16000x8001.bmp", "Bitmap image is not valid",
       "picture of 16000 x 8001 pixels is too large: at most 128000000 pixels in all, this has "
       "128016000"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TTempDir Dir;
    fs::copy_file(fs::path(QUORVEL_REGRESSIONS) / Case.File, Dir.File(Case.File));
    const TRun R = RunQuorvel(Dir.Path(), {"convert", Case.File});
    EXPECT_EQ(R.Status, 1);
    // The file named as the command line named it, in the line and in the refusal.
    EXPECT_EQ(R.Err, std::string(Case.File) + ": " + Case.Refusal + ": \"" + Case.File +
                         "\": " + Case.Reason + "\n");
    EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{Case.File});
  }
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::test::RunCommandLineTests(argc, argv);
}
