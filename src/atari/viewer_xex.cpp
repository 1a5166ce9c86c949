// The viewer: a binary-load program that shows one converted screen on a 64 KB XL/XE until a
// key is pressed, then returns to DOS through DOSVEC (run without DOS, the OS shows its own
// start screen there).
//
// All of its 6502 code is here, written through a small assembler that keeps the source line
// of every instruction beside its bytes: the .xex and NAME_viewer.asm come from the one
// program, so the source a programmer reads is the program that runs. There is no run-time
// loop over the picture: every scanline has its own straight-line code that loads the next
// colours as immediates, waits for horizontal blank with WSYNC and stores them, because wide
// mode 4 leaves too few cycles for anything else and a loop slips a line at every character
// row. The values and the order of the writes come from the register schedule, which already
// kept every line within the cycle budget.

#include "atari/viewer_xex.h"

#include "atari/atari_files.h"
#include "files/file_services.h"

#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quorvel {

namespace {

using namespace atari::reg;

// DMACTL: wide playfield (3) with display-list DMA ($20); no player/missile DMA, which would
// take the very cycles the row's first line writes in.
constexpr std::uint8_t WideDisplay = 0x23;
// With players and missiles: their DMA at single-line resolution as well ($1C).
constexpr std::uint8_t WideDisplayWithPlayers = 0x3F;
constexpr std::uint8_t PlayersAndMissiles = 0x03;                       // GRACTL
constexpr std::uint8_t QuadrupleWidth = 0x03, QuadrupleMissiles = 0xFF; // SIZEP0-3, SIZEM
// VCOUNT counts pairs of scanlines. 124 is scanline 248, the first after the picture
// (scanlines 8-247); 3 is scanlines 6-7, just before it.
constexpr std::uint8_t AfterPicture = 124, BeforePicture = 3;

// ANTIC display-list instructions.
constexpr std::uint8_t Mode4 = 0x04, LoadMemoryScan = 0x40, JumpAndWait = 0x41;

// CPU cycles of the instructions the line code uses.
constexpr int ImmediateCycles = 2, StoreCycles = 4;

std::uint8_t Low(std::uint16_t Address) {
  return std::uint8_t(Address & 0xFF);
}
std::uint8_t High(std::uint16_t Address) {
  return std::uint8_t(Address >> 8);
}
std::string Hex(unsigned Value, int Digits) {
  return "$" + IntToHex(Value, Digits);
}

// The machine's addresses the viewer uses, by the names the source gives them.
struct TEquate {
  const char* Name;
  std::uint16_t Address;
  const char* Meaning;
};
const TEquate Equates[] = {
    {"COLPF0", COLPF0, "colour of bit pair 01"},
    {"COLPF1", COLPF1, "colour of bit pair 10"},
    {"COLPF2", COLPF2, "colour of bit pair 11"},
    {"COLPF3", COLPF3, "colour of bit pair 11 in an inverse character"},
    {"COLBK", COLBK, "colour of bit pair 00"},
    {"SKSTAT", SKSTAT, "bit 2 is 0 while a key is held down"},
    {"DMACTL", DMACTL, "ANTIC's DMA and playfield width"},
    {"CHACTL", CHACTL, "character display control"},
    {"DLISTL", DLISTL, "display list address, low byte"},
    {"DLISTH", DLISTH, "display list address, high byte"},
    {"CHBASE", CHBASE, "high byte of the character set's address"},
    {"WSYNC", WSYNC, "a store waits for the next horizontal blank"},
    {"VCOUNT", VCOUNT, "scanline / 2"},
    {"NMIEN", NMIEN, "non-maskable interrupts on or off"},
    {"DOSVEC", DOSVEC, "where DOS wants control back"},
    {"CH", CH, "the OS's last key, $FF for none"},
    {"RUNAD", RUNAD, "a program's start address, set by loading it"},
};
// Only a viewer with players and missiles names these.
using namespace atari::reg;
const TEquate PlayerEquates[] = {
    {"HPOSP0", HPOSP0, "player 0's position; HPOSP1-3 follow"},
    {"HPOSP1", HPOSP0 + 1, "player 1's position"},
    {"HPOSP2", HPOSP0 + 2, "player 2's position"},
    {"HPOSP3", HPOSP0 + 3, "player 3's position"},
    {"HPOSM0", HPOSM0, "missile 0's position"},
    {"HPOSM1", HPOSM0 + 1, "missile 1's position"},
    {"HPOSM2", HPOSM0 + 2, "missile 2's position"},
    {"HPOSM3", HPOSM0 + 3, "missile 3's position"},
    {"SIZEP0", SIZEP0, "player 0's width, 3 quadruple"},
    {"SIZEP1", SIZEP0 + 1, "player 1's width"},
    {"SIZEP2", SIZEP0 + 2, "player 2's width"},
    {"SIZEP3", SIZEP0 + 3, "player 3's width"},
    {"SIZEM", SIZEM, "the missiles' widths, two bits each"},
    {"GRAFP0", GRAFP0, "player 0's shape as GTIA holds it"},
    {"GRAFP1", GRAFP0 + 1, "player 1's shape"},
    {"GRAFP2", GRAFP0 + 2, "player 2's shape"},
    {"GRAFP3", GRAFP0 + 3, "player 3's shape"},
    {"GRAFM", GRAFM, "the missiles' shapes"},
    {"COLPM0", COLPM0, "colour of player 0 and missile 0"},
    {"COLPM1", COLPM0 + 1, "colour of player 1 and missile 1"},
    {"COLPM2", COLPM0 + 2, "colour of player 2 and missile 2"},
    {"COLPM3", COLPM0 + 3, "colour of player 3 and missile 3"},
    {"PRIOR", PRIOR, "priority of the players and the playfield"},
    {"GRACTL", GRACTL, "players' and missiles' DMA into GTIA"},
    {"PMBASE", PMBASE, "high byte of the players' memory, on 2 KB"},
};

struct TAddress {
  std::uint16_t Value;
  std::string Text;
};
TAddress Hw(std::uint16_t Address) {
  for (const TEquate& E : Equates)
    if (E.Address == Address)
      return {Address, E.Name};
  for (const TEquate& E : PlayerEquates)
    if (E.Address == Address)
      return {Address, E.Name};
  throw std::logic_error("viewer: no name for " + Hex(Address, 4));
}

struct TImmediate {
  std::uint8_t Value;
  std::string Text;
};
TImmediate Imm(int Value) {
  return {std::uint8_t(Value), Hex(unsigned(Value & 0xFF), 2)};
}

// Just the instructions the viewer uses, with labels for branches and jumps, each one written
// as bytes and as a line of ca65 source.
class TAssembler {
public:
  explicit TAssembler(std::uint16_t Origin) : FOrigin(Origin) {}

  std::uint16_t Here() const { return std::uint16_t(FOrigin + FBytes.size()); }
  void Label(const std::string& Name, const std::string& Comment = "") {
    FLabels[Name] = Here();
    Line(Name + ":", Comment);
  }
  std::uint16_t Address(const std::string& Name) const { return FLabels.at(Name); }
  // A comment of its own line, or an empty line where Text is empty.
  void Note(const std::string& Text = "") { FSource += Text.empty() ? "\n" : "; " + Text + "\n"; }

  void Lda(const TImmediate& V, const std::string& C = "") { Op(0xA9, "lda", V, C); }
  void Ldx(const TImmediate& V, const std::string& C = "") { Op(0xA2, "ldx", V, C); }
  void Ldy(const TImmediate& V, const std::string& C = "") { Op(0xA0, "ldy", V, C); }
  void And(const TImmediate& V, const std::string& C = "") { Op(0x29, "and", V, C); }
  void Cmp(const TImmediate& V, const std::string& C = "") { Op(0xC9, "cmp", V, C); }
  void Lda(const TAddress& A, const std::string& C = "") { Op(0xAD, "lda", A, C); }
  void Sta(const TAddress& A, const std::string& C = "") { Op(0x8D, "sta", A, C); }
  void Stx(const TAddress& A, const std::string& C = "") { Op(0x8E, "stx", A, C); }
  void Sty(const TAddress& A, const std::string& C = "") { Op(0x8C, "sty", A, C); }
  void Beq(const std::string& Target, const std::string& C = "") { Branch(0xF0, "beq", Target, C); }
  void Bne(const std::string& Target, const std::string& C = "") { Branch(0xD0, "bne", Target, C); }
  void Jmp(const std::string& Target, const std::string& C = "") {
    FBytes.push_back(0x4C);
    FAbsolute.push_back({FBytes.size(), Target});
    FBytes.insert(FBytes.end(), {0, 0});
    Instruction("jmp", Target, C);
  }
  void JmpIndirect(const TAddress& Vector, const std::string& C = "") {
    FBytes.insert(FBytes.end(), {0x6C, Low(Vector.Value), High(Vector.Value)});
    Instruction("jmp", "(" + Vector.Text + ")", C);
  }
  void Sei(const std::string& C = "") { Implied(0x78, "sei", C); }
  void Cli(const std::string& C = "") { Implied(0x58, "cli", C); }
  // Data, with the directive and the text that give it in the source.
  void Data(const std::string& Directive, const std::vector<std::uint8_t>& Bytes,
            const std::string& Text, const std::string& C = "") {
    FBytes.insert(FBytes.end(), Bytes.begin(), Bytes.end());
    Instruction(Directive, Text, C);
  }

  // The code with every label filled in.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> Out = FBytes;
    for (const auto& [At, Target] : FRelative) {
      const int Offset = int(Address(Target)) - int(FOrigin + At + 1);
      if (Offset < -128 || Offset > 127)
        throw std::logic_error("viewer: branch to " + Target + " out of range");
      Out[At] = std::uint8_t(Offset);
    }
    for (const auto& [At, Target] : FAbsolute) {
      Out[At] = Low(Address(Target));
      Out[At + 1] = High(Address(Target));
    }
    return Out;
  }
  const std::string& Source() const { return FSource; }

private:
  void Op(std::uint8_t Code, const char* Mnemonic, const TImmediate& V, const std::string& C) {
    FBytes.insert(FBytes.end(), {Code, V.Value});
    Instruction(Mnemonic, "#" + V.Text, C);
  }
  void Op(std::uint8_t Code, const char* Mnemonic, const TAddress& A, const std::string& C) {
    FBytes.insert(FBytes.end(), {Code, Low(A.Value), High(A.Value)});
    Instruction(Mnemonic, A.Text, C);
  }
  void Implied(std::uint8_t Code, const char* Mnemonic, const std::string& C) {
    FBytes.push_back(Code);
    Instruction(Mnemonic, "", C);
  }
  void Branch(std::uint8_t Code, const char* Mnemonic, const std::string& Target,
              const std::string& C) {
    FBytes.push_back(Code);
    FRelative.push_back({FBytes.size(), Target});
    FBytes.push_back(0);
    Instruction(Mnemonic, Target, C);
  }
  void Instruction(const std::string& Mnemonic, const std::string& Operand,
                   const std::string& Comment) {
    std::string Text = std::string(8, ' ') + Mnemonic;
    if (!Operand.empty())
      Text += std::string(Mnemonic.size() < 8 ? 8 - Mnemonic.size() : 1, ' ') + Operand;
    Line(Text, Comment);
  }
  void Line(std::string Text, const std::string& Comment) {
    if (!Comment.empty())
      Text += std::string(Text.size() < 40 ? 40 - Text.size() : 1, ' ') + "; " + Comment;
    FSource += Text + "\n";
  }

  std::uint16_t FOrigin;
  std::vector<std::uint8_t> FBytes;
  std::string FSource;
  std::map<std::string, std::uint16_t> FLabels;
  std::vector<std::pair<std::size_t, std::string>> FRelative, FAbsolute;
};

// Where things go: the data block, then the display list and the code after the last set (or
// after the players' tables, which come after it).
struct TLayout {
  std::uint16_t FontsAt, DisplayListAt;
  std::uint16_t PlayersAt = 0; // 0: no players
};
TLayout LayoutOf(const TAtariScreen& Screen) {
  if (Screen.Sets.empty())
    throw std::logic_error("viewer: no character sets");
  const int Sets = int(Screen.Sets.size());
  const std::uint16_t FontsAt = std::uint16_t(viewer::BlockAt + block::FontsOffset);
  const bool WithPlayers = !Screen.Players.Empty();
  const std::size_t End =
      viewer::BlockAt + std::size_t(WithPlayers ? block::PlayersEnd(Sets)
                                                : block::FontsOffset + Sets * atari::SetBytes);
  if (End >= viewer::MemoryTop)
    throw std::logic_error("viewer: more character sets than fit below the OS's screen");
  return {FontsAt, std::uint16_t(End),
          std::uint16_t(WithPlayers ? viewer::BlockAt + block::PlayersOffset(Sets) : 0)};
}

// The address of a register the schedule writes.
std::uint16_t RegisterAddress(int Register) {
  if (Register == atari::Chbase)
    return CHBASE;
  if (Register >= atari::Hposm0)
    return std::uint16_t(HPOSM0 + Register - atari::Hposm0);
  if (Register >= atari::Hposp0)
    return std::uint16_t(HPOSP0 + Register - atari::Hposp0);
  if (Register >= atari::Colpm0)
    return std::uint16_t(COLPM0 + Register - atari::Colpm0);
  return atari::reg::Color[Register];
}

// The value CHBASE takes for a set, and how the source writes it.
TImmediate SetBase(const TLayout& Layout, int Set) {
  const std::uint16_t At = std::uint16_t(Layout.FontsAt + Set * atari::SetBytes);
  return {High(At),
          Set == 0 ? ">fonts"
                   : ">(fonts + " + Hex(atari::SetBytes, 4) + " * " + std::to_string(Set) + ")"};
}

const char* const RegisterNames[atari::ColorRegisters] = {"COLBK", "COLPF0", "COLPF1", "COLPF2",
                                                          "COLPF3"};

// Where a row keeps the data files' colours in other registers than theirs, the source says so.
std::vector<std::string> MovedRegisters(const TRowRegisters& Registers) {
  std::vector<std::string> Lines;
  for (int R = 0; R < atari::ColorRegisters; ++R)
    if (Registers[std::size_t(R)] != R)
      Lines.push_back(std::string(RegisterNames[Registers[std::size_t(R)]]) +
                      " holds the colour the .col file gives " + RegisterNames[R]);
  return Lines;
}

// One scanline's code. It starts during the line before, after that line's own stores:
//
//         LDA #a               the first three values in A, X and Y
//         LDX #b
//         LDY #c
//         STA WSYNC            wait for the horizontal blank before this line
//         STA reg1             stores in horizontal blank: 5 land before the first pixel on
//         STX reg2             lines 2-7 of a row, 4 on lines 0 and 1
//         STY reg3
//         LDA #d : STA reg4
//         LDA #e : STA reg5
//
// A row's first line fetches the row's character codes as well as its character data, which
// holds the CPU from just after the fourth store to the end of the line. So line 0 always has
// exactly four stores (unchanged values rewritten where it has fewer): the code after them
// then runs after line 0 whatever the picture, and line 1 needs no WSYNC of its own (one
// would wait for the end of line 1).
//
// With player/missile DMA every line has one store fewer before its first pixel, and ANTIC
// holds the CPU from just after line 0's third store: its fourth lands after line 0, before
// line 1, and takes line 1's first write; line 1's own code makes the others.
void EmitLine(TAssembler& A, const TAtariScreen& Screen, const TLayout& Layout, int Y,
              const TRegisterSchedule& S, bool PlayerDma) {
  const int Line = Y % screen::LinesPerRow, Row = Y / screen::LinesPerRow;
  struct TStore {
    TAddress Register;
    TImmediate Value;
    std::string Why;
  };
  const auto Store = [&](const TRegisterWrite& W, const std::string& Why) -> TStore {
    if (W.Register == atari::Chbase)
      return {Hw(CHBASE), SetBase(Layout, W.Value),
              "set " + std::to_string(W.Value) + (Why.empty() ? "" : ", " + Why)};
    return {Hw(RegisterAddress(W.Register)), Imm(W.Value), Why};
  };
  const std::vector<TRegisterWrite>& Writes = S.Writes[std::size_t(Y)].Before;
  const int Budget = atari::WritesBeforePixels(Line, PlayerDma) - (PlayerDma && Line == 1 ? 1 : 0);
  std::vector<TStore> Stores;
  for (std::size_t I = PlayerDma && Line == 1 ? 1 : 0; I < Writes.size(); ++I)
    Stores.push_back(Store(Writes[I], ""));
  const TStore Unchanged = {Hw(COLBK), Imm(S.Values[std::size_t(Y)][atari::Colbk]),
                            "unchanged, line 0 always has four"};
  if (Line == 0) {
    while (int(Stores.size()) < Budget)
      Stores.push_back(Unchanged);
    if (PlayerDma) {
      const std::vector<TRegisterWrite>& Next = S.Writes[std::size_t(Y + 1)].Before;
      Stores.push_back(Next.empty() ? Unchanged
                                    : Store(Next[0], "line " + std::to_string(Y + 1) + "'s"));
    }
  }

  if (Line == 0) {
    A.Note();
    A.Note("==== row " + std::to_string(Row) + ", scanlines " + std::to_string(Y) + "-" +
           std::to_string(Y + screen::LinesPerRow - 1) + ", set " +
           std::to_string(Screen.RowSet[std::size_t(Row)]) + " ====");
    for (const std::string& Moved : MovedRegisters(Screen.RowRegisters[std::size_t(Row)]))
      A.Note(Moved);
  }
  A.Note("line " + std::to_string(Y) + ": " + std::to_string(Stores.size()) + " store" +
         (Stores.size() == 1 ? "" : "s") +
         (Line == 1 ? ", right after line " + std::to_string(Y - 1) + ", no WSYNC" : ""));
  const auto Cycles = [](int N) { return std::to_string(N) + " cycles"; };
  if (Stores.size() > 0)
    A.Lda(Stores[0].Value, Cycles(ImmediateCycles));
  if (Stores.size() > 1)
    A.Ldx(Stores[1].Value, Cycles(ImmediateCycles));
  if (Stores.size() > 2)
    A.Ldy(Stores[2].Value, Cycles(ImmediateCycles));
  if (Line != 1)
    A.Sta(Hw(WSYNC),
          Cycles(StoreCycles) + ", then wait for the blank before line " + std::to_string(Y));
  for (std::size_t I = 0; I < Stores.size(); ++I) {
    const TStore& St = Stores[I];
    std::string Comment = Cycles(StoreCycles) + (int(I) < Budget ? ", before the first pixel"
                                                 : PlayerDma && Line == 0
                                                     ? ", after this line, before line " +
                                                           std::to_string(Y + 1) + "'s first pixel"
                                                     : ", after the first pixel");
    if (!St.Why.empty())
      Comment += " (" + St.Why + ")";
    if (I == 0)
      A.Sta(St.Register, Comment);
    else if (I == 1)
      A.Stx(St.Register, Comment);
    else if (I == 2)
      A.Sty(St.Register, Comment);
    else {
      A.Lda(St.Value, Cycles(ImmediateCycles));
      A.Sta(St.Register, Comment);
    }
    if (Line == 0 && I == (PlayerDma ? 2u : 3u))
      A.Note("ANTIC now holds the CPU to the end of line " + std::to_string(Y) +
             " while it fetches the row's codes");
  }
}

void EmitDisplayList(TAssembler& A) {
  A.Note();
  A.Note("The display list: 30 rows of mode 4 from scanline 8 on, no blank lines above, the");
  A.Note("screen's rows 48 bytes apart (the wide playfield's width). Its jump comes too late to");
  A.Note("be taken, vertical blank has begun by then: the code sets DLISTL/H every frame.");
  A.Label("display_list");
  const std::uint16_t Screen = viewer::BlockAt;
  A.Data(".byte", {std::uint8_t(Mode4 | LoadMemoryScan), Low(Screen), High(Screen)},
         Hex(Mode4 | LoadMemoryScan, 2) + ", <screen, >screen", "mode 4, screen from here");
  A.Data(".res", std::vector<std::uint8_t>(atari::Rows - 1, Mode4),
         std::to_string(atari::Rows - 1) + ", " + Hex(Mode4, 2), "the other rows");
  const std::uint16_t List = A.Address("display_list");
  A.Data(".byte", {JumpAndWait, Low(List), High(List)},
         Hex(JumpAndWait, 2) + ", <display_list, >display_list", "jump and wait");
}

void EmitProgram(TAssembler& A, const TAtariScreen& Screen, const TRegisterSchedule& S,
                 const TLayout& Layout) {
  const bool WithPlayers = Layout.PlayersAt != 0;
  EmitDisplayList(A);
  A.Note();
  A.Label("start", "RUNAD points here");
  A.Sei("no IRQs: the OS's keyboard and timer handlers would take our cycles");
  A.Lda(Imm(0));
  A.Sta(Hw(NMIEN), "no NMIs: the OS's vertical blank would put its own display back");
  A.Label("let_go");
  A.Lda(Hw(SKSTAT), "wait until the key that started us (if any) is up again");
  A.And(Imm(0x04));
  A.Beq("let_go");
  A.Jmp("frame");

  A.Note();
  A.Label("quit", "a key: give the machine back");
  if (WithPlayers) {
    A.Lda(Imm(0));
    A.Sta(Hw(GRACTL), "players and missiles off; their shapes cleared, or GTIA would show");
    for (int P = 0; P < atari::Players; ++P)
      A.Sta(Hw(std::uint16_t(GRAFP0 + P)), P == 0 ? "the last ones on every line" : "");
    A.Sta(Hw(GRAFM));
  }
  A.Lda(Imm(0x40));
  A.Sta(Hw(NMIEN), "the OS's vertical blank again; it restores the OS's display");
  A.Cli("from its shadow registers on the next frame");
  A.Label("quit_let_go");
  A.Lda(Hw(SKSTAT), "wait for the key to be released,");
  A.And(Imm(0x04));
  A.Beq("quit_let_go");
  A.Lda(Imm(0xFF));
  A.Sta(Hw(CH), "then forget it, so that DOS does not read it as a command");
  A.JmpIndirect(Hw(DOSVEC), "back to DOS");

  A.Note();
  A.Label("frame", "---- vertical blank ----");
  A.Lda(Hw(VCOUNT));
  A.Cmp(Imm(AfterPicture), "wait for the end of the picture (scanline 248)");
  A.Bne("frame");
  A.Lda(TImmediate{Low(Layout.DisplayListAt), "<display_list"});
  A.Sta(Hw(DLISTL), "ANTIC starts the display list afresh at scanline 8");
  A.Lda(TImmediate{High(Layout.DisplayListAt), ">display_list"});
  A.Sta(Hw(DLISTH));
  if (WithPlayers)
    A.Lda(Imm(WideDisplayWithPlayers),
          "wide playfield, display-list DMA, players and missiles on every line");
  else
    A.Lda(Imm(WideDisplay), "wide playfield, display-list DMA, no player/missile DMA");
  A.Sta(Hw(DMACTL));
  A.Lda(Imm(0x02));
  A.Sta(Hw(CHACTL), "characters upright, as the OS sets them");
  A.Lda(SetBase(Layout, Screen.RowSet[0]));
  A.Sta(Hw(CHBASE), "the first row's set");
  for (int R = 0; R < atari::ColorRegisters; ++R) {
    A.Lda(Imm(S.Values[0][std::size_t(R)]));
    A.Sta(Hw(atari::reg::Color[R]), R == 0 ? "the first line's colours" : "");
  }
  A.Lda(Hw(SKSTAT));
  A.And(Imm(0x04));
  A.Beq("quit", "a key is down");
  if (WithPlayers) {
    A.Lda(TImmediate{High(Layout.PlayersAt), ">pmg"});
    A.Sta(Hw(PMBASE), "the players' memory");
    A.Lda(Imm(PlayersAndMissiles));
    A.Sta(Hw(GRACTL), "their DMA goes to GTIA");
    A.Lda(Imm(QuadrupleWidth));
    for (int P = 0; P < atari::Players; ++P)
      A.Sta(Hw(std::uint16_t(SIZEP0 + P)), P == 0 ? "quadruple width: a bit is a cell" : "");
    A.Lda(Imm(QuadrupleMissiles));
    A.Sta(Hw(SIZEM));
    A.Lda(Imm(Screen.Players.Priority));
    A.Sta(Hw(PRIOR), "PLAYER_PRIORITY");
    const TPlayerLine& First = S.Players[0];
    for (int P = 0; P < atari::Players; ++P) {
      A.Lda(Imm(First.Colors[std::size_t(P)]));
      A.Sta(Hw(std::uint16_t(COLPM0 + P)), P == 0 ? "the first line's colours and positions" : "");
    }
    for (int P = 0; P < atari::Players; ++P) {
      A.Lda(Imm(atari::CellPosition(First.PlayerCell[std::size_t(P)])));
      A.Sta(Hw(std::uint16_t(HPOSP0 + P)));
    }
    for (int P = 0; P < atari::Players; ++P) {
      A.Lda(Imm(atari::CellPosition(First.MissileCell[std::size_t(P)])));
      A.Sta(Hw(std::uint16_t(HPOSM0 + P)));
    }
  }
  A.Label("top");
  A.Lda(Hw(VCOUNT));
  A.Cmp(Imm(BeforePicture), "scanline 6 has begun");
  A.Bne("top");
  A.Sta(Hw(WSYNC), "to the end of scanline 6: line 0's WSYNC ends scanline 7");

  A.Note();
  A.Note("The picture: straight-line code for each of its 240 scanlines. A line's values go");
  A.Note("into A, X and Y during the line before; the stores after WSYNC land in horizontal");
  if (!WithPlayers) {
    A.Note("blank. A wide playfield leaves time for " +
           std::to_string(atari::WritesBeforePixels(2)) + " stores before the first pixel, " +
           std::to_string(atari::WritesBeforePixels(0)) + " on a row's");
    A.Note("first two lines: there ANTIC fetches the row's codes too, and holds the CPU from just");
    A.Note("after line 0's fourth store to the end of the line (" +
           std::to_string(atari::FreeCycles(0)) + " of the line's " +
           std::to_string(atari::CyclesPerLine) + " cycles are");
    A.Note("free, " + std::to_string(atari::FreeCycles(1)) +
           " on the others), so line 1's code runs with no WSYNC of its own. A colour that");
  } else {
    A.Note("blank. With the players' DMA a wide playfield leaves time for " +
           std::to_string(atari::WritesBeforePixels(2, true)) + " stores before");
    A.Note("the first pixel, " + std::to_string(atari::WritesBeforePixels(0, true)) +
           " on a row's first two lines: on line 0 ANTIC fetches the row's codes");
    A.Note("too, and holds the CPU from just after the third store to the end of the line (" +
           std::to_string(atari::FreeCycles(0, true)) + " of");
    A.Note("the line's " + std::to_string(atari::CyclesPerLine) + " cycles are free, " +
           std::to_string(atari::FreeCycles(1, true)) +
           " on the others): its fourth store lands before line 1,");
    A.Note("whose code runs with no WSYNC of its own. Positions go first, the last store of a");
    A.Note("blank comes too late for a player at cell 1 or further left. A colour that");
  }
  A.Note("stays from one row to the next keeps its register: few stores fall on a row's start.");
  for (int Y = 0; Y < atari::Lines; ++Y)
    EmitLine(A, Screen, Layout, Y, S, WithPlayers);
  A.Note();
  A.Jmp("frame", "3 cycles: back to vertical blank");
  A.Label("program_end");
}

// The program after the data block, assembled where it goes.
TAssembler Program(const TAtariScreen& Screen, const TRegisterSchedule& S) {
  const TLayout Layout = LayoutOf(Screen);
  TAssembler A(Layout.DisplayListAt);
  EmitProgram(A, Screen, S, Layout);
  if (A.Here() > viewer::MemoryTop)
    throw std::logic_error("viewer: the code does not fit below the OS's screen");
  return A;
}

void AddSegment(std::vector<std::uint8_t>& Xex, std::uint16_t Start,
                const std::vector<std::uint8_t>& Bytes) {
  const std::uint16_t End = std::uint16_t(Start + Bytes.size() - 1);
  Xex.insert(Xex.end(), {Low(Start), High(Start), Low(End), High(End)});
  Xex.insert(Xex.end(), Bytes.begin(), Bytes.end());
}

// A name goes into a quoted string or a comment: nothing in it may end either.
std::string SourceText(const std::string& Text) {
  std::string Safe = Text;
  for (char& C : Safe)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F || C == '"')
      C = '?';
  return Safe;
}

} // namespace

std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen& Screen, const TRegisterSchedule& S) {
  const TAssembler A = Program(Screen, S);
  // The data block, the display list and the code in one segment, then RUNAD.
  std::vector<std::uint8_t> Memory = BlockBytes(Screen);
  const std::vector<std::uint8_t> Code = A.Bytes();
  Memory.insert(Memory.end(), Code.begin(), Code.end());
  std::vector<std::uint8_t> Xex = {0xFF, 0xFF};
  AddSegment(Xex, viewer::BlockAt, Memory);
  const std::uint16_t Start = A.Address("start");
  AddSegment(Xex, RUNAD, {Low(Start), High(Start)});
  return Xex;
}

std::string ViewerSource(const TAtariScreen& Screen, const TRegisterSchedule& S,
                         const std::string& AsmName, const std::string& SourceName) {
  const TAssembler A = Program(Screen, S);
  const std::string Name = SourceText(ExtractFileName(SourceName));
  const std::string Data = SourceText(ExtractFileName(AsmName));
  const std::string Object = ChangeFileExt(Name, ".o");
  std::ostringstream Out;
  Out << "; " << Name << "\n"
      << "; The viewer for the picture of " << Data
      << " as ca65 source, made by Quorvel Creator.\n"
         "; On a 64 KB XL/XE it shows the picture until a key is pressed, then returns to DOS\n"
         "; (run without DOS, the OS shows its own start screen).\n"
         ";\n"
         "; Build it from the folder of the three files:\n"
         ";   ca65 "
      << Name << "\n;   ld65 -C " << ChangeFileExt(Name, ".cfg") << " -o "
      << ChangeFileExt(Data, ".xex") << " " << Object
      << "\n"
         "; The .xex is byte for byte the one the export wrote beside them.\n"
         ";\n"
         "; Memory: "
      << Hex(viewer::BlockAt, 4) << " " << Data
      << (Screen.Players.Empty()
              ? " (screen, row_set, colors, fonts: on a 4 KB boundary, as it\n"
                "; asks), then the display list on the 1 KB boundary after the last set, then the\n"
              : " (screen, row_set, colors, fonts, pmg, pm_colors,\n"
                "; pm_positions: on a 4 KB boundary, as it asks), then the display list on the\n"
                "; 1 KB boundary after the players' tables, then the\n")
      << "; code. The .xex is one load segment from " << Hex(viewer::BlockAt, 4)
      << " to program_end - 1, and RUNAD.\n"
         "; The code reads none of the colour tables: every value is an immediate in the\n"
         "; line it is stored on, so that a line's code fits the cycles a line leaves.\n"
         "\n";
  const auto WriteEquate = [&](const TEquate& E) {
    const std::string Equate = E.Name;
    Out << Equate << std::string(8 - Equate.size(), ' ') << "= " << Hex(E.Address, 4)
        << std::string(8, ' ') << "; " << E.Meaning << '\n';
  };
  for (const TEquate& E : Equates)
    WriteEquate(E);
  if (!Screen.Players.Empty())
    for (const TEquate& E : PlayerEquates)
      WriteEquate(E);
  Out << "\n"
         "        .segment \"XEXHEAD\"\n"
         "        .word   $FFFF, screen, program_end - 1\n"
         "        .segment \"XEXRUN\"\n"
         "        .word   RUNAD, RUNAD + 1, start\n"
         "\n"
         "        .code\n"
         "        .include \""
      << Data << "\"\n"
      << A.Source();
  return Out.str();
}

std::string ViewerLinkerConfig() {
  std::ostringstream Out;
  Out << "# ld65's layout for the viewer's source: the .xex header, the program from "
      << Hex(viewer::BlockAt, 4) << ", RUNAD.\n"
      << "MEMORY {\n"
         "    HEAD: file = %O, start = $0000, size = 6;\n"
         "    RAM:  file = %O, start = "
      << Hex(viewer::BlockAt, 4) << ", size = " << Hex(viewer::MemoryTop - viewer::BlockAt, 4)
      << ";\n"
         "    RUN:  file = %O, start = $0000, size = 6;\n"
         "}\n"
         "SEGMENTS {\n"
         "    XEXHEAD: load = HEAD, type = ro;\n"
         "    CODE:    load = RAM,  type = rw;\n"
         "    XEXRUN:  load = RUN,  type = ro;\n"
         "}\n";
  return Out.str();
}

} // namespace quorvel
