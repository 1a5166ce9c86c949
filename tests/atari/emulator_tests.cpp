// The viewer run in the atari800 emulator: its screenshot must show, pixel for pixel, what
// RenderViewerCodes says the viewer shows, and, for a fitted photograph, what the preview's
// "What the Atari viewer shows" draws.
//
//   quorvel_emulator_tests ATARI_SCREENSHOT QUORVEL MAKE_SAMPLES pal|ntsc
//
// Each case builds a screen, writes its .xex, runs it through scripts/atari-screenshot and
// compares the palette indices of the screenshot (the Atari colour codes) with the expected
// codes on every pixel the emulator shows: columns 3 to 44, all 240 lines in PAL, 224 in NTSC.
// The screenshots stay in the build folder (tests/atari/) for a look after a failure.

#include "atari/viewer_xex.h"
#include "color/atari_palette.h"
#include "color/tv_palettes.h"
#include "fit/palette_model.h"
#include "image/bitmap_file.h"
#include "image/picture_file.h"
#include "paletted_png.h"
#include "session/session.h"
#include "support/cell_pictures.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorvel {
namespace {

std::string ScreenshotScript, Quorvel, MakeSamples;
bool Ntsc = false;

// Where the screenshot's pixels lie on the screen.
constexpr int FirstAtariPixel = 12; // column 3 of 48: 3 * 4 Atari pixels
constexpr int PalLines = 240, NtscLines = 224;
constexpr int NtscFirstLine = 8; // NTSC shows fewer lines; the screenshot starts lower down

std::string Quote(const std::string& Text) {
  return "'" + Text + "'";
}

int Shell(const std::string& Command) {
  const int Status = std::system(Command.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A screen given by its data files, every register changing on every line.
TScreenData RandomData(std::uint32_t Seed, int Lines, const std::function<int(int Y)>& PairsUsed) {
  std::mt19937 R(Seed);
  TScreenData Data;
  Data.Lines = Lines;
  for (int Y = 0; Y < Lines; ++Y) {
    // Pairs limited to 0 .. PairsUsed(Y) - 1: lines that leave registers unshown.
    const int Used = PairsUsed(Y);
    for (int Column = 0; Column < 48; ++Column) {
      std::uint8_t Byte = 0;
      for (int P = 0; P < 4; ++P)
        Byte = std::uint8_t(Byte << 2 | int(R() % std::uint32_t(Used)));
      Data.Bitmap[std::size_t(Y) * 48 + std::size_t(Column)] = Byte;
    }
  }
  for (auto& Cell : Data.Inverse)
    Cell = R() % 3 == 0 ? 0x80 : 0;
  for (auto& Value : Data.Registers)
    Value = std::uint8_t(R());
  return Data;
}

// Players and missiles over Data: every player and missile with new bits on every line, its
// colour and position new on every row and, on some rows, changing between lines too; cells
// from off the left edge (where a position write comes late) to off the right one.
TScreenData WithPlayers(TScreenData Data, std::uint32_t Seed, std::uint8_t Priority) {
  std::mt19937 R(Seed);
  const auto Between = [&](int Low, int High) {
    return Low + int(R() % std::uint32_t(High - Low + 1));
  };
  Data.Players.Priority = Priority;
  for (int Row = 0; Row < 30; ++Row) {
    std::array<std::uint8_t, 4> Colors{};
    std::array<int, 4> PlayerCells{}, MissileCells{};
    for (int P = 0; P < 4; ++P) {
      Colors[std::size_t(P)] = std::uint8_t(R() & 0xFE);
      PlayerCells[std::size_t(P)] = Between(-6, 46);
      MissileCells[std::size_t(P)] = Between(-2, 47);
    }
    for (int Line = 0; Line < 8; ++Line) {
      TPlayerLine& L = Data.Players.Lines[std::size_t(Row * 8 + Line)];
      for (std::size_t P = 0; P < 4; ++P) {
        L.Colors[P] = Row % 3 == 1 && Line >= 4 ? std::uint8_t(Colors[P] ^ 0x40) : Colors[P];
        L.PlayerBits[P] = std::uint8_t(R());
        L.PlayerCell[P] = PlayerCells[P] + (Row % 4 == 2 ? Line % 3 : 0);
        L.MissileBits[P] = std::uint8_t(R() & 3);
        L.MissileCell[P] = MissileCells[P] - (Row % 5 == 3 ? Line % 2 : 0);
      }
    }
  }
  return Data;
}

struct TEmulatorCase {
  std::string Name;
  std::function<TScreenData(const test::TTempDir&)> Data;
};

std::vector<TEmulatorCase> Cases() {
  return {
      // The README's sample through the command line's conversion: 29 rows, the last black.
      {"sunset",
       [](const test::TTempDir& Dir) {
         const std::string Picture = Dir.File("sunset.bmp");
         EXPECT_EQ(Shell(Quote(MakeSamples) + " " + Quote(Dir.Path().string()) + " >/dev/null"), 0);
         EXPECT_EQ(Shell(Quote(Quorvel) + " convert " + Quote(Picture) + " >/dev/null"), 0);
         return ReadScreenFiles(Dir.File("sunset.mic"));
       }},
      // Raster bars through the line conversion: a new shade on every line, every pixel in
      // its own colour on all 240 lines, as the command line says.
      {"raster bars",
       [](const test::TTempDir& Dir) {
         const std::string Picture = Dir.File("rasterbars.bmp");
         EXPECT_EQ(Shell(Quote(MakeSamples) + " " + Quote(Dir.Path().string()) + " >/dev/null"), 0);
         const std::string Said = Dir.File("said.txt");
         EXPECT_EQ(Shell(Quote(Quorvel) + " convert --lines --preview --xex " + Quote(Picture) +
                         " >" + Quote(Said)),
                   0);
         const std::string Text = test::ReadText(Said);
         EXPECT_NE(Text.find("on the Atari, 46080 of 46080 Atari pixels"), std::string::npos)
             << Text;
         EXPECT_NE(Text.find("240 of 240 lines in all their colours"), std::string::npos) << Text;
         return ReadScreenFiles(Dir.File("rasterbars.mic"));
       }},
      // New cells everywhere (a set every two rows), inverse cells in every row, all five
      // registers changing on every line: far more writes than fit.
      {"noise", [](const test::TTempDir&) { return RandomData(1, 240, [](int) { return 4; }); }},
      // Five colours a row out of eight, each row in other registers: the viewer keeps a
      // colour that stays in the register it already holds, and its sets follow.
      {"colours moving between registers",
       [](const test::TTempDir&) {
         TScreenData Data = RandomData(3, 240, [](int) { return 4; });
         std::mt19937 R(4);
         const std::uint8_t Eight[8] = {0x0E, 0x24, 0x46, 0x68, 0x8A, 0xAC, 0xC4, 0xE6};
         for (int Row = 0; Row < 30; ++Row) {
           std::array<std::uint8_t, 8> Order;
           std::copy(std::begin(Eight), std::end(Eight), Order.begin());
           std::shuffle(Order.begin(), Order.end(), R);
           for (int Line = 0; Line < 8; ++Line)
             for (int Table = 0; Table < 5; ++Table)
               Data.Registers[std::size_t(Table) * 256 + std::size_t(Row * 8 + Line)] =
                   Order[std::size_t(Table)];
         }
         return Data;
       }},
      // Registers written lines before the line that needs them, while the lines between
      // show only COLBK and COLPF0 (or, at the top, only COLBK: vertical blank sets the
      // others); rows below the converted ones black.
      {"written ahead",
       [](const test::TTempDir&) {
         return RandomData(2, 224, [](int Y) { return Y < 6 ? 1 : Y % 5 != 0 ? 2 : 4; });
       }},
      // Players under a playfield that shows its background on half its pixels: every player
      // and missile register wanted anew, far more writes than the budget with their DMA on.
      {"players under the playfield",
       [](const test::TTempDir&) {
         return WithPlayers(RandomData(5, 240, [](int Y) { return Y % 3 == 0 ? 4 : 2; }), 6,
                            atari::PlayfieldOverPlayers);
       }},
      // Players and missiles stepping back and forth at the left edge on every line, nothing
      // else changing: every write a position, some of them of players that have begun
      // before the last write of a blank lands.
      {"players moving at the left edge",
       [](const test::TTempDir&) {
         TScreenData Data = RandomData(9, 240, [](int) { return 1; });
         for (int Y = 0; Y < 240; ++Y) {
           Data.Registers[std::size_t(Y)] = 0x00;
           TPlayerLine& L = Data.Players.Lines[std::size_t(Y)];
           for (std::size_t P = 0; P < 4; ++P) {
             L.Colors[P] = std::uint8_t(0x16 + 0x30 * P);
             L.PlayerBits[P] = std::uint8_t(0x80 >> P | 0x01 << P);
             L.PlayerCell[P] = (Y + int(P)) % 2 == 0 ? -3 + int(P) : 1 - int(P) % 2;
             L.MissileBits[P] = 3;
             L.MissileCell[P] = (Y + int(P)) % 3 == 0 ? 1 : 2 + int(P);
           }
         }
         return Data;
       }},
      // The same over COLPF2 and COLPF3 as well, on a screen whose rows below line 232 are black.
      {"players over pair 11",
       [](const test::TTempDir&) {
         return WithPlayers(RandomData(7, 232, [](int) { return 4; }), 8, atari::PlayersOverPf23);
       }},
  };
}

// Where the screenshot of case Name goes: Name_pal.png or Name_ntsc.png in the build folder.
std::filesystem::path ShotFile(const std::string& Name) {
  std::string File = Name + "_" + (Ntsc ? "ntsc" : "pal") + ".png";
  std::replace(File.begin(), File.end(), ' ', '_');
  return std::filesystem::current_path() / File;
}

// Runs Program in the emulator and reads its screenshot, ShotFile(Name).
test::TPalettedImage Screenshot(const std::string& Program, const std::string& Name) {
  const std::filesystem::path Shot = ShotFile(Name);
  std::filesystem::remove(Shot);
  const int Status = Shell(Quote(ScreenshotScript) + " " + Quote(Program) + " " +
                           Quote(Shot.string()) + (Ntsc ? " --ntsc" : ""));
  if (Status != 0)
    throw std::runtime_error("atari-screenshot failed for " + Program);
  const test::TPalettedImage Image = test::ReadPalettedPng(Shot.string());
  if (Image.Width != 336 || Image.Height != (Ntsc ? NtscLines : PalLines))
    throw std::runtime_error(Shot.string() + ": a screenshot of an unexpected size");
  return Image;
}

// Compares every Atari pixel that the screenshot of case Name shows, Shown(its colour code),
// with Expected(X, Y) of the Atari pixel X of line Y; the first few that differ are named.
void ExpectScreenshotShows(const test::TPalettedImage& Image,
                           const std::function<std::uint32_t(int X, int Y)>& Expected,
                           const std::function<std::uint32_t(int Code)>& Shown,
                           const std::string& Name) {
  const int FirstLine = Ntsc ? NtscFirstLine : 0;
  int Wrong = 0;
  std::ostringstream First;
  for (int Row = 0; Row < Image.Height; ++Row)
    for (int Column = 0; Column < Image.Width; ++Column) {
      const int X = FirstAtariPixel + Column / 2, Y = FirstLine + Row;
      const std::uint32_t Want = Expected(X, Y);
      const std::uint32_t Got =
          Shown(Image.Indices[std::size_t(Row) * std::size_t(Image.Width) + std::size_t(Column)]);
      if (Want != Got && Column % 2 == 0 && Wrong++ < 5)
        First << " (" << X << "," << Y << "): $" << std::hex << Got << " for $" << Want << std::dec;
    }
  EXPECT_EQ(Wrong, 0) << "Atari pixels differ, first at Atari pixel" << First.str() << "; see "
                      << ShotFile(Name);
}

TEST(Emulator, ShowsWhatTheViewerIsExpectedToShow) {
  const std::string System = Ntsc ? "ntsc" : "pal";
  for (const TEmulatorCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name + " " + System);
    test::TTempDir Dir;
    const TScreenData Data = Case.Data(Dir);
    const TAtariScreen Screen = BuildAtariScreen(Data);
    const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
    const std::vector<std::uint8_t> Expected = RenderViewerCodes(Screen, Schedule);
    const std::vector<std::uint8_t> Xex = BuildViewerXex(Screen, Schedule);
    const std::string Program = Dir.File("viewer.xex");
    test::WriteBytes(Program, {Xex.begin(), Xex.end()});
    ExpectScreenshotShows(
        Screenshot(Program, Case.Name),
        [&](int X, int Y) { return Expected[std::size_t(Y) * 192 + std::size_t(X)]; },
        [](int Code) { return std::uint32_t(Code); }, Case.Name);
  }
}

// A real photograph through the command line's fit and export, as a user makes it: the viewer
// it writes shows on the television what the preview's "What the Atari viewer shows" draws in
// the television's colours.
TEST(Emulator, ShowsTheFittedPhotographAsThePreviewDraws) {
  const std::string System = Ntsc ? "ntsc" : "pal";
  SCOPED_TRACE("fitted storm " + System);
  test::TTempDir Dir;
  const std::string Picture = Dir.File("storm.png");
  std::filesystem::copy_file(std::string(QUORVEL_PICTURES) + "/storm.png", Picture);
  ASSERT_EQ(
      Shell(Quote(Quorvel) + " fit --dither diffusion --xex " + Quote(Picture) + " >/dev/null"), 0);
  const std::string Preview = Dir.File("storm_viewer.png");
  ASSERT_EQ(Shell(Quote(Quorvel) + " preview --viewer --palette " + System + " -o " +
                  Quote(Preview) + " " + Quote(Dir.File("storm.mic")) + " >/dev/null"),
            0);
  const TBitmap Drawn = LoadPictureFile(Preview);
  ASSERT_EQ(Drawn.Width(), 384);
  ASSERT_EQ(Drawn.Height(), 240);
  const std::array<TColor, 256>& Palette = Ntsc ? NtscPalette : PalPalette;
  ExpectScreenshotShows(
      Screenshot(Dir.File("storm.xex"), "fitted storm"),
      [&](int X, int Y) { return Drawn.Pixel(2 * X, Y); },
      [&](int Code) { return Palette[std::size_t(Code)] & 0xFFFFFF; }, "fitted storm");
}

// A photograph fitted with players by the command line, for the television's own palette: the
// television shows every Atari pixel in the colour of the fitted picture, the players' colours
// included.
TEST(Emulator, ShowsThePhotographFittedWithPlayersAsFitted) {
  const std::string System = Ntsc ? "ntsc" : "pal";
  SCOPED_TRACE("ladybird fitted with players " + System);
  test::TTempDir Dir;
  const std::string Picture = Dir.File("ladybird.png");
  std::filesystem::copy_file(std::string(QUORVEL_PICTURES) + "/ladybird.png", Picture);
  const std::string Said = Dir.File("said.txt");
  ASSERT_EQ(Shell(Quote(Quorvel) + " fit --players --palette " + System + " --xex " +
                  Quote(Picture) + " >" + Quote(Said)),
            0);
  const std::string Text = test::ReadText(Said);
  EXPECT_NE(Text.find("240 of 240 lines in all their colours, players in"), std::string::npos)
      << Text;
  // The fitted picture draws each Atari colour in one colour of its own: its code back.
  const TPaletteModel Palette = MakePalette(Ntsc ? TPaletteChoice::Ntsc : TPaletteChoice::Pal);
  std::map<TColor, std::uint32_t> Code;
  for (std::size_t V = 0; V < Palette.Emit.size(); ++V)
    Code[Palette.Emit[V]] = std::uint32_t(2 * V);
  const TBitmap Fitted = LoadPictureFile(Dir.File("ladybird_fit.png"));
  ASSERT_EQ(Fitted.Width(), 384);
  ExpectScreenshotShows(
      Screenshot(Dir.File("ladybird.xex"), "fitted ladybird with players"),
      [&](int X, int Y) {
        const auto Found = Code.find(Fitted.Pixel(2 * X, Y));
        return Found == Code.end() ? 0x100u : Found->second;
      },
      [](int Shown) { return std::uint32_t(Shown); }, "fitted ladybird with players");
}

// The whole road with players: make-samples' balloons.bmp, 9 colours in each of rows 7 to 10,
// converted with players by the command line, as a whole and line by line: every line in all
// its colours and every Atari pixel in its own, and the viewer shown on the television as the
// preview's "What the Atari viewer shows" draws it.
TEST(Emulator, ShowsAPictureWithPlayersAsThePreviewDraws) {
  const std::string System = Ntsc ? "ntsc" : "pal";
  for (const std::string Options : {"--players", "--players --lines"}) {
    SCOPED_TRACE("balloons " + Options + " " + System);
    test::TTempDir Dir;
    ASSERT_EQ(Shell(Quote(MakeSamples) + " " + Quote(Dir.Path().string()) + " >/dev/null"), 0);
    const std::string Picture = Dir.File("balloons.bmp");
    const std::string Said = Dir.File("said.txt");
    ASSERT_EQ(Shell(Quote(Quorvel) + " convert " + Options + " --preview --viewer --palette " +
                    System + " --xex " + Quote(Picture) + " >" + Quote(Said) + " 2>&1"),
              0);
    const std::string Text = test::ReadText(Said);
    EXPECT_NE(Text.find("balloons.pmg"), std::string::npos) << Text;
    EXPECT_NE(Text.find("240 of 240 lines in all their colours"), std::string::npos) << Text;
    EXPECT_NE(Text.find("(100.0%)\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("lost"), std::string::npos) << Text;
    const TBitmap Drawn = LoadPictureFile(Dir.File("balloons_atari.png"));
    ASSERT_EQ(Drawn.Width(), 384);
    const std::array<TColor, 256>& Palette = Ntsc ? NtscPalette : PalPalette;
    const std::string Shot = Options == "--players" ? "balloons" : "balloons-lines";
    ExpectScreenshotShows(
        Screenshot(Dir.File("balloons.xex"), Shot),
        [&](int X, int Y) { return Drawn.Pixel(2 * X, Y); },
        [&](int Code) { return Palette[std::size_t(Code)] & 0xFFFFFF; }, Shot);
  }
}

// A drawing of the kind the colour map is for: a rocket of three colours over a starry sky, in
// the rows of a yellow moon, so that its rows hold six colours where the playfield shows five.
// Its hull is marked in the colour map, "Analyze ROWs" converts the working view with the hull
// replaced by the sky, and "Export for Atari" puts the hull on a player: the television shows
// every Atari pixel as the preview's "What the Atari viewer shows" draws it, the hull in its own
// colour.
constexpr std::uint8_t Sky = 0x84, Star = 0x0E, Moon = 0x1C, Hull = 0x08, Window = 0xAA,
                       Flame = 0x26;
constexpr int RocketCell = 20, RocketLine = 84;
// Line by line from RocketLine, one character an Atari pixel from cell RocketCell: every
// cell-line the hull (H) touches is hull or drawn over in the playfield's colours, as a
// player of quadruple width shows its colour on every background pixel of its cells.
constexpr std::array<const char*, 14> Rocket{
    "........HHHH................", //
    "........HHHHHHHH............", //
    "........HHHHHHHHHHHH........", //
    "....HHHHHHHHHHHHWWWWHHHH....", //
    "....HHHHHHHHHHHHWWWWHHHHHHHH", //
    "FFYFHHHHHWWHHHHHWWWWHHHHHHHH", //
    "YFFYHHHHHWWHHHWWHHHHHHHHHHHH", //
    "FYFFHHHHHHHHHHWWHHHHHHHHHHHH", //
    "FFYFHHHHHHHHHHHHHHHHHHHHHHHH", //
    "....HHHHHHHHHHHHHHHHHHHHHHHH", //
    "....HHHHHHHHHHHHHHHHHHHH....", //
    "........HHHHHHHHHHHH........", //
    "........HHHHHHHH............", //
    "........HHHH................", //
};

// The rocket's pixel at Atari pixel X of line Y, '.' outside it.
char RocketPixel(int X, int Y) {
  const int Line = Y - RocketLine, Pixel = X - 4 * RocketCell;
  if (Line < 0 || Line >= int(Rocket.size()) || Pixel < 0 || Pixel >= 28)
    return '.';
  return Rocket[std::size_t(Line)][Pixel];
}

TBitmap RocketPicture() {
  return test::MakePicture(384, 240, [](int ScreenX, int Y) {
    const int X = ScreenX / 2;
    switch (RocketPixel(X, Y)) {
    case 'H':
      return test::PictureColorOf(Hull);
    case 'W':
      return test::PictureColorOf(Window);
    case 'F':
      return test::PictureColorOf(Flame);
    case 'Y':
      return test::PictureColorOf(Moon);
    default:
      break;
    }
    const int MoonX = X - 150, MoonY = Y - 90;
    if (MoonX * MoonX + 4 * MoonY * MoonY < 100)
      return test::PictureColorOf(Moon);
    if ((X * 7 + Y * 13) % 61 == 0)
      return test::PictureColorOf(Star);
    // The sky a shade darker every 10 rows up.
    return test::PictureColorOf(std::uint8_t(Sky - 2 + 2 * (Y / 80)));
  });
}

TEST(Emulator, ShowsTheColourMapsMarksOnPlayers) {
  const std::string System = Ntsc ? "ntsc" : "pal";
  SCOPED_TRACE("rocket " + System);
  test::TTempDir Dir;
  const std::string Picture = Dir.File("rocket.bmp");
  SaveBitmapFile(RocketPicture(), Picture);

  // As the window runs "Analyze BMP": the colour map emptied first.
  TSession S;
  ResetForAnalysis(S);
  ASSERT_TRUE(AnalyzeFile(S, Picture).Completed());
  ChooseReplacement(S, test::PictureColorOf(Sky));
  for (const int Row : {RocketLine / 8, RocketLine / 8 + 1, RocketLine / 8 + 2})
    MarkColor(S, test::PictureColorOf(Hull), Row, false);
  ASSERT_EQ(S.Shown.Pixel(2 * 4 * RocketCell + 16, RocketLine), test::PictureColorOf(Sky));
  const TRowsResult Rows = AnalyzeRows(S, Dir.Path().string());
  ASSERT_TRUE(Rows.Completed()) << Rows.Message;
  const TExportResult Export = ExportForAtari(S);
  ASSERT_TRUE(Export.Completed()) << Export.Message;
  EXPECT_TRUE(Export.Unplaced.empty()) << Export.Unplaced.front();
  EXPECT_EQ(Export.Lost, "");
  EXPECT_TRUE(std::filesystem::exists(Dir.File("rocket.pmg")));

  const TPreviewResult Preview = AtariPreview(S);
  ASSERT_TRUE(Preview.Completed()) << Preview.Message;
  EXPECT_EQ(Preview.Views.AtariFigure, "46080 of 46080 Atari pixels in their own colour (100.0%)");
  const TBitmap Drawn = Preview.Views.Draw(
      {TPreviewRender::Viewer, Ntsc ? TPaletteChoice::Ntsc : TPaletteChoice::Pal, false});
  ASSERT_EQ(Drawn.Width(), 384);
  const std::array<TColor, 256>& Palette = Ntsc ? NtscPalette : PalPalette;
  int Hulls = 0, HullsWrong = 0;
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 192; ++X)
      if (RocketPixel(X, Y) == 'H') {
        ++Hulls;
        HullsWrong += Drawn.Pixel(2 * X, Y) != (Palette[Hull] & 0xFFFFFF);
      }
  EXPECT_EQ(Hulls, 212);
  EXPECT_EQ(HullsWrong, 0);
  ExpectScreenshotShows(
      Screenshot(Dir.File("rocket.xex"), "rocket"),
      [&](int X, int Y) { return Drawn.Pixel(2 * X, Y); },
      [&](int Code) { return Palette[std::size_t(Code)] & 0xFFFFFF; }, "rocket");
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 5) {
    std::cerr << "usage: " << argv[0] << " ATARI_SCREENSHOT QUORVEL MAKE_SAMPLES pal|ntsc\n";
    return 2;
  }
  quorvel::ScreenshotScript = argv[1];
  quorvel::Quorvel = argv[2];
  quorvel::MakeSamples = argv[3];
  quorvel::Ntsc = std::string(argv[4]) == "ntsc";
  return RUN_ALL_TESTS();
}
