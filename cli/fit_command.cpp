// quorvel fit: makes each picture into the closest one the Atari shows exactly, writes it as
// NAME_fit.png and converts it row by row into NAME.mic, NAME.inv and NAME.col.

#include "fit_command.h"

#include "arguments.h"
#include "files/file_services.h"
#include "fit/fit.h"
#include "messages.h"
#include "session/session.h"
#include "watch.h"

#include <algorithm>
#include <iostream>

namespace quorvel::cli {

namespace {

// Copies FitPalettes so that ChooseWord and ChoiceWords take the palettes in the fit's own order,
// both for matching and in error messages.
std::vector<TPaletteChoice> FitPaletteOrder() {
  return {FitPalettes.begin(), FitPalettes.end()};
}

// The dithering and palette words, as the fit lists them.
std::string DitherList() {
  // The dithering words stay in their table's order, whose first entry the help names as the
  // default.
  return WordList(ChoiceWords(DitherWords));
}
std::string PaletteList() {
  return WordList(ChoiceWords(PaletteWords, FitPaletteOrder()));
}

// The one-line usage that UsageError shows after a parse or choice error; FitUsage is the full
// help for --help.
std::string FitLine() {
  return "Usage: quorvel fit [--dither " + DitherList() + "] [--palette " + PaletteList() +
         "] [--xex] [--lines] [--players] [--watch] PICTURE...";
}

// An option and its words, padded to the column the help's descriptions start in.
std::string OptionWords(const std::string& Option, const std::string& Words) {
  std::string Text = "  " + Option + " " + Words;
  // Pads to 36 columns but always leaves at least one space: a 20-character text becomes 36, and a
  // 40-character one becomes 41.
  Text.resize(std::max<std::size_t>(Text.size() + 1, 36), ' ');
  return Text;
}

std::string FitUsage() {
  return "Usage: quorvel fit [--dither " + DitherList() + "] [--palette " + PaletteList() +
         "] [--xex]\n"
         "                   [--lines] [--players] [--watch] PICTURE...\n"
         "\n"
         "Makes each picture (any size: 384 x 240 as it is, 192 x 240 with every pixel doubled,\n"
         "a smaller one centred in the columns a television shows, a larger one scaled to cover\n"
         "the screen and centred) into the closest picture the Atari shows exactly, writes it to\n"
         "NAME_fit.png beside the picture and converts it row by row into NAME.mic, NAME.inv and\n"
         "NAME.col there, with the report NAME.txt. A picture that the Atari already shows "
         "exactly\n"
         "is kept as it is.\n"
         "\n" +
         OptionWords("--dither", DitherList()) + "dithering (default " + DitherWords[0].Word +
         ")\n" + OptionWords("--palette", PaletteList()) +
         "the colours matched against: a PAL (default) or an\n"
         "                                    NTSC television's, or the program's own palette\n"
         "  --lines                           colours chosen line by line, and the fitted\n"
         "                                    picture converted line by line (\"Analyze LINEs\"),\n"
         "                                    its report NAME.txt too\n"
         "  --players                         up to four more colours a row on players and\n"
         "                                    missiles, where the row's own serve worst; the\n"
         "                                    report names them, and --xex writes NAME.pmg.\n"
         "                                    With --lines the closer of the two fits is kept\n"
         "  --watch                           then watch the pictures and fit each again, with\n"
         "                                    the same choices, whenever it is saved\n"
         "  --xex                             also write the Atari viewer NAME.xex and NAME.fnt,\n"
         "                                    NAME.scr, NAME.asm, NAME_viewer.asm and\n"
         "                                    NAME_viewer.cfg\n"
         "\n"
         "Prints \"PICTURE: fitted, mean delta-E A (floor B), from a little way off C (floor D), N "
         "of\n"
         "240 lines in all their colours\": C and D with both pictures low-passed, as the eye "
         "sees\n"
         "them from a normal distance, where dithering mixes its colours. With --lines it says\n"
         "\"fitted line by line\", or \"fitted row by row (line by line came no closer)\"; with\n"
         "players it ends \", players in N rows\".\n"
         "Exit status: 0 when every picture was fitted, 1 when any was not, 2 for a usage error.\n";
}

// File made absolute, Given as the command line gave it, which every line names.
bool FitOne(const std::string& File, const std::string& Given, const TFitOptions& Options,
            bool ByLines, bool Xex, void (*PrintStatus)(const std::string&)) {
  // Every message goes to standard error, prefixed with the name as given. AsGiven rewrites the
  // absolute name inside the text to that name.
  auto Tell = [&](const std::string& Text) {
    std::cerr << Given << ": " << AsGiven(Text, File, Given) << std::endl;
  };
  // A non-empty answer means the file is refused before any session is made.
  if (const std::string Wrong = NotAPictureFile(File); !Wrong.empty()) {
    Tell(Wrong);
    return false;
  }
  // A fresh session for each picture, so nothing chosen for one picture carries into the next.
  TSession Session;
  ChoosePicture(Session, File);
  const TFitCommandResult Result = FitPicture(Session, Options, ByLines);
  if (!Result.Completed()) {
    Tell(Result.Message);
    return false;
  }
  // The export runs only after a completed fit. Its line is printed before the fit's summary, and
  // a failed export makes the whole picture count as failed.
  if (Xex) {
    const TExportResult Export = ExportForAtari(Session);
    if (!Export.Completed()) {
      Tell(Export.Message);
      return false;
    }
    PrintStatus(Given + ": " + ExportLine(Export));
  }
  PrintStatus(Given + ": " + Result.Summary());
  return true;
}

} // namespace

int RunFit(const std::vector<std::string>& Arguments, void (*PrintStatus)(const std::string&)) {
  TArguments Parsed;
  std::string Error;
  // Parse errors report through UsageError with the short line and a pointer to the help.
  if (!Parsed.Parse(Arguments,
                    {{{"--dither"}, true},
                     {{"--palette"}, true},
                     {{"--xex"}, false},
                     {{"--lines"}, false},
                     {{"--players"}, false},
                     {{"--watch"}, false},
                     {{"-h", "--help"}, false}},
                    Error))
    return UsageError(Error, FitLine(), "quorvel fit --help");
  // Help is answered before the choices are checked or pictures are required, so "quorvel fit
  // --help" works on its own.
  if (Parsed.IsSet("--help")) {
    std::cout << FitUsage();
    return ExitOk;
  }
  const auto Usage = [](const std::string& Text) {
    return UsageError(Text, FitLine(), "quorvel fit --help");
  };
  TFitOptions Options;
  // Dither is matched in table order and palette in the fit's order, so an error lists the
  // palettes as the usage line does.
  if (!ChooseWord(Parsed, "--dither", DitherWords, Options.Dither, Error) ||
      !ChooseWord(Parsed, "--palette", PaletteWords, Options.Palette, Error, FitPaletteOrder()))
    return Usage(Error);
  if (Parsed.Positional().empty())
    return Usage("no picture given");
  // Only the players flag travels in Options; --lines and --xex are passed to FitOne separately.
  Options.Players = Parsed.IsSet("--players");

  // Names are made absolute once, so that the files named after a picture, and the report
  // that names it, do not depend on the current folder; the lines name it as given.
  const std::vector<std::string>& Given = Parsed.Positional();
  std::vector<std::string> Absolute;
  for (const std::string& Picture : Given)
    Absolute.push_back(ExpandFileName(Picture));
  // Inside RunFit this lambda hides the library's FitPicture; FitOne, defined earlier, still calls
  // the library one. The lambda reads --lines and --xex again on every call, so watch mode reuses
  // the same choices.
  const auto FitPicture = [&](std::size_t I) {
    return FitOne(Absolute[I], Given[I], Options, Parsed.IsSet("--lines"), Parsed.IsSet("--xex"),
                  PrintStatus);
  };
  // Watch mode hands the absolute names and the per-picture fit to ConvertAndWatch, whose answer
  // becomes the exit status.
  if (Parsed.IsSet("--watch"))
    return ConvertAndWatch(Absolute, FitPicture);
  bool AllFitted = true;
  for (std::size_t I = 0; I < Absolute.size(); ++I)
    AllFitted = FitPicture(I) && AllFitted;
  return AllFitted ? ExitOk : ExitFailed;
}

} // namespace quorvel::cli
