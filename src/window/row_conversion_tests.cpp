#include "rows/row_conversion.h"

#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "support/test_files.h"
#include "window/form1.h"
#include "window/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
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

constexpr int Strips = 30;

// Thirty colours of no particular kind: the conversion maps any colour to its nearest Atari one.
TColor PaletteColor(int I) {
  return TColor((37 * I + 11) % 256) | TColor((91 * I + 160) % 256) << 8 |
         TColor((53 * I + 70) % 256) << 16;
}

// Every row draws on its own run of 3 to 7 of thirty colours, in amounts that differ from cell
// to cell, so a row ranked alone orders and slots its colours otherwise than the whole picture
// does, some rows need inverse cells and some have colours beyond five. No cell holds more than
// four colours, so the only message boxes are the ones a test provokes. Both screen pixels of a
// pair are alike.
TBitmap RowsDifferPicture(int Width = PictureWidth, int Height = PictureHeight) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; X += 2) {
      const int Row = (Y / 8) % Strips, Column = X / 8;
      const int Kinds = 3 + Row % 5;
      const std::array<int, 4> Cell{0, 1 + Column % (Kinds - 1),
                                    1 + (Column / 2 + Row) % (Kinds - 1),
                                    1 + (Column * 7 + Row) % (Kinds - 1)};
      const int Pick = ((X / 2) * (Row + 3) + (Y % 8) * (Column + 1) + Column * Column) % 7;
      const int Kind = Cell[std::size_t(Pick < 3 ? 0 : Pick - 3)];
      const TColor Color = PaletteColor((3 * Row + Kind) % Strips);
      Picture.SetPixel(X, Y, Color);
      if (X + 1 < Width)
        Picture.SetPixel(X + 1, Y, Color);
    }
  return Picture;
}

// What one row gives when it is converted as a picture of its own with "Analyze BMP".
struct TStripResult {
  TBytes Bitmap;    // the first 384 bytes of its .mic
  TBytes Inverse;   // the first 48 bytes of its .inv
  TBytes Registers; // the first 8 bytes of each of its five .col tables
  TBitmap Unused;   // the top 8 lines of its Image3
  TBitmap Palettes; // its Image4
  int ColorCount = 0;
};

TStripResult ConvertAlone(const TBitmap& Picture, int Row, const TTempDir& Folder) {
  TBitmap Strip(PictureWidth, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Strip.SetPixel(X, Y,
                     Picture.Contains(X, 8 * Row + Y) ? Picture.Pixel(X, 8 * Row + Y) : clBlack);
  const std::string Name = Folder.File("strip.bmp");
  SaveBitmapFile(Strip, Name);

  TScriptedUi Ui;
  Ui.Answers.push_back(Name);
  auto Form = std::make_unique<TForm1>(Ui, Folder.Path().string());
  Form->State.Button1.Click();
  EXPECT_TRUE(Form->Session.AnalysisDone) << "row " << Row;
  EXPECT_TRUE(Ui.Errors.empty()) << "row " << Row;

  TStripResult Result;
  const TBytes Mic = ReadBytes(Folder.File("strip.mic"));
  const TBytes Inv = ReadBytes(Folder.File("strip.inv"));
  const TBytes Col = ReadBytes(Folder.File("strip.col"));
  EXPECT_EQ(Mic.size(), 388u);
  Result.Bitmap.assign(Mic.begin(), Mic.begin() + 384);
  Result.Inverse.assign(Inv.begin(), Inv.begin() + 48);
  for (int T = 0; T < 5; ++T)
    Result.Registers.insert(Result.Registers.end(), Col.begin() + 256 * T,
                            Col.begin() + 256 * T + 8);
  Result.Unused = TBitmap(PictureWidth, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Result.Unused.SetPixel(X, Y, Form->State.Image3.Picture().Pixel(X, Y));
  Result.Palettes = Form->State.Image4.Picture();
  Result.ColorCount = Form->State.RowCounts[0];
  return Result;
}

// The merged files and the collected picture that converting every row alone adds up to.
struct TExpected {
  TBytes Mic, Inv, Col;
  TBitmap Collected{PictureWidth, PictureHeight};
  std::vector<TStripResult> Strips;
};

TExpected ExpectRows(const TBitmap& Picture) {
  TTempDir Folder;
  // Each "Analyze BMP" moves the current folder to the strip's; the caller's must stay. It is
  // back before the folder goes: Windows cannot remove the current folder.
  const TCurrentDirGuard Back{fs::current_path()};
  TExpected E;
  E.Inv.assign(1440, 0);
  E.Col.assign(1280, 0);
  for (int N = 0; N < Strips; ++N) {
    TStripResult S = ConvertAlone(Picture, N, Folder);
    E.Mic.insert(E.Mic.end(), S.Bitmap.begin(), S.Bitmap.end());
    std::copy(S.Inverse.begin(), S.Inverse.end(), E.Inv.begin() + 48 * N);
    for (int T = 0; T < 5; ++T)
      std::copy_n(S.Registers.begin() + 8 * T, 8, E.Col.begin() + 256 * T + 8 * N);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < PictureWidth; ++X)
        E.Collected.SetPixel(X, 8 * N + Y, S.Unused.Pixel(X, Y));
    E.Strips.push_back(std::move(S));
  }
  return E;
}

std::set<std::string> FilesIn(const fs::path& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder))
    Names.insert(Entry.path().filename().string());
  return Names;
}

// A user interface that can look around while the strips are being converted.
class TWatchingUi : public TScriptedUi {
public:
  std::function<void()> OnRepaint;
  void Repaint() override {
    TScriptedUi::Repaint();
    if (OnRepaint)
      OnRepaint();
  }
};

#ifdef _WIN32
// Windows takes its temporary folder from TMP.
constexpr const char* TempVariable = "TMP";
int setenv(const char* Name, const char* Value, int) {
  return _putenv_s(Name, Value);
}
int unsetenv(const char* Name) {
  return _putenv_s(Name, "");
}
#else
constexpr const char* TempVariable = "TMPDIR";
#endif

// The picture lives in its own folder, and the system's temporary folder is one of the test's
// own, so that whatever the command leaves behind in either shows up.
class RowConversion : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* Old = std::getenv(TempVariable))
      FOldTmp = Old;
    setenv(TempVariable, Temp.Path().string().c_str(), 1);
    Form = std::make_unique<TForm1>(Ui, Folder.Path().string());
  }
  void TearDown() override {
    if (FOldTmp)
      setenv(TempVariable, FOldTmp->c_str(), 1);
    else
      unsetenv(TempVariable);
  }

  // "Analyze BMP" of the picture saved under Name, which must succeed.
  void Analyze(const TBitmap& Picture, const std::string& Name = "title.bmp") {
    PicturePath = Folder.File(Name);
    SaveBitmapFile(Picture, PicturePath);
    Ui.Answers.push_back(PicturePath);
    State().Button1.Click();
    ASSERT_TRUE(Form->Session.AnalysisDone);
    ASSERT_TRUE(Ui.Errors.empty());
    ASSERT_TRUE(State().Button3.Enabled);
    Ui.Messages.clear();
    Ui.Repaints = 0;
  }

  TState& State() { return Form->State; }

  // The files "Analyze BMP" wrote; a name taken by something else than a file is left out.
  using TFileSnapshot = std::vector<std::pair<std::string, TBytes>>;
  TFileSnapshot Snapshot() const {
    TFileSnapshot Files;
    for (const char* Name : {"title.txt", "title.mic", "title.inv", "title.col"})
      if (fs::is_regular_file(File(Name)))
        Files.emplace_back(Name, ReadBytes(File(Name)));
    return Files;
  }
  void ExpectUnchanged(const TFileSnapshot& Before) const {
    for (const auto& [Name, Bytes] : Before)
      EXPECT_TRUE(ReadBytes(File(Name)) == Bytes) << Name << " was changed";
  }
  std::string File(const std::string& Name) const { return Folder.File(Name); }

  std::vector<std::string> LeftOvers() const {
    std::vector<std::string> Found;
    for (const auto& Name : FilesIn(Folder.Path()))
      if (Name.ends_with(".part") || Name.starts_with("quorvel-rows-"))
        Found.push_back(Name);
    for (const auto& Name : FilesIn(Temp.Path()))
      Found.push_back("temp: " + Name);
    return Found;
  }

  TTempDir Temp;
  TTempDir Folder;
  TCurrentDirGuard Guard{Folder.Path()};
  TWatchingUi Ui;
  std::unique_ptr<TForm1> Form;
  std::string PicturePath;

private:
  std::optional<std::string> FOldTmp;
};

struct TRowsCase {
  const char* Name;
  const char* FileName;
  int Width;
  int Height;
};

class RowConversionMerge : public RowConversion, public ::testing::WithParamInterface<TRowsCase> {};

// Each row is converted as a picture of its own, row 29 included, and their data are merged.
TEST_P(RowConversionMerge, MergesEveryRowAsConvertedAlone) {
  const TRowsCase& Case = GetParam();
  const TBitmap Picture = RowsDifferPicture(Case.Width, Case.Height);
  ASSERT_NO_FATAL_FAILURE(Analyze(Picture, Case.FileName));
  const std::string Base = ChangeFileExt(Case.FileName, "");
  const std::string Report = ReadText(File(Base + ".txt"));
  const TBytes WholeMic = ReadBytes(File(Base + ".mic"));
  const TBitmap CountStrip = State().Image2.Picture();
  const auto Counts = Form->State.RowCounts;
  const std::string Title = State().Caption;
  Form->Session.PmgMarks[3][4][5] = 1;
  // Files of the user's with the names a strip might get stay as they are.
  const TBytes Mine{'m', 'i', 'n', 'e'};
  WriteBytes(File(Base + "05.bmp"), Mine);
  WriteBytes(File(Base + "05.txt"), Mine);

  // The strips are converted in memory: nothing appears in either folder meanwhile.
  Ui.OnRepaint = [&] {
    EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(File(Base + "00.bmp")));
  };
  const TBitmap Cut = State().Image1.Picture();
  State().Button3.Click();

  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_TRUE(Ui.Messages.empty());
  EXPECT_EQ(Ui.Repaints, Strips);

  const TExpected E = ExpectRows(Cut);
  const TBytes Mic = ReadBytes(File(Base + ".mic"));
  const TBytes Inv = ReadBytes(File(Base + ".inv"));
  const TBytes Col = ReadBytes(File(Base + ".col"));
  ASSERT_EQ(Mic.size(), 11520u);
  ASSERT_EQ(Inv.size(), 1440u);
  ASSERT_EQ(Col.size(), 1280u);
  for (int N = 0; N < Strips; ++N) {
    EXPECT_TRUE(
        std::equal(E.Mic.begin() + 384 * N, E.Mic.begin() + 384 * (N + 1), Mic.begin() + 384 * N))
        << ".mic of row " << N;
    EXPECT_TRUE(
        std::equal(E.Inv.begin() + 48 * N, E.Inv.begin() + 48 * (N + 1), Inv.begin() + 48 * N))
        << ".inv of row " << N;
    for (int T = 0; T < 5; ++T)
      EXPECT_TRUE(std::equal(E.Col.begin() + 256 * T + 8 * N, E.Col.begin() + 256 * T + 8 * N + 8,
                             Col.begin() + 256 * T + 8 * N))
          << ".col table " << T << " of row " << N;
  }
  if (Case.Height == PictureHeight) {
    // The picture must show what a row alone changes: other slots than the whole picture's,
    // inverse cells and colours beyond five.
    int Differ = 0;
    for (int N = 0; N < 29; ++N)
      Differ += !std::equal(WholeMic.begin() + 384 * N, WholeMic.begin() + 384 * (N + 1),
                            Mic.begin() + 384 * N);
    EXPECT_GE(Differ, 20);
    EXPECT_NE(std::count(Inv.begin(), Inv.end(), 0x80), 0);
    EXPECT_FALSE(E.Collected == TBitmap(PictureWidth, PictureHeight));
  }
  for (int T = 0; T < 5; ++T)
    for (int Line = 240; Line < 256; ++Line)
      EXPECT_EQ(Col[std::size_t(256 * T + Line)], 0) << "table " << T << " line " << Line;
  EXPECT_TRUE(State().Image3.Picture() == E.Collected) << "collected Image3";

  // The command's own state.
  EXPECT_FALSE(State().Button3.Enabled);
  EXPECT_EQ(State().Caption, Title);
  EXPECT_TRUE(State().Image2.Picture() == CountStrip);
  EXPECT_EQ(Form->Session.PmgMarks[3][4][5], 1);
  // Only row 0 is written by a one-row analysis; the rows after it keep the picture's counts.
  EXPECT_EQ(Form->State.RowCounts[0], E.Strips[29].ColorCount);
  EXPECT_TRUE(std::equal(Counts.begin() + 1, Counts.end(), Form->State.RowCounts.begin() + 1));
  // The last strip's analysis is what the working state holds.
  TBitmap Row29(PictureWidth, PictureHeight);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Row29.SetPixel(X, Y, Cut.Pixel(X, 232 + Y));
  EXPECT_TRUE(State().Image1.Picture() == Row29);
  EXPECT_TRUE(Form->Session.Reference == Row29);
  EXPECT_TRUE(Form->State.Analyzed == TBitmap(PictureWidth, PictureHeight));
  EXPECT_TRUE(State().Image5.Picture() == TBitmap(PictureWidth, PictureHeight));
  EXPECT_TRUE(State().Image4.Picture() == E.Strips[29].Palettes);

  // The files the user keeps, and nothing else.
  EXPECT_EQ(ReadText(File(Base + ".txt")), Report);
  EXPECT_EQ(ReadBytes(File(Base + "05.bmp")), Mine);
  EXPECT_EQ(ReadBytes(File(Base + "05.txt")), Mine);
  const std::set<std::string> Expected{Case.FileName,  Base + ".txt", Base + ".mic",
                                       Base + ".inv",  Base + ".col", Base + "05.bmp",
                                       Base + "05.txt"};
  EXPECT_EQ(FilesIn(Folder.Path()), Expected);
  EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RowConversionMerge,
    ::testing::Values(TRowsCase{"WholeScreen", "title.bmp", PictureWidth, PictureHeight},
                      // Rows below the picture are black strips; the base name keeps its inner dot.
                      TRowsCase{"SmallPicture", "my.title.bmp", 100, 50}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// What the colour editing changed in the working view after the analysis is what the rows are
// cut from.
TEST_F(RowConversion, CutsImage1AsEdited) {
  const TBitmap Picture = RowsDifferPicture();
  ASSERT_NO_FATAL_FAILURE(Analyze(Picture));
  const TExpected Unedited = ExpectRows(Picture);
  // Row 3 takes a colour of row 4 across its first two cells, as the colour editing might do.
  TCanvas& Canvas = Form->Session.Shown.Canvas();
  for (int Y = 24; Y < 32; ++Y)
    for (int X = 0; X < 16; ++X)
      Canvas.SetPixel(X, Y, PaletteColor(13));
  const TBitmap Edited = Form->Session.Shown;
  State().Button3.Click();
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();

  const TExpected E = ExpectRows(Edited);
  ASSERT_NE(std::vector(E.Mic.begin() + 3 * 384, E.Mic.begin() + 4 * 384),
            std::vector(Unedited.Mic.begin() + 3 * 384, Unedited.Mic.begin() + 4 * 384));
  EXPECT_EQ(ReadBytes(File("title.mic")), E.Mic);
  EXPECT_EQ(ReadBytes(File("title.inv")), E.Inv);
  EXPECT_EQ(ReadBytes(File("title.col")), E.Col);
  EXPECT_TRUE(State().Image3.Picture() == E.Collected);
}

// "Players for extra colours" goes with "Analyze BMP", "Analyze ROWs", "Analyze LINEs" and "Fit
// to Atari": the rows of colours beyond five get players, which the report names and the
// preview shows.
TEST_F(RowConversion, PlayersForExtraColoursGoWithEveryAnalysis) {
  Form->PlayersForExtraColors = true;
  ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
  EXPECT_TRUE(Form->Session.PlayersForExtraColors);
  EXPECT_TRUE(Form->Session.Players.Placed);
  State().Button3.Click();
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_FALSE(Form->Session.Players.Rows.empty());
  EXPECT_FALSE(Form->Session.PreviewPlayers.Empty());
  EXPECT_NE(ReadText(File("title.txt")).find("Colours on players (P) and missiles (M)"),
            std::string::npos);
  EXPECT_TRUE(Form->ShowAtariPreview().Completed());

  // "Fit to Atari" takes the check box too: its rows of more colours than five get players.
  State().ButtonFit.Click();
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_NE(State().FitNote.find(", players in "), std::string::npos) << State().FitNote;
  EXPECT_FALSE(Form->Session.PreviewPlayers.Empty());
  EXPECT_TRUE(Form->ShowAtariPreview().Completed());

  Form->PlayersForExtraColors = false;
  ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
  State().ButtonLines.Click();
  EXPECT_FALSE(Form->Session.PlayersForExtraColors);
  EXPECT_FALSE(Form->Session.Players.Placed);
  EXPECT_TRUE(Form->Session.PreviewPlayers.Empty());
}

// Rows of 32 colours stop their own analyses; then nothing is merged and the files of
// "Analyze BMP" stay as they were.
TEST_F(RowConversion, RowsThatFailLeaveTheEarlierFiles) {
  ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
  const TFileSnapshot Before = Snapshot();
  // Row 7 and the last row, which no whole-picture analysis reaches, get 32 new colours each.
  TCanvas& Canvas = Form->Session.Shown.Canvas();
  for (int Row : {7, 29})
    for (int I = 0; I < 32; ++I)
      Canvas.SetPixel(2 * I, 8 * Row + 3, 0x010203 * TColor(I + 1) + 0x80);

  State().Button3.Click();

  EXPECT_TRUE(Ui.Errors.empty());
  ASSERT_EQ(Ui.Messages.size(), 3u);
  EXPECT_EQ(Ui.Messages[0].Text, "Number of unique colors > 31");
  EXPECT_EQ(Ui.Messages[1].Text, "Number of unique colors > 31");
  const std::string& Summary = Ui.Messages[2].Text;
  EXPECT_NE(Summary.find("07"), std::string::npos) << Summary;
  EXPECT_NE(Summary.find("29"), std::string::npos) << Summary;
  EXPECT_EQ(Summary.find("08"), std::string::npos) << Summary;

  ExpectUnchanged(Before);
  EXPECT_TRUE(State().Button3.Enabled);
  EXPECT_EQ(FilesIn(Folder.Path()), (std::set<std::string>{"title.bmp", "title.txt", "title.mic",
                                                           "title.inv", "title.col"}));
  EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
}

// A name that cannot take the merged file stops the command with the error box before any
// earlier file is replaced.
TEST_F(RowConversion, MergeErrorLeavesTheEarlierFiles) {
  for (const char* Blocked : {"title.mic", "title.inv", "title.col"}) {
    SCOPED_TRACE(Blocked);
    Ui.Errors.clear();
    ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
    fs::remove(File(Blocked));
    fs::create_directory(File(Blocked));
    const TFileSnapshot Before = Snapshot();

    State().Button3.Click();

    ASSERT_EQ(Ui.Errors.size(), 1u);
    EXPECT_NE(Ui.Errors[0].find(Blocked), std::string::npos) << Ui.Errors[0];
    ExpectUnchanged(Before);
    EXPECT_TRUE(fs::is_directory(File(Blocked)));
    EXPECT_TRUE(State().Button3.Enabled);
    EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
    fs::remove(File(Blocked));
  }
}

// A cancelled dialog empties the views; the rows are then cut from the picture the title
// names, read again, never from the black view.
TEST_F(RowConversion, AfterACancelConvertsThePictureReadAgain) {
  const TBitmap Picture = RowsDifferPicture();
  ASSERT_NO_FATAL_FAILURE(Analyze(Picture));
  Ui.Answers.push_back(std::nullopt);
  State().Button1.Click();
  ASSERT_TRUE(State().Button3.Enabled);

  State().Button3.Click();

  EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_TRUE(Ui.Messages.empty());
  const TExpected E = ExpectRows(Picture);
  EXPECT_EQ(ReadBytes(File("title.mic")), E.Mic);
  EXPECT_EQ(ReadBytes(File("title.inv")), E.Inv);
  EXPECT_EQ(ReadBytes(File("title.col")), E.Col);
  EXPECT_EQ(State().StatusText, "wrote title.mic, title.inv, title.col");
}

// Where the picture the title names is gone or no longer a picture, nothing is written and the
// box says why, naming it; a failed "Analyze BMP" of another file does not change which one.
TEST_F(RowConversion, AfterACancelWritesNothingWithoutThePicture) {
  struct TCase {
    const char* Name;
    std::function<void()> Spoil;
    const char* Reason;
  };
  const TCase Cases[] = {
      {"removed", [this] { fs::remove(PicturePath); }, "it is no longer there"},
      {"not a picture",
       [this] {
         WriteBytes(PicturePath, {'n', 'o'});
       },
       "it can no longer be read"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
    const TFileSnapshot Before = Snapshot();
    Ui.Answers.push_back(Folder.File("other.bmp"));
    State().Button1.Click();
    Ui.Messages.clear();
    Case.Spoil();

    State().Button3.Click();

    EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Caption, "File...");
    EXPECT_EQ(Ui.Messages[0].Text.rfind(
                  "\"Analyze ROWs\" converts title.bmp again, but " + std::string(Case.Reason), 0),
              0u)
        << Ui.Messages[0].Text;
    ExpectUnchanged(Before);
    EXPECT_FALSE(fs::exists(File("other.mic")));
    EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
  }
}

// The strips need no temporary folder: the command works where the system has none.
TEST_F(RowConversion, NeedsNoTemporaryFolder) {
  ASSERT_NO_FATAL_FAILURE(Analyze(RowsDifferPicture()));
  const std::string Missing = (Temp.Path() / "none").string();
  setenv(TempVariable, Missing.c_str(), 1);

  State().Button3.Click();

  EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_FALSE(State().Button3.Enabled);
  EXPECT_EQ(ReadBytes(File("title.mic")).size(), 11520u);
  EXPECT_EQ(LeftOvers(), std::vector<std::string>{});
}

} // namespace
} // namespace quorvel
