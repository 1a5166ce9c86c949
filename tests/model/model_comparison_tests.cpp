// Holds the program's conversion against the reference model on many generated pictures, byte
// for byte: the report, the bitmap, the inverse map, the colour registers, the messages and the
// unused-colour picture. The same pictures go through the library (the window's handler) and,
// every few cases, through the quorvel command line.

#include "picture_generator.h"
#include "reference_model.h"

#include "support/test_files.h"
#include "window/form1.h"
#include "window/scripted_ui.h"
#include "window/user_interface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quorvel::model {
namespace {

// Filled from argv[1] in main; when it stays empty, no command-line comparison runs.
std::string QuorvelBinary;
#ifdef _WIN32
const std::string NullDevice = "NUL";
#else
const std::string NullDevice = "/dev/null";
#endif

// An unset or empty variable gives Default. Anything else goes through atoi, so a non-number reads
// as 0; for example, QUORVEL_MODEL_CLI_EVERY=0 switches the command line off.
int EnvOr(const char* Name, int Default) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0' ? std::atoi(Value) : Default;
}

// A missing file reads as empty, so the comparison reports a size mismatch instead of throwing.
std::vector<std::uint8_t> ReadIfThere(const std::string& Name) {
  if (!std::filesystem::exists(Name))
    return {};
  const std::vector<unsigned char> Bytes = test::ReadBytes(Name);
  return {Bytes.begin(), Bytes.end()};
}

// Two upper-case hex digits of the low byte: 0xAB gives "AB".
std::string Hex2(unsigned V) {
  static const char* const D = "0123456789ABCDEF";
  return std::string{D[(V >> 4) & 15], D[V & 15]};
}

// The first difference of two byte strings, described for a failure message.
std::string FirstDifference(const std::vector<std::uint8_t>& Want,
                            const std::vector<std::uint8_t>& Got) {
  std::ostringstream Out;
  if (Want.size() != Got.size())
    Out << "size " << Got.size() << ", expected " << Want.size() << "; ";
  // Only the common length is scanned. When one string is a prefix of the other, only the size
  // part is reported, e.g. "size 4, expected 3; ".
  for (std::size_t I = 0; I < std::min(Want.size(), Got.size()); ++I)
    if (Want[I] != Got[I]) {
      Out << "first difference at offset " << I << ": $" << Hex2(Got[I]) << ", expected $"
          << Hex2(Want[I]);
      return Out.str();
    }
  return Out.str();
}

// Lines are numbered from 1, and a side that has run out shows as "<end>". When every line matches
// but the bytes differ, for instance when only one text ends in a newline, the fallback text is
// returned.
std::string FirstLineDifference(const std::string& Want, const std::string& Got) {
  std::istringstream A(Want), B(Got);
  std::string LA, LB;
  for (int Line = 1;; ++Line) {
    const bool HasA = bool(std::getline(A, LA));
    const bool HasB = bool(std::getline(B, LB));
    if (!HasA && !HasB)
      return "same lines, different bytes";
    if (HasA != HasB || LA != LB)
      return "line " + std::to_string(Line) + ": \"" + (HasB ? LB : "<end>") + "\", expected \"" +
             (HasA ? LA : "<end>") + "\"";
  }
}

// Gathers every problem found for one case; an empty list means the case passed.
struct TComparison {
  std::vector<std::string> Problems;
  void Bytes(const std::string& What, const std::vector<std::uint8_t>& Want,
             const std::vector<std::uint8_t>& Got) {
    if (Want != Got)
      Problems.push_back(What + ": " + FirstDifference(Want, Got));
  }
  void Text(const std::string& What, const std::string& Want,
            const std::vector<std::uint8_t>& Got) {
    const std::string GotText(Got.begin(), Got.end());
    if (Want != GotText)
      Problems.push_back(What + ": " + FirstLineDifference(Want, GotText));
  }
};

// Compares the four files beside Picture with what the model expects.
void CompareFiles(TComparison& C, const std::string& Via, const std::string& Picture,
                  const TModelResult& Want) {
  // When the model stops, none of the four files may exist. Otherwise each is compared in full,
  // and a missing file shows up as empty.
  if (!Want.Converted) {
    for (const char* Ext : {".txt", ".mic", ".inv", ".col"})
      if (std::filesystem::exists(ModelChangeExt(Picture, Ext)))
        C.Problems.push_back(Via + ": " + Ext + " written although the analysis stopped");
    return;
  }
  C.Text(Via + " .txt", Want.Report, ReadIfThere(ModelChangeExt(Picture, ".txt")));
  C.Bytes(Via + " .mic", Want.Bitmap, ReadIfThere(ModelChangeExt(Picture, ".mic")));
  C.Bytes(Via + " .inv", Want.Inverse, ReadIfThere(ModelChangeExt(Picture, ".inv")));
  C.Bytes(Via + " .col", Want.Registers, ReadIfThere(ModelChangeExt(Picture, ".col")));
}

// Called before the command-line run so that files left by the library run cannot pass for the
// command line's output.
void RemoveOutputs(const std::string& Picture) {
  for (const char* Ext : {".txt", ".mic", ".inv", ".col"})
    std::filesystem::remove(ModelChangeExt(Picture, Ext));
}

// Reports only the size mismatch or the first differing pixel, to keep the failure message short.
void ComparePicture(TComparison& C, const std::string& Name, const TBitmap& Got,
                    const TModelPicture& Want) {
  if (Got.Width() != Want.Width || Got.Height() != Want.Height) {
    C.Problems.push_back("library: " + Name + " is " + std::to_string(Got.Width()) + " x " +
                         std::to_string(Got.Height()));
    return;
  }
  for (int Y = 0; Y < Want.Height; ++Y)
    for (int X = 0; X < Want.Width; ++X)
      if (Got.Pixel(X, Y) != Want.At(X, Y)) {
        C.Problems.push_back("library: " + Name + " pixel (" + std::to_string(X) + ", " +
                             std::to_string(Y) + ") differs");
        return;
      }
}

void CompareLibrary(TComparison& C, const std::string& Picture, const TGeneratedCase& Case,
                    const TModelResult& Want) {
  TScriptedUi Ui;
  TForm1 Form(Ui, std::filesystem::path(Picture).parent_path().string());
  // The radio groups carry the two choices as indexes 0 or 1, the same values the command line
  // maps to gt4/eq5 and 0..4/0..15.
  Form.State.RadioGroup1.ItemIndex = Case.Choices.Invers;
  Form.State.RadioGroup2.ItemIndex = Case.Choices.Colors;
  Ui.Answers.push_back(Picture);
  // "Analyze BMP" as the window's handler runs it, the error box included.
  TAnalysisResult Result;
  // Result is assigned inside the lambda, so it holds the handler's outcome once Dispatch returns.
  Dispatch(Ui, [&] {
    Result = Form.AnalyzeBmp();
    RethrowError(Result);
  });

  // A bitmap without pixels is the loader's to take or refuse; refused, it must leave nothing.
  if (Case.Picture.Pixels.empty() && Ui.Errors.size() == 1 &&
      Ui.Errors.front().find(Picture) != std::string::npos) {
    if (Form.Session.AnalysisDone)
      C.Problems.push_back("library: Analyzed after the loader refused the picture");
    CompareFiles(C, "library", Picture, TModelResult{});
    return;
  }
  // Apart from the empty-picture case above, any error box at all is a problem.
  if (!Ui.Errors.empty())
    C.Problems.push_back("library: error box \"" + Ui.Errors.front() + "\"");
  if (Result.Completed() != Want.Converted)
    C.Problems.push_back(std::string("library: the analysis ") +
                         (Result.Completed() ? "completed" : "stopped: " + Result.Message));
  if (Form.Session.AnalysisDone != Want.Converted)
    C.Problems.push_back(std::string("library: Analyzed is ") +
                         (Form.Session.AnalysisDone ? "true" : "false"));
  // Messages are compared in order as (text, caption) pairs.
  std::vector<std::pair<std::string, std::string>> Shown;
  for (const auto& M : Ui.Messages)
    Shown.push_back({M.Text, M.Caption});
  if (Shown != Want.Messages) {
    std::string Text = "library: messages";
    for (const auto& [T, Cap] : Shown)
      Text += " [" + Cap + ": " + T + "]";
    Text += ", expected";
    for (const auto& [T, Cap] : Want.Messages)
      Text += " [" + Cap + ": " + T + "]";
    C.Problems.push_back(Text);
  }
  CompareFiles(C, "library", Picture, Want);
  // The pictures and session tables exist only after a conversion, so a stopped analysis ends the
  // comparison here.
  if (!Want.Converted)
    return;

  ComparePicture(C, "Image3", Form.State.Image3.Picture(), Want.Unused);
  ComparePicture(C, "Image4", Form.State.Image4.Picture(), Want.Palettes);

  const TConversion& S = Form.Session.Last;
  if (S.Columns != Want.Columns || S.Rows != Want.Rows)
    C.Problems.push_back("library: grid " + std::to_string(S.Columns) + " x " +
                         std::to_string(S.Rows));
  // The entries are compared only when the counts agree, because Want.Colors is indexed by the
  // library's count.
  if (S.ColorTable.Count() != int(Want.Colors.size())) {
    C.Problems.push_back("library: " + std::to_string(S.ColorTable.Count()) + " colours");
    return;
  }
  for (int K = 0; K < S.ColorTable.Count(); ++K) {
    const TColorEntry& E = S.ColorTable[K];
    const TModelColor& M = Want.Colors[std::size_t(K)];
    if (E.Color != M.Color || E.AtariColor != M.AtariColor || E.Count != M.Count ||
        E.Rank != M.Rank)
      C.Problems.push_back("library: colour table entry " + std::to_string(K) + " differs");
  }
  // Colour counts and slots are checked for 31 rows of 64 slots each, patterns for 30 rows.
  for (int R = 0; R < 31; ++R) {
    if (S.RowColorCount[R] != Want.RowColorCount[R])
      C.Problems.push_back("library: RowColorCount[" + std::to_string(R) + "] differs");
    for (int K = 0; K < 64; ++K)
      if (S.RowSlots[R][K].Slot != Want.RowSlots[R][K])
        C.Problems.push_back("library: slot of colour " + std::to_string(K) + " in row " +
                             std::to_string(R) + " differs");
  }
  for (int R = 0; R < 30; ++R)
    if (S.RowPatterns[R] != Want.RowPatterns[R])
      C.Problems.push_back("library: RowPatterns[" + std::to_string(R) + "] differ");
}

void CompareCommandLine(TComparison& C, const std::string& Picture, const TGeneratedCase& Case,
                        const TModelResult& Want) {
  RemoveOutputs(Picture);
  // The binary and picture are quoted so that paths with spaces survive. Invers 0 maps to "gt4"
  // and Colors 0 to "0..4", like the window's radio groups, and all output is discarded.
  const std::string Command = "\"" + QuorvelBinary + "\" convert --invers " +
                              (Case.Choices.Invers == 0 ? "gt4" : "eq5") + " --colors " +
                              (Case.Choices.Colors == 0 ? "0..4" : "0..15") + " \"" + Picture +
                              "\" >" + NullDevice + " 2>&1";
  const int Status = std::system(Command.c_str());
#ifdef _WIN32
  const int Exit = Status;
#else
  // On POSIX, system() returns a wait status, which is decoded to the exit code; a run killed by a
  // signal gives -1. On Windows the return value is taken as the exit code.
  const int Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
#endif
  // An empty picture refused with exit 1 must leave no files, just as in the library.
  if (Case.Picture.Pixels.empty() && Exit == 1) {
    CompareFiles(C, "command line", Picture, TModelResult{});
    return;
  }
  // The model's result fixes the exit code: 0 when converted, 1 when the analysis stopped.
  if (Exit != (Want.Converted ? 0 : 1))
    C.Problems.push_back("command line: exit status " + std::to_string(Exit));
  CompareFiles(C, "command line", Picture, Want);
}

// How often the generated pictures reached the corners they were made for; a generator that
// stopped reaching one would let a fault there pass unseen.
struct TCoverage {
  std::map<std::string, int> Seen;
  void Note(const TModelResult& R) {
    if (!R.Converted) {
      // Cases that did not convert are split by whether the model found more than 31 colours.
      ++Seen[R.Colors.size() > 31 ? "over 31 colours" : "not converted"];
      return;
    }
    ++Seen["converted"];
    if (!R.Messages.empty())
      ++Seen["cell warning"];
    bool Zero = false, One = false, Rearranged = false, Inverse = false, Wide = false,
         Beyond = false, Five = false, Six = false, Seventeen = false;
    for (const TModelColor& C : R.Colors) {
      Zero = Zero || C.Count == 0;
      One = One || C.Count == 1;
    }
    for (int Row = 0; Row < R.Rows; ++Row) {
      Five = Five || R.RowColorCount[Row] == 5;
      Six = Six || R.RowColorCount[Row] >= 6;
      Seventeen = Seventeen || R.RowColorCount[Row] == 16;
      Rearranged = Rearranged ||
                   R.RowPatterns[Row] != std::array<std::uint8_t, 5>{0, 0x55, 0xAA, 0xFF, 0xFF};
      for (const std::int16_t Slot : R.RowSlots[Row])
        Beyond = Beyond || Slot >= 5;
    }
    for (const std::uint8_t B : R.Inverse)
      Inverse = Inverse || B != 0;
    for (const std::uint32_t P : R.Unused.Pixels)
      Wide = Wide || P != 0;
    // Each flag adds 0 or 1, so every count is the number of pictures that reached that corner at
    // least once.
    Seen["colour with count 0"] += Zero;
    Seen["colour with count 1"] += One;
    Seen["row of 5 colours"] += Five;
    Seen["row of 6+ colours"] += Six;
    Seen["row of 16+ colours"] += Seventeen;
    Seen["slot 5 or above"] += Beyond;
    Seen["inverse cell"] += Inverse;
    Seen["patterns given anew"] += Rearranged;
    Seen["unused pixels painted"] += Wide;
  }
};

TEST(ModelComparison, GeneratedPicturesConvertAsTheModelSays) {
  // Seed and case count can be set from the environment; the failure message prints the seed so a
  // run can be repeated with it.
  const std::uint32_t Seed = std::uint32_t(EnvOr("QUORVEL_MODEL_SEED", 20240611));
  const int Cases = EnvOr("QUORVEL_MODEL_CASES", 240);
  // With the default of 4, cases 0, 4, 8 and so on also go through the command line.
  const int CommandLineEvery = QuorvelBinary.empty() ? 0 : EnvOr("QUORVEL_MODEL_CLI_EVERY", 4);
  test::TTempDir Dir;
  test::TCurrentDirGuard Keep(std::filesystem::current_path());
  TPictureGenerator Generator(Seed);
  TCoverage Coverage;
  int Failed = 0;
  for (int N = 0; N < Cases; ++N) {
    const TGeneratedCase Case = Generator.Next(N);
    const std::string Picture = Dir.File("case" + std::to_string(N) + ".bmp");
    const std::vector<std::uint8_t> Bmp = ModelEncodeBmp(Case.Picture);
    test::WriteBytes(Picture, {Bmp.begin(), Bmp.end()});
    // The model names the picture by its full path, and clBtnFace is passed as the fourth
    // argument.
    const TModelResult Want = ModelConvert(Case.Picture, Picture, Case.Choices, clBtnFace);
    Coverage.Note(Want);

    TComparison C;
    CompareLibrary(C, Picture, Case, Want);
    if (CommandLineEvery > 0 && N % CommandLineEvery == 0)
      CompareCommandLine(C, Picture, Case, Want);
    if (!C.Problems.empty()) {
      ++Failed;
      std::string Text;
      for (const std::string& P : C.Problems)
        Text += "\n  " + P;
      ADD_FAILURE() << "case " << N << " (seed " << Seed << ", " << Case.Kind << ", "
                    << Case.Picture.Width << " x " << Case.Picture.Height << ", "
                    << Want.Colors.size() << " colours, INVERS "
                    << (Case.Choices.Invers == 0 ? ">4" : "=5") << ", COLORS "
                    << (Case.Choices.Colors == 0 ? "0..4" : "0..15") << "):" << Text;
      // After 12 failing cases the loop stops, keeping the output readable.
      if (Failed >= 12)
        break;
    }
    // Each case's picture and outputs are removed, so the folder does not grow with the case
    // count.
    std::filesystem::remove(Picture);
    RemoveOutputs(Picture);
  }
  std::string Summary;
  for (const auto& [What, Count] : Coverage.Seen)
    Summary += "  " + What + ": " + std::to_string(Count) + "\n";
  std::cout << "Pictures by what they reached:\n" << Summary;
  // Every listed corner must be reached by at least one picture; "converted" and "not converted"
  // are only printed, not required.
  for (const char* Corner :
       {"over 31 colours", "cell warning", "colour with count 0", "colour with count 1",
        "row of 5 colours", "row of 6+ colours", "row of 16+ colours", "slot 5 or above",
        "inverse cell", "patterns given anew", "unused pixels painted"})
    EXPECT_GT(Coverage.Seen[Corner], 0) << "no generated picture reached: " << Corner;
}

// The model's own colour conversion against the cases the design spells out, so that a
// disagreement with the program is never the model's arithmetic.
TEST(ModelComparison, ModelColourConversionMatchesTheWorkedCases) {
  // Each pair maps a colour value to the expected Atari byte. The last pair has its top byte set
  // and still expects the same byte as 0x0000FF, so only the low 24 bits count.
  const std::pair<std::uint32_t, std::uint8_t> Cases[] = {
      {0x000000, 0x00}, {0x3B3B3B, 0x01}, {0xFFFFFF, 0x0F}, {0x00235C, 0x10},  {0x3C3C3C, 0x03},
      {0x808080, 0x08}, {0xF0F0F0, 0x0F}, {0x808090, 0x08}, {0x0000FF, 0x24},  {0x00FF00, 0xB8},
      {0xFF0000, 0x71}, {0x00FFFF, 0xDD}, {0xFFFF00, 0x9A}, {0xFF00FF, 0x46},  {0x8000FF, 0x35},
      {0x102030, 0xF2}, {0x00C070, 0xB9}, {0x00B0F0, 0xDA}, {0xFF0000FF, 0x24}};
  for (const auto& [Color, Value] : Cases)
    EXPECT_EQ(ModelRgbToAtari(Color), Value) << std::hex << Color;
  // In these cases the lowest bit is cleared: 0x0F gives 0x0E, 0x25 gives 0x24, 0x01 gives 0x00,
  // and 0x10 stays.
  EXPECT_EQ(ModelAtariColorOf(0x10), 0x10);
  EXPECT_EQ(ModelAtariColorOf(0x0F), 0x0E);
  EXPECT_EQ(ModelAtariColorOf(0x25), 0x24);
  EXPECT_EQ(ModelAtariColorOf(0x01), 0x00);
}

} // namespace
} // namespace quorvel::model

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest removes its own flags from argv first, so any remaining first argument is the
  // path of the quorvel binary.
  if (argc > 1)
    quorvel::model::QuorvelBinary = argv[1];
  return RUN_ALL_TESTS();
}
