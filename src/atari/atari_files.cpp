/*
 * Turns a converted screen into the files of an Atari export: the bytes of the font, screen-code
 * and player files, one ca65 source that lays them all out as a single block, and a short summary.
 * ExportForAtari drives it. It reads the screen data for a bitmap and attaches the caller's player
 * layer. It then builds the screen and its register schedule and renders every output in memory.
 * It refuses outputs that would land on the picture or on OutputName, and only then hands them all
 * to ReplaceFiles. BlockBytes and AssemblerSource describe the same layout: the block offsets,
 * zero gaps and table orders in each must stay in step.
 */
#include "atari/atari_files.h"

#include "atari/register_schedule.h"
#include "atari/viewer_xex.h"
#include "files/errors.h"
#include "files/file_services.h"
#include "files/replace_files.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace quorvel {

namespace {

using atari::CharacterBytes;
// Bytes per .byte line of the source.
constexpr int BytesPerLine = 16;

using block::ColorsEnd;
using block::ColorsOffset;
using block::FontsOffset;
using block::RowSetOffset;

// Gives "$" followed by IntToHex's four-digit form, the way ca65 and the header comments write
// block offsets and register addresses.
std::string Hex4(int Value) {
  std::string Text(1, '$');
  Text += IntToHex(std::uint32_t(Value), 4);
  return Text;
}

// Writes one ca65 .byte line with every byte as $hh, comma-separated. A non-empty Comment goes
// after " ; " on the same line.
void WriteBytes(std::ostream& Out, const std::uint8_t* Bytes, int Count,
                const std::string& Comment = "") {
  Out << "        .byte   ";
  for (int I = 0; I < Count; ++I)
    Out << (I ? ",$" : "$") << IntToHex(Bytes[I], 2);
  if (!Comment.empty())
    Out << " ; " << Comment;
  Out << '\n';
}

// Splits Count bytes into .byte lines of 16, the last taking the remainder. For example, the 30
// row_set bytes give lines of 16 and 14, and a 48-code screen row gives three lines of 16.
void WriteTable(std::ostream& Out, const std::uint8_t* Bytes, int Count) {
  for (int I = 0; I < Count; I += BytesPerLine)
    WriteBytes(Out, Bytes + I, std::min(BytesPerLine, Count - I));
}

// A file name goes into a comment: nothing in it may end the line.
std::string CommentText(const std::string& Text) {
  // Control characters and DEL become '?'. Bytes from 0x80 up are kept, so names in multi-byte
  // encodings pass unchanged.
  std::string Safe = Text;
  for (char& C : Safe)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
      C = '?';
  return Safe;
}

// Equal strings count as the same file without touching the disk. Otherwise
// std::filesystem::equivalent decides, and its error is dropped. When a path does not exist yet,
// equivalent fails and this gives false, so new output names pass.
bool SameFile(const std::string& A, const std::string& B) {
  std::error_code Ignored;
  return A == B || std::filesystem::equivalent(ToPath(A), ToPath(B), Ignored);
}

// Entry i labels table i of Screen.Registers and goes with atari::reg::Color[i] and
// RegisterRoles[i]. The header comments and the colour tables of the source rely on this shared
// order.
const char* const RegisterLabels[screen::RegisterTables] = {"colbk", "colpf0", "colpf1", "colpf2",
                                                            "colpf3"};
const char* const RegisterRoles[screen::RegisterTables] = {
    "bit pair 00", "bit pair 01", "bit pair 10", "bit pair 11 of an ordinary character",
    "bit pair 11 of an inverse character"};

} // namespace

// The buffer starts as FontsOffset zero bytes, and the codes, row sets and registers are copied to
// their offsets. The gaps between them stay zero, matching the .res gaps in AssemblerSource. Each
// region must fit before the next offset, since std::copy checks no bounds.
std::vector<std::uint8_t> BlockBytes(const TAtariScreen& Screen) {
  std::vector<std::uint8_t> Bytes(std::size_t(FontsOffset), 0);
  std::copy(Screen.Codes.begin(), Screen.Codes.end(), Bytes.begin());
  std::copy(Screen.RowSet.begin(), Screen.RowSet.end(), Bytes.begin() + RowSetOffset);
  std::copy(Screen.Registers.begin(), Screen.Registers.end(), Bytes.begin() + ColorsOffset);
  const std::vector<std::uint8_t> Fonts = FontFileBytes(Screen);
  Bytes.insert(Bytes.end(), Fonts.begin(), Fonts.end());
  // Without players the block ends right after the last character set.
  if (Screen.Players.Empty())
    return Bytes;
  // The number of sets moves the player area, so the zero padding between the fonts and
  // PlayersOffset varies. AssemblerSource emits the same padding as a .res line.
  Bytes.resize(std::size_t(block::PlayersOffset(int(Screen.Sets.size()))), 0);
  const std::vector<std::uint8_t> Players = PlayerFileBytes(Screen.Players);
  const std::vector<std::uint8_t> Tables = PlayerTableBytes(Screen.Players);
  Bytes.insert(Bytes.end(), Players.begin(), Players.end());
  Bytes.insert(Bytes.end(), Tables.begin(), Tables.end());
  return Bytes;
}

// Builds the player/missile memory image as a zeroed PlayerMemoryBytes buffer, one byte per
// scanline per player. Only the scanlines holding picture lines are written, so everything above
// and below them stays 0.
std::vector<std::uint8_t> PlayerFileBytes(const TPlayerLayer& Players) {
  std::vector<std::uint8_t> Bytes(atari::PlayerMemoryBytes, 0);
  for (int Y = 0; Y < atari::Lines; ++Y) {
    const TPlayerLine& Line = Players.Lines[std::size_t(Y)];
    // Picture line Y sits FirstPictureScanline scanlines down in each player's area, so that the
    // sprites line up with the picture on screen.
    const int Scanline = atari::FirstPictureScanline + Y;
    std::uint8_t Missiles = 0;
    for (int P = 0; P < atari::Players; ++P) {
      Bytes[std::size_t(atari::PlayerMemory + P * atari::PlayerMemoryStride + Scanline)] =
          Line.PlayerBits[std::size_t(P)];
      // Missile m's two bits are bits 2m + 1 (its left cell) and 2m.
      Missiles |= std::uint8_t((Line.MissileBits[std::size_t(P)] & 3) << (2 * P));
    }
    // One byte holds all four missiles' bit pairs for the scanline. For example, MissileBits {1,
    // 0, 3, 0} gives 1 | 3 << 4 = 0x31.
    Bytes[std::size_t(atari::MissileMemory + Scanline)] = Missiles;
  }
  return Bytes;
}

// Builds PlayerTables tables of RegisterTableSize bytes, addressed as table T, line Y. Tables 0-3
// hold the player colours cut to ColorBits, 4-7 the player positions and 8-11 the missile
// positions, both from CellPosition. Entries past atari::Lines stay 0. The Labels list in
// AssemblerSource follows this order.
std::vector<std::uint8_t> PlayerTableBytes(const TPlayerLayer& Players) {
  std::vector<std::uint8_t> Bytes(std::size_t(block::PlayerTables) * screen::RegisterTableSize, 0);
  const auto Table = [&](int T, int Y) -> std::uint8_t& {
    return Bytes[std::size_t(T) * screen::RegisterTableSize + std::size_t(Y)];
  };
  for (int Y = 0; Y < atari::Lines; ++Y) {
    const TPlayerLine& Line = Players.Lines[std::size_t(Y)];
    for (int P = 0; P < atari::Players; ++P) {
      Table(P, Y) = Line.Colors[std::size_t(P)] & atari::ColorBits;
      Table(4 + P, Y) = std::uint8_t(atari::CellPosition(Line.PlayerCell[std::size_t(P)]));
      Table(8 + P, Y) = std::uint8_t(atari::CellPosition(Line.MissileCell[std::size_t(P)]));
    }
  }
  return Bytes;
}

// Concatenates the sets in order, so set n starts n * SetBytes into the font file, as the row_set
// values expect.
std::vector<std::uint8_t> FontFileBytes(const TAtariScreen& Screen) {
  std::vector<std::uint8_t> Bytes;
  Bytes.reserve(Screen.Sets.size() * atari::SetBytes);
  for (const auto& Set : Screen.Sets)
    Bytes.insert(Bytes.end(), Set.begin(), Set.end());
  return Bytes;
}

// The screen file is the screen codes exactly as they are, with no header.
std::vector<std::uint8_t> ScreenFileBytes(const TAtariScreen& Screen) {
  return {Screen.Codes.begin(), Screen.Codes.end()};
}

// Writes the block as data-only ca65 source. A header comment carries offsets computed from the
// same constants BlockBytes uses, and is followed by exports, constants, layout assertions, and
// labelled .byte tables with .res gaps. Base, the file name without its extension, names the
// companion files in the comments.
std::string AssemblerSource(const TAtariScreen& Screen, const std::string& FileName) {
  const std::string Name = CommentText(ExtractFileName(FileName));
  const std::string Base = ChangeFileExt(Name, "");
  std::ostringstream Out;
  // The screen comes first and the sets last: from a 4 KB boundary, where a program puts such
  // a block, the screen never crosses the next one (ANTIC's memory counter would wrap there),
  // the colour tables start on pages and the sets on 1 KB, whatever their number.
  Out << "; " << Name << "\n"
      << "; A picture for the Atari's ANTIC mode 4 with a wide playfield: 48 x 30 characters\n"
         "; of 4 x 8 pixels on 240 scanlines, made by Quorvel Creator.\n"
         ";\n"
         "; Data only, for ca65 as it stands: .include it where your program wants the\n"
         "; picture, or assemble it on its own and link it. Every label is exported. Put it\n"
         "; on a 4 KB boundary ($4000, $8000, ...): the link fails unless it starts on 1 KB,\n"
         "; and warns when the screen crosses 4 KB (a display list then needs a second LMS).\n"
         ";\n"
         "; offset  label     contents\n"
         "; $0000   screen    30 rows of 48 character codes, bit 7 set for an inverse\n"
         ";                   character: the bytes of "
      << Base << ".scr\n"
      << "; " << Hex4(RowSetOffset)
      << "   row_set   30 bytes, the set each row uses: store >fonts + 4 * set in\n"
      << ";                   CHBASE ($" << IntToHex(atari::reg::CHBASE, 4)
      << ") before the row's first scanline\n"
      << "; " << Hex4(ColorsOffset)
      << "   colors    five colour tables of 256 bytes, one byte per scanline 0-239 of\n"
         ";                   the picture, 240-255 are 0: the colours of "
      << Base
      << ".col, each in\n"
         ";                   the register whose bit pair the row's characters use for it\n";
  // Writes one header line per colour table, its label padded to 8 columns and its upper-case
  // register name to 7. For example, "colpf0" gets two spaces and "COLPF0" one.
  for (int Table = 0; Table < screen::RegisterTables; ++Table) {
    const std::string Label = RegisterLabels[Table];
    std::string Register = Label;
    for (char& C : Register)
      C = char(std::toupper(static_cast<unsigned char>(C)));
    Out << "; " << Hex4(ColorsOffset + Table * screen::RegisterTableSize) << "     " << Label
        << std::string(8 - Label.size(), ' ') << Register << std::string(7 - Register.size(), ' ')
        << "($" << IntToHex(atari::reg::Color[Table], 4) << "), " << RegisterRoles[Table] << "\n";
  }
  Out << "; " << Hex4(FontsOffset)
      << "   fonts     FONT_SETS character sets of 128 characters, 8 bytes each, 1 KB\n"
         ";                   a set: the bytes of "
      << Base << ".fnt\n";
  // The header lines, exports, PLAYER_PRIORITY and pmg data all depend on this one flag. The
  // source therefore exports only labels it also defines.
  const bool WithPlayers = !Screen.Players.Empty();
  const int Sets = int(Screen.Sets.size());
  if (WithPlayers)
    Out << "; " << Hex4(block::PlayersOffset(Sets))
        << "   pmg       the players and missiles, 2 KB as PMBASE ($"
        << IntToHex(atari::reg::PMBASE, 4)
        << ") takes them at single-line\n"
           ";                   resolution: the missiles from +$300, players 0-3 from +$400,\n"
           ";                   +$500, +$600, +$700, a byte per scanline (the picture's line 0\n"
           ";                   is scanline 8): the bytes of "
        << Base << atari::PlayerExtension << "\n"
        << "; " << Hex4(block::PlayerTablesOffset(Sets))
        << "   pm_colors four tables of 256 bytes, colpm0-colpm3: COLPM0-3 ($"
        << IntToHex(atari::reg::COLPM0, 4) << "-$" << IntToHex(atari::reg::COLPM0 + 3, 4)
        << ")\n"
           ";                   on each scanline 0-239, a player's and its missile's colour\n"
        << "; " << Hex4(block::PlayerTablesOffset(Sets) + 4 * screen::RegisterTableSize)
        << "   pm_positions  eight tables of 256 bytes, hposp0-hposp3 and hposm0-hposm3:\n"
           ";                   HPOSP0-3 ($"
        << IntToHex(atari::reg::HPOSP0, 4) << "-$" << IntToHex(atari::reg::HPOSP0 + 3, 4)
        << ") and HPOSM0-3 ($" << IntToHex(atari::reg::HPOSM0, 4) << "-$"
        << IntToHex(atari::reg::HPOSM0 + 3, 4)
        << ") on each scanline,\n"
           ";                   32 + 4 x the cell of the first bit\n";
  Out << ";\n"
         ";   FONT_SETS      the number of character sets\n"
         ";   PICTURE_LINES  the scanlines the picture covers; the rows below it are black\n";
  if (WithPlayers)
    Out << ";   PLAYER_PRIORITY  PRIOR's value ($" << IntToHex(atari::reg::PRIOR, 4)
        << "): $04 players under the whole playfield, showing\n"
           ";                  where it shows COLBK, $08 over COLPF2 and COLPF3 as well\n";
  Out << ";\n"
         "; A pixel is a bit pair, the leftmost in bits 7-6 of a character's byte. The colour\n"
         "; registers take new values on every scanline. In a wide playfield there is time\n"
         "; for 5 register writes before the first pixel of a scanline, but only for 4 on\n"
         "; the first two scanlines of a character row. The sets put a row's colours of bit\n"
         "; pairs 00, 01 and 10 in whichever of COLBK, COLPF0 and COLPF1 saves writes where a\n"
         "; row starts; the tables follow them. "
      << Base
      << "_viewer.asm is a whole display program\n"
         "; built on this file.\n";
  if (WithPlayers)
    Out << ";\n"
           "; Players and missiles at quadruple width (SIZEP0-3 = 3, SIZEM = $FF): a bit is one\n"
           "; character cell, a player 8 cells, a missile 2; player 0 and its missile in front.\n"
           "; Their colours and positions change between scanlines as the tables say, under the\n"
           "; same budget as the playfield's colours; their DMA (DMACTL $1C, GRACTL 3) leaves one\n"
           "; write fewer on every scanline.\n";
  Out << "\n"
         "        .export screen, row_set, colors, colbk, colpf0, colpf1, colpf2, colpf3, fonts\n"
         "        .export FONT_SETS, PICTURE_LINES\n";
  if (WithPlayers)
    Out << "        .export pmg, pm_colors, colpm0, colpm1, colpm2, colpm3, pm_positions\n"
           "        .export hposp0, hposp1, hposp2, hposp3, hposm0, hposm1, hposm2, hposm3\n"
           "        .export PLAYER_PRIORITY\n";
  Out << "\n"
      << "FONT_SETS = " << Screen.Sets.size() << '\n'
      << "PICTURE_LINES = " << Screen.Lines << '\n';
  if (WithPlayers)
    Out << "PLAYER_PRIORITY = $" << IntToHex(Screen.Players.Priority, 2) << '\n';
  // 1439 is the offset of the last byte of the 30 x 48 = 1440-byte screen, so the warning fires
  // when the screen's first and last bytes lie in different 4 KB pages.
  Out << "\n"
         "        .assert (screen & $03FF) = 0, error, \"the picture must start on a 1 KB "
         "boundary\"\n"
         "        .assert (screen & $F000) = ((screen + 1439) & $F000), warning, \"the screen "
         "crosses a 4 KB boundary: the display list needs a second LMS\"\n"
         "\nscreen:\n";
  // Each screen row is preceded by a comment naming its set, then its codes are written as .byte
  // lines.
  for (int Row = 0; Row < atari::Rows; ++Row) {
    Out << "; row " << Row << ", set " << int(Screen.RowSet[std::size_t(Row)]) << '\n';
    WriteTable(Out, Screen.Codes.data() + Row * atari::Columns, atari::Columns);
  }
  Out << "\nrow_set:\n";
  WriteTable(Out, Screen.RowSet.data(), atari::Rows);
  // The .res fills the distance from the end of row_set to ColorsOffset, so that the colors label
  // lands where BlockBytes puts the registers.
  Out << "        .res    " << Hex4(ColorsOffset) << " - " << Hex4(RowSetOffset) << " - "
      << atari::Rows
      << "\n"
         "\ncolors:\n";
  for (int Table = 0; Table < screen::RegisterTables; ++Table) {
    Out << RegisterLabels[Table] << ":\n";
    WriteTable(Out, Screen.Registers.data() + Table * screen::RegisterTableSize,
               screen::RegisterTableSize);
  }
  // This .res pads from the end of the colour tables to FontsOffset, the block offset of the first
  // set.
  Out << "        .res    " << Hex4(FontsOffset) << " - " << Hex4(ColorsEnd)
      << "\n"
         "\nfonts:\n";
  // Each character gets its own .byte line, commented with its code in hex.
  for (std::size_t Set = 0; Set < Screen.Sets.size(); ++Set) {
    Out << "; set " << Set << '\n';
    for (int Code = 0; Code < atari::SetCharacters; ++Code)
      WriteBytes(Out, Screen.Sets[Set].data() + Code * CharacterBytes, CharacterBytes,
                 "$" + IntToHex(std::uint64_t(Code), 2));
  }
  // Padding between the fonts and the players is emitted only when there is a gap. The assertion
  // then checks the 2 KB alignment that PMBASE needs.
  if (WithPlayers) {
    const int FontsEnd = FontsOffset + Sets * atari::SetBytes;
    if (block::PlayersOffset(Sets) > FontsEnd)
      Out << "        .res    " << Hex4(block::PlayersOffset(Sets)) << " - " << Hex4(FontsEnd)
          << '\n';
    Out << "\n        .assert (pmg & $07FF) = 0, error, \"the players must start on a 2 KB "
           "boundary: put the picture on a 4 KB boundary\"\n"
           "\npmg:\n";
    const std::vector<std::uint8_t> Memory = PlayerFileBytes(Screen.Players);
    const char* const Parts[] = {"missiles", "player 0", "player 1", "player 2", "player 3"};
    // The first MissileMemory bytes of the 2 KB player area are reserved unused. The missile area
    // then follows, and after it players 0-3, each one PlayerMemoryStride long.
    Out << "        .res    " << Hex4(atari::MissileMemory) << " ; unused\n";
    for (int Part = 0; Part < 5; ++Part) {
      Out << "; " << Parts[Part] << '\n';
      WriteTable(Out, Memory.data() + atari::MissileMemory + Part * atari::PlayerMemoryStride,
                 atari::PlayerMemoryStride);
    }
    const std::vector<std::uint8_t> Tables = PlayerTableBytes(Screen.Players);
    const char* const Labels[block::PlayerTables] = {"colpm0", "colpm1", "colpm2", "colpm3",
                                                     "hposp0", "hposp1", "hposp2", "hposp3",
                                                     "hposm0", "hposm1", "hposm2", "hposm3"};
    // The pm_colors label opens tables 0-3 and pm_positions opens tables 4-11. Each table also
    // gets its own label.
    for (int Table = 0; Table < block::PlayerTables; ++Table) {
      if (Table == 0)
        Out << "\npm_colors:\n";
      if (Table == 4)
        Out << "\npm_positions:\n";
      Out << Labels[Table] << ":\n";
      WriteTable(Out, Tables.data() + Table * screen::RegisterTableSize, screen::RegisterTableSize);
    }
  }
  return Out.str();
}

// Every output is built in memory before anything is written: nothing in this function touches
// disk before ReplaceFiles. A throw from the reading, building or name check therefore leaves
// existing files as they were.
TAtariExport ExportForAtari(const std::string& BitmapFileName, const std::string& OutputName,
                            const TPlayerLayer& Players) {
  TScreenData Data = ReadScreenFiles(BitmapFileName);
  Data.Players = Players;
  const TAtariScreen Screen = BuildAtariScreen(Data);
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);

  TAtariExport Export;
  Export.Sets = int(Screen.Sets.size());
  Export.ExactLines = Schedule.ExactLines;
  const std::vector<std::uint8_t> Xex = BuildViewerXex(Screen, Schedule);
  const std::vector<std::uint8_t> Fonts = FontFileBytes(Screen);
  const std::vector<std::uint8_t> Codes = ScreenFileBytes(Screen);
  const std::string AsmName = ChangeFileExt(OutputName, atari::AssemblerExtension);
  const std::string Source = AssemblerSource(Screen, AsmName);
  const std::string ViewerName = ChangeFileExt(OutputName, atari::ViewerSourceSuffix);
  const std::string Viewer = ViewerSource(Screen, Schedule, AsmName, ViewerName);
  const std::string Config = ViewerLinkerConfig();
  // The order is fixed: Replaced below takes indices 0-5 by position, and the player file is index
  // 6 only when players exist.
  Export.Files = {ChangeFileExt(OutputName, atari::XexExtension),
                  ChangeFileExt(OutputName, atari::FontExtension),
                  ChangeFileExt(OutputName, atari::ScreenExtension),
                  AsmName,
                  ViewerName,
                  ChangeFileExt(OutputName, atari::ViewerConfigSuffix)};
  // Whether the player file is written depends on the caller's layer, the same layer that was
  // attached to Data above.
  const bool WithPlayers = !Players.Empty();
  const std::vector<std::uint8_t> Memory =
      WithPlayers ? PlayerFileBytes(Players) : std::vector<std::uint8_t>();
  if (WithPlayers)
    Export.Files.push_back(ChangeFileExt(OutputName, atari::PlayerExtension));
  // A picture named like one of the files (say title.asm) must not be replaced by it.
  for (const std::string& File : Export.Files)
    for (const std::string& Source : {OutputName, BitmapFileName})
      if (SameFile(File, Source))
        throw EInOutError(File, "The export would replace the picture or its data");
  // The entries point into Xex, Fonts, Codes, Source, Viewer, Config and Memory. These locals
  // outlive the ReplaceFiles call, which writes every file in one call.
  std::vector<TFileBytes> Replaced = {
      {Export.Files[0], Xex.data(), Xex.size()},
      {Export.Files[1], Fonts.data(), Fonts.size()},
      {Export.Files[2], Codes.data(), Codes.size()},
      {Export.Files[3], reinterpret_cast<const std::uint8_t*>(Source.data()), Source.size()},
      {Export.Files[4], reinterpret_cast<const std::uint8_t*>(Viewer.data()), Viewer.size()},
      {Export.Files[5], reinterpret_cast<const std::uint8_t*>(Config.data()), Config.size()}};
  if (WithPlayers)
    Replaced.push_back({Export.Files[6], Memory.data(), Memory.size()});
  ReplaceFiles(Replaced);
  return Export;
}

// Lists the written files by name only, then the counts. For example, Sets 1 and ExactLines 230
// give "…: 1 character set, 230 of <atari::Lines> lines in all their colours", with no plural s
// for a single set.
std::string DescribeExport(const TAtariExport& Export) {
  std::string Text = "wrote ";
  for (std::size_t I = 0; I < Export.Files.size(); ++I)
    Text += (I ? ", " : "") + ExtractFileName(Export.Files[I]);
  return Text + ": " + std::to_string(Export.Sets) + " character set" +
         (Export.Sets == 1 ? "" : "s") + ", " + std::to_string(Export.ExactLines) + " of " +
         std::to_string(atari::Lines) + " lines in all their colours";
}

} // namespace quorvel
