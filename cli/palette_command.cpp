// quorvel palette: the 128 colours the Atari shows, as a palette file a paint program loads,
// each one a colour that the conversion turns into exactly the Atari value it is named by.

#include "palette_command.h"

#include "arguments.h"
#include "messages.h"
#include "palette/palette_files.h"

#include <algorithm>
#include <iostream>

namespace quorvel::cli {

namespace {

// The one usage line, shared by the help and by every usage error of this command.
std::string PaletteLine() {
  return "Usage: quorvel palette [--palette " + WordList(ChoiceWords(PaletteWords)) +
         "] [--format gpl|act|pal|hex] -o FILE";
}

std::string PaletteUsage() {
  std::string Palettes = "  --palette " + WordList(ChoiceWords(PaletteWords));
  // Pads the option and its words to column 31, where the help's descriptions start, leaving at
  // least one space when the words run longer.
  Palettes.resize(std::max<std::size_t>(Palettes.size() + 1, 31), ' ');
  return PaletteLine() +
         "\n"
         "\n"
         "Writes the 128 colours the Atari shows ($00, $02 ... $FE) as a palette to draw with.\n"
         "Each is a PC colour that the conversion turns into exactly that Atari value, so a "
         "picture\n"
         "drawn in them within the limits converts with every pixel in its colour.\n"
         "\n" +
         Palettes +
         "the colours as the program shows them (default), or as\n"
         "                               close as they can be to a PAL or an NTSC television's\n"
         "  --format gpl|act|pal|hex     GIMP palette (named $00 ... $FE), Photoshop colour "
         "table,\n"
         "                               JASC palette or one RRGGBB per line; by default the one\n"
         "                               FILE's extension names, else gpl\n"
         "  -o FILE                      the file to write\n"
         "\n"
         "Exit status: 0 when it was written, 1 when it could not be, 2 for a usage error.\n";
}

// Usage errors of palette point to its own help rather than the program's.
int Usage(const std::string& Text) {
  return UsageError(Text, PaletteLine(), "quorvel palette --help");
}

} // namespace

int RunPalette(const std::vector<std::string>& Arguments, void (*PrintStatus)(const std::string&)) {
  TArguments Parsed;
  std::string Error;
  if (!Parsed.Parse(Arguments,
                    {{{"--palette"}, true},
                     {{"--format"}, true},
                     {{"-o", "--output"}, true},
                     {{"-h", "--help"}, false}},
                    Error))
    return Usage(Error);
  if (Parsed.IsSet("--help")) {
    std::cout << PaletteUsage();
    return ExitOk;
  }
  const std::string File = Parsed.Value("--output").value_or("");
  // A file is named only through -o; any positional argument is refused before a missing -o is.
  if (!Parsed.Positional().empty())
    return Usage("palette takes no file but -o FILE: \"" + Parsed.Positional().front() + "\"");
  if (File.empty())
    return Usage("palette needs -o FILE");
  // Without --palette, the first entry of PaletteWords is shown.
  TPaletteChoice Shown = PaletteWords.front().Choice;
  // Without --format, the format the file's extension names, else Gpl; it is an int because Choose
  // sets the index of the chosen word, so "--format pal" gives 2, cast back to TPaletteFormat
  // below.
  int Format = int(PaletteFormatOf(File).value_or(TPaletteFormat::Gpl));
  // In the order of TPaletteFormat.
  if (!ChooseWord(Parsed, "--palette", PaletteWords, Shown, Error) ||
      !Choose(Parsed, "--format", {"gpl", "act", "pal", "hex"}, Format, Error))
    return Usage(Error);
  // A failed write answers ExitFailed with the reason; the status line is printed only after the
  // file was written.
  try {
    SavePaletteFile(File, Shown, TPaletteFormat(Format));
  } catch (const std::exception& Failure) {
    std::cerr << "quorvel: " << Failure.what() << std::endl;
    return ExitFailed;
  }
  // The status line goes through the caller's PrintStatus, not straight to standard output.
  PrintStatus(File + ": " + DescribePalette(Shown, TPaletteFormat(Format)));
  return ExitOk;
}

} // namespace quorvel::cli
