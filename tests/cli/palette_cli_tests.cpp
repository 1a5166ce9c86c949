// quorvel palette run as a process: the file in the format asked for or named by its
// extension, what it says, and its usage errors.

#include "palette/palette_files.h"
#include "support/run_quorvel.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::RunQuorvel;
using test::TTempDir;

// Builds the bytes the command is expected to write by asking the palette library itself for the
// same palette, format and title. It then copies them from std::uint8_t into unsigned char, the
// element type test::ReadBytes returns, so EXPECT_EQ can compare the two vectors directly.
std::vector<unsigned char> Expected(TPaletteChoice Shown, TPaletteFormat Format) {
  const std::vector<std::uint8_t> Bytes =
      PaletteFileBytes(MakeDrawingPalette(Shown), Format, PaletteTitle(Shown));
  return {Bytes.begin(), Bytes.end()};
}

TEST(CliPalette, WritesTheFormatAskedForOrNamedByTheExtension) {
  struct TCase {
    std::vector<std::string> Arguments;
    const char* File;
    TPaletteChoice Shown;
    TPaletteFormat Format;
    const char* Said;
  };
  // The format comes from the extension when no --format is given; ".ACT" in capitals still picks
  // Act. An explicit "--format pal" overrides the ".txt" extension, and a name without an
  // extension works with --format. Both "--palette pal" and "--palette=ntsc" are accepted, and the
  // default choice is Program.
  const TCase Cases[] = {
      {{"-o", "atari.gpl"},
       "atari.gpl",
       TPaletteChoice::Program,
       TPaletteFormat::Gpl,
       "atari.gpl: the 128 Atari colours as the program shows them, GIMP palette\n"},
      {{"--palette", "pal", "-o", "pal.ACT"},
       "pal.ACT",
       TPaletteChoice::Pal,
       TPaletteFormat::Act,
       "pal.ACT: the 128 Atari colours as a PAL television shows them, Photoshop colour "
       "table\n"},
      {{"--palette=ntsc", "--format", "pal", "-o", "ntsc.txt"},
       "ntsc.txt",
       TPaletteChoice::Ntsc,
       TPaletteFormat::Pal,
       "ntsc.txt: the 128 Atari colours as an NTSC television shows them, JASC palette\n"},
      {{"--format", "hex", "--output", "colours"},
       "colours",
       TPaletteChoice::Program,
       TPaletteFormat::Hex,
       "colours: the 128 Atari colours as the program shows them, hex list\n"},
  };
  // All cases share one folder; each writes a file of its own name, so no case reads another's
  // output.
  TTempDir Folder;
  for (const TCase& Case : Cases) {
    // The cases hold only what follows the subcommand, so "palette" is put in front here.
    std::vector<std::string> Arguments{"palette"};
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    const test::TRun Run = RunQuorvel(Folder.Path(), Arguments);
    EXPECT_EQ(Run.Status, 0) << Case.File << ": " << Run.Err;
    EXPECT_EQ(Run.Out, Case.Said);
    EXPECT_TRUE(Run.Err.empty()) << Run.Err;
    EXPECT_EQ(test::ReadBytes(Folder.File(Case.File)), Expected(Case.Shown, Case.Format))
        << Case.File;
  }
}

TEST(CliPalette, RefusesWhatItCannotDo) {
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    const char* Said;
  };
  // Where only "quorvel: " is given, the message wording is left open and only the status and
  // prefix are held. Status 2 marks usage errors, and 1 marks the unreachable output path.
  const TCase Cases[] = {
      {{}, 2, "quorvel: palette needs -o FILE\n"},
      {{"-o"}, 2, "quorvel: "},
      {{"-o", ""}, 2, "quorvel: palette needs -o FILE\n"},
      {{"atari.gpl"}, 2, "quorvel: palette takes no file but -o FILE: \"atari.gpl\"\n"},
      {{"--palette", "secam", "-o", "a.gpl"}, 2, "quorvel: "},
      {{"--format", "aco", "-o", "a.gpl"}, 2, "quorvel: "},
      {{"--dither", "none", "-o", "a.gpl"}, 2, "quorvel: "},
      {{"-o", "no such folder/a.gpl"}, 1, "quorvel: Path not found: \"no such folder/a.gpl\"\n"},
  };
  TTempDir Folder;
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments{"palette"};
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    const test::TRun Run = RunQuorvel(Folder.Path(), Arguments);
    std::string Shown;
    for (const std::string& Argument : Case.Arguments)
      Shown += " " + Argument;
    EXPECT_EQ(Run.Status, Case.Status) << Shown;
    // rfind(Said, 0) == 0 holds exactly when Err begins with Said, so this is a prefix check.
    EXPECT_EQ(Run.Err.rfind(Case.Said, 0), 0u) << Shown << "\n" << Run.Err;
    EXPECT_TRUE(Run.Out.empty()) << Shown;
  }
  // None of the refused runs may have written a file, the unreachable path included.
  EXPECT_TRUE(fs::is_empty(Folder.Path()));
  // Help is not an error: it goes to standard output with status 0.
  const test::TRun Help = RunQuorvel(Folder.Path(), {"palette", "--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: quorvel palette", 0), 0u) << Help.Out;
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::test::RunCommandLineTests(argc, argv);
}
