// The files for programmers and the export that writes them with the viewer: the assembler
// source, put through ca65 and ld65 as a programmer would, gives exactly the bytes of the binary
// files and of the colour register file, the viewer's source links to the viewer itself, and an
// export writes all six files or none.

#include "atari/atari_files.h"

#include "files/errors.h"
#include "files/file_services.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;

// The assembler runs through a POSIX shell: the Windows build runs the tests that need neither.
#ifndef _WIN32
// Two sets whose every byte differs from its neighbours, codes with and without the inverse
// bit, rows that switch sets, and colour tables with a value on every line the picture covers.
TAtariScreen HandMadeScreen() {
  TAtariScreen Screen;
  Screen.Sets.resize(2);
  for (std::size_t Set = 0; Set < 2; ++Set)
    for (std::size_t I = 0; I < atari::SetBytes; ++I)
      Screen.Sets[Set][I] = std::uint8_t(I * 7 + Set * 101 + I / 256);
  for (std::size_t I = 0; I < Screen.Codes.size(); ++I)
    Screen.Codes[I] = std::uint8_t((I * 37) % 256);
  for (std::size_t Row = 0; Row < Screen.RowSet.size(); ++Row)
    Screen.RowSet[Row] = std::uint8_t(Row % 3 == 2);
  Screen.Lines = 232;
  for (std::size_t Table = 0; Table < 5; ++Table)
    for (std::size_t Line = 0; Line < 232; ++Line)
      Screen.Registers[Table * 256 + Line] = std::uint8_t((Table * 50 + Line * 2) & 0xFE);
  return Screen;
}

int Shell(const std::string& Command) {
  const int Status = std::system(Command.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string Quote(const std::string& Text) {
  std::string Quoted = "'";
  for (char C : Text)
    Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

// What the linker made of a source: the binary from $4000 on, and each exported label's value.
struct TLinked {
  TBytes Binary;
  std::map<std::string, unsigned> Labels;
  std::string Messages;

  TBytes At(const std::string& Label, std::size_t Size) const {
    const std::size_t Offset = Labels.at(Label) - 0x4000;
    if (Offset + Size > Binary.size())
      return {};
    return TBytes(Binary.begin() + std::ptrdiff_t(Offset),
                  Binary.begin() + std::ptrdiff_t(Offset + Size));
  }
};

TLinked Assemble(const TTempDir& Dir, const std::string& Source) {
  std::ofstream(Dir.File("picture.asm"), std::ios::binary) << Source;
  std::ofstream(Dir.File("picture.cfg"))
      << "MEMORY { RAM: start = $4000, size = $8000, file = %O; }\n"
         "SEGMENTS { CODE: load = RAM, type = ro; }\n";
  const std::string Log = Quote(Dir.File("log.txt"));
  TLinked Linked;
  const int Status =
      Shell("ca65 -o " + Quote(Dir.File("picture.o")) + " " + Quote(Dir.File("picture.asm")) +
            " >" + Log + " 2>&1 && ld65 -C " + Quote(Dir.File("picture.cfg")) + " -o " +
            Quote(Dir.File("picture.bin")) + " -Ln " + Quote(Dir.File("picture.lbl")) + " " +
            Quote(Dir.File("picture.o")) + " >>" + Log + " 2>&1");
  Linked.Messages = ReadText(Dir.File("log.txt"));
  if (Status != 0)
    return Linked;
  Linked.Binary = ReadBytes(Dir.File("picture.bin"));
  // VICE label lines: "al 004000 .fonts".
  std::istringstream Lines(ReadText(Dir.File("picture.lbl")));
  std::string Al, Address, Name;
  while (Lines >> Al >> Address >> Name)
    Linked.Labels[Name.substr(1)] = unsigned(std::stoul(Address, nullptr, 16));
  return Linked;
}

TEST(AssemblerSource, AssemblesToTheBytesOfTheOtherFiles) {
  ASSERT_EQ(Shell("ca65 --version >/dev/null 2>&1"), 0)
      << "ca65 is missing: scripts/install-deps installs the cc65 package";
  const TAtariScreen Screen = HandMadeScreen();
  const TBytes Fonts = FontFileBytes(Screen);
  const TBytes Codes = ScreenFileBytes(Screen);
  ASSERT_EQ(Fonts.size(), 2048u);
  ASSERT_EQ(Codes.size(), 1440u);
  // The name only goes into a comment; a name that would end the comment line must not
  // break the source.
  for (const std::string Name : {"/pics/sunset.asm", "/pics/two\nlines;.byte 1.asm"}) {
    SCOPED_TRACE(Name);
    TTempDir Dir;
    const TLinked Linked = Assemble(Dir, AssemblerSource(Screen, Name));
    ASSERT_FALSE(Linked.Binary.empty()) << Linked.Messages;
    EXPECT_EQ(Linked.Messages, "");
    // The offsets the comment at the top gives, from a 4 KB boundary.
    EXPECT_EQ(Linked.Labels.at("screen"), 0x4000u);
    EXPECT_EQ(Linked.Labels.at("row_set"), 0x45A0u);
    EXPECT_EQ(Linked.Labels.at("colors"), 0x4600u);
    EXPECT_EQ(Linked.Labels.at("fonts"), 0x4C00u);
    EXPECT_EQ(Linked.At("fonts", Fonts.size()), Fonts);
    EXPECT_EQ(Linked.At("screen", Codes.size()), Codes);
    EXPECT_EQ(Linked.At("colors", 1280), TBytes(Screen.Registers.begin(), Screen.Registers.end()));
    const char* const Tables[] = {"colbk", "colpf0", "colpf1", "colpf2", "colpf3"};
    for (unsigned Table = 0; Table < 5; ++Table)
      EXPECT_EQ(Linked.Labels.at(Tables[Table]), Linked.Labels.at("colors") + 256 * Table);
    EXPECT_EQ(Linked.At("row_set", 30), TBytes(Screen.RowSet.begin(), Screen.RowSet.end()));
    EXPECT_EQ(Linked.Labels.at("FONT_SETS"), 2u);
    EXPECT_EQ(Linked.Labels.at("PICTURE_LINES"), 232u);
  }
}

// A layer with every player's and missile's bits, colours and positions changing from line to
// line, over cells off both edges.
TPlayerLayer HandMadePlayers() {
  TPlayerLayer Players;
  Players.Priority = atari::PlayersOverPf23;
  for (std::size_t Y = 0; Y < atari::Lines; ++Y)
    for (std::size_t P = 0; P < 4; ++P) {
      TPlayerLine& Line = Players.Lines[Y];
      Line.Colors[P] = std::uint8_t((Y * 2 + P * 64) & 0xFE);
      Line.PlayerBits[P] = std::uint8_t(Y * 3 + P);
      Line.PlayerCell[P] = int((Y + P * 13) % 56) - 8;
      Line.MissileBits[P] = std::uint8_t((Y + P) % 4);
      Line.MissileCell[P] = int((Y * 5 + P) % 50) - 1;
    }
  return Players;
}

// The players' memory as PMBASE takes it: the missiles from $300, the players from $400 on,
// picture line 0 at scanline 8; missile m's two bits in bits 2m + 1 and 2m. The tables hold
// each line's colours and 32 + 4 x cell.
TEST(AssemblerSource, PlayersAssembleToTheirMemoryAndTables) {
  ASSERT_EQ(Shell("ca65 --version >/dev/null 2>&1"), 0);
  TAtariScreen Screen = HandMadeScreen();
  Screen.Players = HandMadePlayers();
  const TBytes Memory = PlayerFileBytes(Screen.Players);
  ASSERT_EQ(Memory.size(), 2048u);
  const TPlayerLine& Line = Screen.Players.Lines[100];
  EXPECT_EQ(Memory[0x400 + 108], Line.PlayerBits[0]);
  EXPECT_EQ(Memory[0x700 + 108], Line.PlayerBits[3]);
  EXPECT_EQ(Memory[0x300 + 108], Line.MissileBits[0] | Line.MissileBits[1] << 2 |
                                     Line.MissileBits[2] << 4 | Line.MissileBits[3] << 6);
  EXPECT_EQ(std::count(Memory.begin(), Memory.begin() + 0x300, 0), 0x300);

  TTempDir Dir;
  const TLinked Linked = Assemble(Dir, AssemblerSource(Screen, "/pics/players.asm"));
  ASSERT_FALSE(Linked.Binary.empty()) << Linked.Messages;
  EXPECT_EQ(Linked.Messages, "");
  // After the two sets, on the next 2 KB boundary.
  EXPECT_EQ(Linked.Labels.at("pmg"), 0x5800u);
  EXPECT_EQ(Linked.At("pmg", 2048), Memory);
  EXPECT_EQ(Linked.Labels.at("pm_colors"), 0x6000u);
  EXPECT_EQ(Linked.Labels.at("pm_positions"), 0x6400u);
  const char* const Tables[] = {"colpm0", "colpm1", "colpm2", "colpm3", "hposp0", "hposp1",
                                "hposp2", "hposp3", "hposm0", "hposm1", "hposm2", "hposm3"};
  for (std::size_t T = 0; T < 12; ++T) {
    SCOPED_TRACE(Tables[T]);
    const TBytes Table = Linked.At(Tables[T], 256);
    ASSERT_EQ(Table.size(), 256u);
    for (std::size_t Y = 0; Y < 240; ++Y) {
      const TPlayerLine& L = Screen.Players.Lines[Y];
      const std::size_t P = T % 4;
      const int Want = T < 4   ? L.Colors[P]
                       : T < 8 ? 32 + 4 * L.PlayerCell[P]
                               : 32 + 4 * L.MissileCell[P];
      EXPECT_EQ(Table[Y], Want) << "line " << Y;
    }
  }
  EXPECT_EQ(Linked.Labels.at("PLAYER_PRIORITY"), 8u);
  // The block as the viewer loads it is the same bytes.
  const TBytes Block = BlockBytes(Screen);
  EXPECT_EQ(TBytes(Linked.Binary.begin(), Linked.Binary.begin() + std::ptrdiff_t(Block.size())),
            Block);
}

TEST(AssemblerSource, RefusesToLinkOffA1KBoundary) {
  ASSERT_EQ(Shell("ca65 --version >/dev/null 2>&1"), 0);
  TTempDir Dir;
  // Anything before the source moves the sets off their boundary.
  const TLinked Linked = Assemble(Dir, "        .byte 0\n" + AssemblerSource(HandMadeScreen(), ""));
  EXPECT_TRUE(Linked.Binary.empty());
  EXPECT_NE(Linked.Messages.find("the picture must start on a 1 KB boundary"), std::string::npos)
      << Linked.Messages;
}
#endif

// A one-row picture's data files, as "Analyze BMP" writes them: two colours in stripes.
void WriteDataFiles(const std::string& Mic) {
  TBytes Bitmap(388, 0);
  for (std::size_t I = 0; I < 384; ++I)
    Bitmap[I] = I % 2 ? 0x55 : 0x1B;
  WriteBytes(Mic, Bitmap);
  WriteBytes(ChangeFileExt(Mic, ".inv"), TBytes(1440, 0));
  TBytes Registers(1280, 0);
  for (std::size_t Line = 0; Line < 8; ++Line)
    for (std::size_t Table = 0; Table < 5; ++Table)
      Registers[Table * 256 + Line] = std::uint8_t(0x16 + 0x20 * Table);
  WriteBytes(ChangeFileExt(Mic, ".col"), Registers);
}

TEST(ExportForAtari, WritesTheViewerAndTheDataBesideTheChosenName) {
  TTempDir Dir;
  const std::string Mic = Dir.File("data.mic");
  WriteDataFiles(Mic);
  const TAtariExport Export = ExportForAtari(Mic, Dir.File("picture.bmp"));
  const std::vector<std::string> Names = {"picture.xex",        "picture.fnt",
                                          "picture.scr",        "picture.asm",
                                          "picture_viewer.asm", "picture_viewer.cfg"};
  ASSERT_EQ(Export.Files.size(), 6u);
  for (std::size_t I = 0; I < 6; ++I)
    EXPECT_EQ(ExtractFileName(Export.Files[I]), Names[I]);
  const TBytes Xex = ReadBytes(Dir.File("picture.xex"));
  ASSERT_GE(Xex.size(), 2u);
  EXPECT_EQ(Xex[0], 0xFF);
  EXPECT_EQ(Xex[1], 0xFF);
  EXPECT_EQ(ReadBytes(Dir.File("picture.fnt")).size(), 1024u * std::size_t(Export.Sets));
  EXPECT_GE(Export.Sets, 1);
  EXPECT_EQ(ReadBytes(Dir.File("picture.scr")).size(), 1440u);
  EXPECT_EQ(ReadText(Dir.File("picture.asm")).rfind("; picture.asm\n", 0), 0u);
  // Nothing else: no temporary file stays behind.
  std::size_t Count = 0;
  for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Dir.Path()))
    ++Count;
  EXPECT_EQ(Count, 3u + 6u);

#ifndef _WIN32
  // The source gives a programmer what the other files and the colour file hold, byte for byte.
  ASSERT_EQ(Shell("ca65 --version >/dev/null 2>&1"), 0);
  const TTempDir Work;
  const TLinked Linked = Assemble(Work, ReadText(Dir.File("picture.asm")));
  ASSERT_FALSE(Linked.Binary.empty()) << Linked.Messages;
  const TBytes Fonts = ReadBytes(Dir.File("picture.fnt"));
  EXPECT_EQ(Linked.At("fonts", Fonts.size()), Fonts);
  EXPECT_EQ(Linked.At("screen", 1440), ReadBytes(Dir.File("picture.scr")));
  EXPECT_EQ(Linked.At("colors", 1280), ReadBytes(Dir.File("data.col")));
  EXPECT_EQ(Linked.Labels.at("FONT_SETS"), unsigned(Export.Sets));
#endif
}

#ifndef _WIN32
// Data files of a whole screen, as a row-by-row conversion writes them.
void WriteScreenFiles(const std::string& Mic, const TScreenData& Data) {
  WriteBytes(Mic, TBytes(Data.Bitmap.begin(), Data.Bitmap.end()));
  WriteBytes(ChangeFileExt(Mic, ".inv"), TBytes(Data.Inverse.begin(), Data.Inverse.end()));
  WriteBytes(ChangeFileExt(Mic, ".col"), TBytes(Data.Registers.begin(), Data.Registers.end()));
}

// Rows of new colours with random cells: the most sets and code, and rows that keep colours in
// other registers than the data files give them.
TScreenData RandomScreen(std::uint32_t Seed, int InverseOneIn, bool SharedColors) {
  std::mt19937 R(Seed);
  TScreenData Data;
  Data.Lines = 240;
  for (auto& Byte : Data.Bitmap)
    Byte = std::uint8_t(R());
  for (auto& Cell : Data.Inverse)
    Cell = R() % std::uint32_t(InverseOneIn) == 0 ? 0x80 : 0;
  for (std::size_t Row = 0; Row < 30; ++Row) {
    std::array<std::uint8_t, 5> Colors{};
    for (auto& C : Colors)
      C = std::uint8_t(SharedColors ? (R() % 6) * 0x22 : R() & 0xFE);
    for (std::size_t Table = 0; Table < 5; ++Table)
      for (std::size_t Line = 0; Line < 8; ++Line)
        Data.Registers[Table * 256 + Row * 8 + Line] = Colors[Table];
  }
  return Data;
}

// NAME_viewer.asm with NAME.asm, assembled and linked with NAME_viewer.cfg as its header says,
// gives NAME.xex byte for byte.
TEST(ExportForAtari, TheViewersSourceAssemblesToTheViewer) {
  ASSERT_EQ(Shell("ca65 --version >/dev/null 2>&1"), 0)
      << "ca65 is missing: scripts/install-deps installs the cc65 package";
  struct TCase {
    const char* Name;
    TScreenData Data;
  };
  TScreenData Steady;
  Steady.Lines = 240;
  Steady.Bitmap.fill(0x1B);
  Steady.Registers.fill(0x46);
  TScreenData WithPlayers = RandomScreen(5, 4, false);
  WithPlayers.Players = HandMadePlayers();
  const TCase Cases[] = {
      {"one cell everywhere", Steady},
      {"a set every two rows, new colours every row", RandomScreen(3, 2, false)},
      {"few colours moving between the rows' registers", RandomScreen(4, 3, true)},
      {"players and missiles", WithPlayers},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempDir Dir;
    WriteScreenFiles(Dir.File("data.mic"), Case.Data);
    const TAtariExport Export =
        ExportForAtari(Dir.File("data.mic"), Dir.File("my picture.png"), Case.Data.Players);
    // The players' memory beside the others where there are players, nothing more where not.
    EXPECT_EQ(Export.Files.size(), Case.Data.Players.Empty() ? 6u : 7u);
    EXPECT_EQ(fs::exists(Dir.File("my picture.pmg")), !Case.Data.Players.Empty());
    if (!Case.Data.Players.Empty()) {
      EXPECT_EQ(ReadBytes(Dir.File("my picture.pmg")), PlayerFileBytes(Case.Data.Players));
    }
    const std::string Source = ReadText(Dir.File("my picture_viewer.asm"));
    const std::string Header = Source.substr(0, Source.find("\n\n"));
    EXPECT_NE(Header.find(";   ca65 my picture_viewer.asm\n"), std::string::npos) << Header;
    EXPECT_NE(Header.find(";   ld65 -C my picture_viewer.cfg -o my picture.xex "
                          "my picture_viewer.o\n"),
              std::string::npos)
        << Header;
    EXPECT_NE(Source.find(".include \"my picture.asm\""), std::string::npos);
    const std::string Log = Quote(Dir.File("log.txt"));
    ASSERT_EQ(
        Shell("cd " + Quote(Dir.Path().string()) + " && ca65 'my picture_viewer.asm' >" + Log +
              " 2>&1 && ld65 -C 'my picture_viewer.cfg' -o built.xex 'my picture_viewer.o' >>" +
              Log + " 2>&1"),
        0)
        << ReadText(Dir.File("log.txt"));
    EXPECT_EQ(ReadText(Dir.File("log.txt")), "");
    EXPECT_EQ(ReadBytes(Dir.File("built.xex")), ReadBytes(Dir.File("my picture.xex")));
  }
}
#endif

TEST(ExportForAtari, FailsNamingTheFileAndLeavesEveryOldFileAsItWas) {
  struct TCase {
    const char* Name;
    std::function<void(const TTempDir&)> Spoil;
    std::string File;   // the file the message names
    std::string Reason; // and why
    std::string Picture = "pic.bmp";
  };
  const TCase Cases[] = {
      {"missing colours", [](const TTempDir& D) { fs::remove(D.File("pic.col")); }, "pic.col",
       "File not found"},
      {"short inverse map", [](const TTempDir& D) { WriteBytes(D.File("pic.inv"), TBytes(10)); },
       "pic.inv", "Wrong size: 10 bytes, expected 1440 bytes"},
      {"folder in the way", [](const TTempDir& D) { fs::create_directory(D.File("pic.asm")); },
       "pic.asm", "Is a folder, not a file"},
      {"picture of a written name", [](const TTempDir& D) { WriteBytes(D.File("pic.scr"), {7}); },
       "pic.scr", "The export would replace the picture or its data", "pic.scr"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempDir Dir;
    WriteDataFiles(Dir.File("pic.mic"));
    // An earlier export's files, which a failed one must not touch.
    for (const char* Old : {"pic.xex", "pic.fnt", "pic.scr"})
      WriteBytes(Dir.File(Old), TBytes{1, 2, 3});
    Case.Spoil(Dir);
    std::set<fs::path> Before;
    for (const auto& Entry : fs::directory_iterator(Dir.Path()))
      Before.insert(Entry.path());
    try {
      ExportForAtari(Dir.File("pic.mic"), Dir.File(Case.Picture));
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& Error) {
      EXPECT_EQ(Error.what(), Case.Reason + ": \"" + Dir.File(Case.File) + "\"");
    }
    std::set<fs::path> After;
    for (const auto& Entry : fs::directory_iterator(Dir.Path()))
      After.insert(Entry.path());
    EXPECT_EQ(After, Before);
    for (const char* Old : {"pic.xex", "pic.fnt"})
      EXPECT_EQ(ReadBytes(Dir.File(Old)), (TBytes{1, 2, 3})) << Old;
    EXPECT_EQ(ReadBytes(Dir.File("pic.scr")),
              (Case.Picture == "pic.scr" ? TBytes{7} : TBytes{1, 2, 3}));
  }
}

TEST(ExportForAtari, IsDescribedByWhatItWroteAndHowWellTheAtariShowsIt) {
  struct TCase {
    int Sets, ExactLines;
    std::string Text;
  };
  const TCase Cases[] = {
      {1, 240,
       "wrote a.xex, a.fnt, a.scr, a.asm: 1 character set, 240 of 240 lines in all their colours"},
      {3, 236,
       "wrote a.xex, a.fnt, a.scr, a.asm: 3 character sets, 236 of 240 lines in all their "
       "colours"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(DescribeExport(
                  {{"/x/a.xex", "/x/a.fnt", "/x/a.scr", "/x/a.asm"}, Case.Sets, Case.ExactLines}),
              Case.Text);
}

} // namespace
} // namespace quorvel
