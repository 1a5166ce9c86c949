// The viewer: a binary-load program that shows one converted screen on a 64 KB XL/XE until a
// key is pressed, then returns to DOS through DOSVEC (run without DOS, the OS shows its own
// start screen there).
//
// All of its 6502 code is here, written through a small emitter so that it reads like an
// assembler listing. There is no run-time loop over the picture: every scanline has its own
// straight-line code that loads the next colours as immediates, waits for horizontal blank
// with WSYNC and stores them, because wide mode 4 leaves too few cycles for anything else and
// a loop slips a line at every character row. The values and the order of the writes come
// from the register schedule, which already kept every line within the cycle budget.

#include "atari/viewer_xex.h"

#include <map>
#include <stdexcept>
#include <string>

namespace quorvel {

namespace {

using namespace atari::reg;

// DMACTL: wide playfield (3) with display-list DMA ($20); no player/missile DMA, which would
// take the very cycles the row's first line writes in.
constexpr std::uint8_t WideDisplay = 0x23;
// VCOUNT counts pairs of scanlines. 124 is scanline 248, the first after the picture
// (scanlines 8-247); 3 is scanlines 6-7, just before it.
constexpr std::uint8_t AfterPicture = 124, BeforePicture = 3;

// ANTIC display-list instructions.
constexpr std::uint8_t Mode4 = 0x04, LoadMemoryScan = 0x40, JumpAndWait = 0x41;

struct TImmediate {
  std::uint8_t Value;
};
TImmediate Imm(int Value) {
  return {std::uint8_t(Value)};
}
std::uint8_t Low(std::uint16_t Address) {
  return std::uint8_t(Address & 0xFF);
}
std::uint8_t High(std::uint16_t Address) {
  return std::uint8_t(Address >> 8);
}

// Just the instructions the viewer uses, with labels for branches and jumps.
class TAssembler {
public:
  explicit TAssembler(std::uint16_t Origin) : FOrigin(Origin) {}

  std::uint16_t Here() const { return std::uint16_t(FOrigin + FBytes.size()); }
  void Label(const std::string& Name) { FLabels[Name] = Here(); }
  std::uint16_t Address(const std::string& Name) const { return FLabels.at(Name); }

  void Lda(TImmediate V) { Op(0xA9, V.Value); }
  void Ldx(TImmediate V) { Op(0xA2, V.Value); }
  void Ldy(TImmediate V) { Op(0xA0, V.Value); }
  void Lda(std::uint16_t Address) { Op(0xAD, Address); }
  void Sta(std::uint16_t Address) { Op(0x8D, Address); }
  void Stx(std::uint16_t Address) { Op(0x8E, Address); }
  void Sty(std::uint16_t Address) { Op(0x8C, Address); }
  void And(TImmediate V) { Op(0x29, V.Value); }
  void Cmp(TImmediate V) { Op(0xC9, V.Value); }
  void Beq(const std::string& Target) { Branch(0xF0, Target); }
  void Bne(const std::string& Target) { Branch(0xD0, Target); }
  void Jmp(const std::string& Target) {
    FBytes.push_back(0x4C);
    FAbsolute.push_back({FBytes.size(), Target});
    FBytes.insert(FBytes.end(), {0, 0});
  }
  void JmpIndirect(std::uint16_t Vector) { Op(0x6C, Vector); }
  void Sei() { FBytes.push_back(0x78); }
  void Cli() { FBytes.push_back(0x58); }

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

private:
  void Op(std::uint8_t Code, std::uint8_t Byte) { FBytes.insert(FBytes.end(), {Code, Byte}); }
  void Op(std::uint8_t Code, std::uint16_t Address) {
    FBytes.insert(FBytes.end(), {Code, Low(Address), High(Address)});
  }
  void Branch(std::uint8_t Code, const std::string& Target) {
    FBytes.push_back(Code);
    FRelative.push_back({FBytes.size(), Target});
    FBytes.push_back(0);
  }

  std::uint16_t FOrigin;
  std::vector<std::uint8_t> FBytes;
  std::map<std::string, std::uint16_t> FLabels;
  std::vector<std::pair<std::size_t, std::string>> FRelative, FAbsolute;
};

std::uint16_t SetAddress(std::uint16_t SetsAt, int Set) {
  return std::uint16_t(SetsAt + Set * atari::SetBytes);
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
void EmitLine(TAssembler& A, int Y, const TLineWrites& Writes, std::uint8_t Background,
              std::uint16_t SetsAt) {
  const int Line = Y % screen::LinesPerRow;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> Stores;
  for (const TRegisterWrite& W : Writes.Before)
    if (W.Register == atari::Chbase)
      Stores.push_back({CHBASE, High(SetAddress(SetsAt, W.Value))});
    else
      Stores.push_back({atari::reg::Color[W.Register], W.Value});
  if (Line == 0)
    while (Stores.size() < 4)
      Stores.push_back({COLBK, Background});
  if (Stores.size() > 0)
    A.Lda(Imm(Stores[0].second));
  if (Stores.size() > 1)
    A.Ldx(Imm(Stores[1].second));
  if (Stores.size() > 2)
    A.Ldy(Imm(Stores[2].second));
  if (Line != 1)
    A.Sta(WSYNC);
  if (Stores.size() > 0)
    A.Sta(Stores[0].first);
  if (Stores.size() > 1)
    A.Stx(Stores[1].first);
  if (Stores.size() > 2)
    A.Sty(Stores[2].first);
  for (std::size_t I = 3; I < Stores.size(); ++I) {
    A.Lda(Imm(Stores[I].second));
    A.Sta(Stores[I].first);
  }
}

std::vector<std::uint8_t> DisplayList() {
  std::vector<std::uint8_t> List;
  // 30 rows of mode 4 from scanline 8 on, no blank lines above: 240 lines, the screen's rows
  // 48 bytes apart from ScreenAt (the wide playfield's width).
  List.insert(List.end(), {std::uint8_t(Mode4 | LoadMemoryScan), Low(viewer::ScreenAt),
                           High(viewer::ScreenAt)});
  List.insert(List.end(), atari::Rows - 1, Mode4);
  // The jump comes too late to be taken: vertical blank has begun by then. The program sets
  // the display-list pointer itself every frame.
  List.insert(List.end(), {JumpAndWait, Low(viewer::DisplayListAt), High(viewer::DisplayListAt)});
  return List;
}

void AddSegment(std::vector<std::uint8_t>& Xex, std::uint16_t Start,
                const std::vector<std::uint8_t>& Bytes) {
  const std::uint16_t End = std::uint16_t(Start + Bytes.size() - 1);
  Xex.insert(Xex.end(), {Low(Start), High(Start), Low(End), High(End)});
  Xex.insert(Xex.end(), Bytes.begin(), Bytes.end());
}

} // namespace

std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen& Screen, const TRegisterSchedule& S) {
  // The code's size is known only once written, and the sets go after it; the first pass
  // finds where, the second writes the code with their addresses.
  std::uint16_t SetsAt = viewer::CodeAt;
  std::vector<std::uint8_t> Code;
  for (int Pass = 0; Pass < 2; ++Pass) {
    TAssembler A(viewer::CodeAt);
    A.Label("start");
    A.Sei(); // no IRQs: the OS's keyboard and timer handlers would take our cycles
    A.Lda(Imm(0));
    A.Sta(NMIEN); // no NMIs: the OS's vertical blank would put its own display back
    A.Label("let_go");
    A.Lda(SKSTAT); // wait until the key that started us (if any) is up again
    A.And(Imm(0x04));
    A.Beq("let_go");
    A.Jmp("frame");

    A.Label("quit"); // a key: give the machine back
    A.Lda(Imm(0x40));
    A.Sta(NMIEN); // the OS's vertical blank again; it restores the OS's display
    A.Cli();      // from its shadow registers on the next frame
    A.Label("quit_let_go");
    A.Lda(SKSTAT); // wait for the key to be released,
    A.And(Imm(0x04));
    A.Beq("quit_let_go");
    A.Lda(Imm(0xFF));
    A.Sta(CH);             // then forget it, so that DOS does not read it as a command
    A.JmpIndirect(DOSVEC); // back to DOS

    A.Label("frame"); // ---- vertical blank ----
    A.Lda(VCOUNT);
    A.Cmp(Imm(AfterPicture)); // wait for the end of the picture
    A.Bne("frame");
    A.Lda(Imm(Low(viewer::DisplayListAt)));
    A.Sta(DLISTL); // ANTIC starts the display list afresh at scanline 8
    A.Lda(Imm(High(viewer::DisplayListAt)));
    A.Sta(DLISTH);
    A.Lda(Imm(WideDisplay));
    A.Sta(DMACTL);
    A.Lda(Imm(0x02));
    A.Sta(CHACTL); // characters upright, as the OS sets them
    A.Lda(Imm(High(SetAddress(SetsAt, Screen.RowSet[0]))));
    A.Sta(CHBASE); // the first row's set
    for (int R = 0; R < atari::ColorRegisters; ++R) {
      A.Lda(Imm(S.Shown[0][std::size_t(R)]));
      A.Sta(atari::reg::Color[R]); // the first line's colours
    }
    A.Lda(SKSTAT);
    A.And(Imm(0x04));
    A.Beq("quit"); // a key is down
    A.Label("top");
    A.Lda(VCOUNT);
    A.Cmp(Imm(BeforePicture)); // scanline 6 has begun
    A.Bne("top");
    A.Sta(WSYNC); // to the end of scanline 6: line 0's WSYNC ends scanline 7

    for (int Y = 0; Y < atari::Lines; ++Y)
      EmitLine(A, Y, S.Writes[std::size_t(Y)], S.Shown[std::size_t(Y)][atari::Colbk], SetsAt);
    A.Jmp("frame");

    Code = A.Bytes();
    const std::size_t CodeEnd = viewer::CodeAt + Code.size();
    SetsAt = std::uint16_t((CodeEnd + atari::SetBytes - 1) / atari::SetBytes * atari::SetBytes);
  }
  const std::size_t End = SetsAt + Screen.Sets.size() * atari::SetBytes;
  if (Screen.Sets.empty() || End > viewer::MemoryTop)
    throw std::logic_error("viewer: no character sets, or more than fit below the OS's screen");

  std::vector<std::uint8_t> Xex = {0xFF, 0xFF};
  // Display list, screen and code in one segment, the sets in a second.
  std::vector<std::uint8_t> Program(viewer::CodeAt - viewer::DisplayListAt, 0);
  const std::vector<std::uint8_t> List = DisplayList();
  std::copy(List.begin(), List.end(), Program.begin());
  std::copy(Screen.Codes.begin(), Screen.Codes.end(),
            Program.begin() + (viewer::ScreenAt - viewer::DisplayListAt));
  Program.insert(Program.end(), Code.begin(), Code.end());
  AddSegment(Xex, viewer::DisplayListAt, Program);
  std::vector<std::uint8_t> Sets;
  for (const auto& Set : Screen.Sets)
    Sets.insert(Sets.end(), Set.begin(), Set.end());
  AddSegment(Xex, SetsAt, Sets);
  AddSegment(Xex, RUNAD, {Low(viewer::CodeAt), High(viewer::CodeAt)});
  return Xex;
}

} // namespace quorvel
