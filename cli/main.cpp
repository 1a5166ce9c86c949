// quorvel: the conversion of the window, run from scripts and build pipelines. For every picture
// it runs the commands a user runs in the window: "Analyze BMP" with that picture, then
// optionally "Analyze ROWs", "Save unused colors", "Atari preview" and "Export for Atari". It
// also renders the preview of data files that already exist, and exports them.

#include "arguments.h"
#include "atari/atari_files.h"
#include "files/file_services.h"
#include "files/file_writer.h"
#include "files/process_memory.h"
#include "fit_command.h"
#include "messages.h"
#include "palette_command.h"
#include "preview/atari_preview.h"
#include "preview/png_file.h"
#include "session/session.h"
#include "watch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace quorvel;
using quorvel::cli::Counted;
using quorvel::cli::ExitFailed;
using quorvel::cli::ExitOk;
using quorvel::cli::TArguments;
using quorvel::cli::TOptionDef;
using TArgumentList = std::vector<std::string>;

namespace {

// An option and its words, padded to the column the help's descriptions start in.
std::string OptionWords(const std::string& Option, const std::vector<std::string>& Words) {
  std::string Text = "  " + Option + " " + cli::WordList(Words);
  Text.resize(std::max<std::size_t>(Text.size() + 1, 23), ' ');
  return Text;
}

std::string Usage() {
  const std::string Palettes = cli::WordList(cli::ChoiceWords(PaletteWords));
  return "Usage: quorvel convert [options] PICTURE...\n"
         "       quorvel preview [-o FILE] NAME.mic\n"
         "       quorvel export NAME.mic\n"
         "       quorvel fit [options] PICTURE...   (see quorvel fit --help)\n"
         "       quorvel palette [--palette " +
         Palettes +
         "] [--format gpl|act|pal|hex] -o FILE\n"
         "\n"
         "Converts pictures (Windows bitmaps, PNG or GIF files of 384 x 240 pixels, every Atari\n"
         "pixel two screen pixels wide) for the Atari's four-colour character mode. Beside each\n"
         "picture it writes NAME.txt (the report), NAME.mic (the 2-bit bitmap and the colours of\n"
         "ranks 0-3), NAME.inv (the inverse cells) and NAME.col (the five colour registers of\n"
         "every line).\n"
         "\n"
         "What the Atari shows: at most 31 colours in the whole picture, 4 in a cell of 4 x 8\n"
         "Atari pixels, 5 in a character row of 8 lines, the fifth only in inverse cells. A\n"
         "picture of more colours is refused; --rows takes 31 in each row of 8 lines instead,\n"
         "and \"quorvel fit\" makes any picture into one the Atari shows.\n"
         "\n"
         "Options:\n" +
         OptionWords("--invers", cli::ChoiceWords(InverseRowsWords)) +
         "rows examined for inverse cells: more than 4 colours (default)\n"
         "                       or exactly 5 (the window's \"INVERS\" choice)\n" +
         OptionWords("--colors", cli::ChoiceWords(UnslottedWords)) +
         "pixels without a colour register: left as background (default)\n"
         "                       or drawn with the pattern of slot (slot mod 3) (\"COLORS\")\n"
         "  --rows               then convert row by row (\"Analyze ROWs\"): each of the 30 rows "
         "as\n"
         "                       a picture of its own, merged into NAME.mic, NAME.inv, NAME.col "
         "in\n"
         "                       the picture's folder; also after a picture refused for more\n"
         "                       than 31 colours, which then counts as converted when all 30\n"
         "                       rows are, with NAME.txt holding each row's own report\n"
         "  --lines              then convert line by line (\"Analyze LINEs\"): every line its "
         "own\n"
         "                       colour registers, the fifth colour through inverse cells, into\n"
         "                       NAME.mic, NAME.inv, NAME.col and NAME.txt in the picture's\n"
         "                       folder; a picture of more than 31 colours is converted too\n"
         "  --players            colours a row's playfield cannot show go to players and missiles\n"
         "                       (\"Players for extra colours\"): in the analysis, and with "
         "--rows\n"
         "                       or --lines; NAME.txt names them per row, and a line tells how\n"
         "                       many Atari pixels then show in their own colour and where the\n"
         "                       others are\n"
         "  --save-unused        then write the pixels that did not fit to NAME.bmp_unused.bmp in\n"
         "                       the picture's folder (\"Save unused colors\")\n"
         "  --preview            after the last step, write the screen the data files make to\n"
         "                       NAME_atari.png beside the picture and print how many Atari\n"
         "                       pixels show in their own colour (\"Atari preview\")\n"
         "  --xex                after the last step, write the Atari viewer NAME.xex, the data\n"
         "                       for programmers NAME.fnt, NAME.scr and NAME.asm, and the\n"
         "                       viewer's source NAME_viewer.asm with its linker configuration\n"
         "                       NAME_viewer.cfg beside the picture (\"Export for Atari\")\n"
         "  --viewer             the preview shows what the viewer shows on the Atari instead of\n"
         "                       the data files as decoded (only with --preview, and for preview)\n"
         "  --palette " +
         Palettes +
         "\n"
         "                       the preview's colours: the program's Atari palette (default), a\n"
         "                       PAL or an NTSC television's (only with --preview, and for "
         "preview)\n"
         "  --television         the preview dims the columns 0-2 and 45-47 that a television\n"
         "                       does not show (only with --preview, and for preview)\n"
         "  --watch              then watch the pictures and convert each again whenever it is\n"
         "                       saved, until interrupted (Ctrl+C ends it with status 0)\n"
         "  -h, --help           show this help\n"
         "\n"
         "Messages go to stderr as \"PICTURE: TEXT\", PICTURE named as it was given; a picture\n"
         "of more than 31 colours is told how many it has and what to do. Exit status: 0 when\n"
         "every picture was converted, 1 when any was not, 2 for a usage error.\n"
         "--preview prints a second line, \"PICTURE: on the Atari, ...\", the same figure for\n"
         "the screen the viewer shows; where pixels are lost, each figure says how many, and\n"
         "lines below it where (\"PICTURE: line 97: 12 lost pixels at x 160-183\"). --xex prints\n"
         "what it wrote.\n"
         "\n"
         "preview renders NAME.mic with NAME.inv and NAME.col beside it, as a display program\n"
         "shows them, to a 384 x 240 PNG file: NAME_atari.png beside them, or FILE given with\n"
         "-o FILE. Exit status: 0 when it was written, 1 for a missing file or a file of the\n"
         "wrong size, 2 for a usage error.\n"
         "\n"
         "export writes NAME.xex, NAME.fnt, NAME.scr, NAME.asm, NAME_viewer.asm and\n"
         "NAME_viewer.cfg beside NAME.mic from it and NAME.inv and NAME.col, all of them or\n"
         "none. Exit status as for preview.\n"
         "\n"
         "palette writes the 128 Atari colours as a palette file for paint programs (see\n"
         "quorvel palette --help).\n";
}

// The errno of the first status line that could not be written to standard output.
int StatusError = 0;

void PrintStatus(const std::string& Line) {
  errno = 0;
  std::cout << Line << std::endl;
  if (!std::cout && StatusError == 0)
    StatusError = errno != 0 ? errno : EIO;
}

const char* const ConvertLine = "Usage: quorvel convert [options] PICTURE...";
std::string PreviewLine() {
  return "Usage: quorvel preview [-o FILE] [--viewer] [--palette " +
         cli::WordList(cli::ChoiceWords(PaletteWords)) + "] [--television] NAME.mic";
}
const char* const ExportLine = "Usage: quorvel export NAME.mic";
const char* const CommandsLine = "Usage: quorvel convert|preview|export|fit ...";

// A usage error of one command: the text and the command's usage line; --help tells the rest.
int UsageError(const std::string& Text, const std::string& UsageLine = CommandsLine) {
  return cli::UsageError(Text, UsageLine, "quorvel --help");
}

// Preview and export take the bitmap a conversion writes, with its two companions beside it.
bool NamesDataBitmap(const std::string& File) {
  std::string Extension = File.substr(ChangeFileExt(File, "").size());
  for (char& C : Extension)
    C = char(std::tolower(static_cast<unsigned char>(C)));
  return Extension == screen::BitmapExtension;
}

std::string NotDataBitmapText(const std::string& Command, const std::string& File) {
  return Command + " takes NAME.mic, the bitmap that convert writes beside a picture (with " +
         "NAME.inv and NAME.col), not \"" + File + "\"";
}

struct TConvertSteps {
  TConvertOptions Options;
  bool Rows = false;
  bool Lines = false;
  bool Players = false;
  bool SaveUnused = false;
  bool Preview = false;
  TPreviewChoice PreviewChoice;
  bool Xex = false;
  bool Watch = false;
};

// The preview's choices, --viewer, --palette and --television, of convert and preview alike.
std::vector<TOptionDef> PreviewChoiceOptions() {
  return {{{"--viewer"}, false}, {{"--palette"}, true}, {{"--television"}, false}};
}

// Empty when the choice is understood, otherwise what is wrong with it.
std::string ReadPreviewChoice(const TArguments& Parsed, TPreviewChoice& Choice) {
  Choice.Render = Parsed.IsSet("--viewer") ? TPreviewRender::Viewer : TPreviewRender::DataFiles;
  std::string Error;
  if (!cli::ChooseWord(Parsed, "--palette", PaletteWords, Choice.Palette, Error))
    return Error;
  Choice.Television = Parsed.IsSet("--television");
  return "";
}

// Runs the commands on one picture, Picture made absolute, Given as the command line gave it;
// true when all of them completed. Every message goes to the error stream as "PICTURE: TEXT"
// in the order the window would show its boxes, every line naming the picture, and the files
// beside it, as given; files that the window writes where bare names land go into the
// picture's folder.
bool ConvertPicture(const std::string& Picture, const std::string& Given,
                    const TConvertSteps& Steps) {
  auto Tell = [&](const std::string& Text) {
    std::cerr << Given << ": " << cli::AsGiven(Text, Picture, Given) << std::endl;
  };
  auto Completed = [&](const TCommandResult& Result) {
    for (const std::string& Warning : Result.Warnings)
      Tell(Warning);
    if (!Result.Completed())
      Tell(Result.Message);
    return Result.Completed();
  };
  const std::string Folder = ExtractFilePath(Picture);

  if (const std::string Wrong = cli::NotAPictureFile(Picture); !Wrong.empty()) {
    Tell(Wrong);
    return false;
  }
  TSession Session;
  ChooseOptions(Session, Steps.Options);
  // With --rows or --lines the players are placed in that conversion's data, which replace the
  // analysis's.
  ChoosePlayers(Session, Steps.Players && !Steps.Rows && !Steps.Lines);
  // Only the preview compares with the picture, and only --save-unused saves the unused pixels
  // of the analysis (the rows and the lines draw their own): what no step uses is not kept.
  const TAnalysisResult Analysis = AnalyzeFile(
      Session, Picture, {.PreviewCopy = Steps.Preview, .UnusedPicture = Steps.SaveUnused});
  if (const std::string Size = Analysis.SizeWarning("\"quorvel fit\""); !Size.empty())
    Tell(Size);
  if (Analysis.Stop == TStopReason::TooManyColors) {
    // Row by row, 31 colours are taken in each row, and line by line there is no limit on the
    // picture's colours: --rows and --lines go on with what was loaded.
    Tell(Analysis.Message);
    Tell(TooManyColorsHint(Analysis.Colors, "\"quorvel fit\"", "\"convert --rows\"",
                           "\"convert --lines\""));
    if (!Steps.Rows && !Steps.Lines)
      return false;
  } else if (!Completed(Analysis))
    return false;
  ChoosePlayers(Session, Steps.Players);
  if (Steps.Rows) {
    const TRowsResult Rows = AnalyzeRows(Session, Folder);
    // Each row's warnings name the row.
    for (std::size_t I = 0; I < Rows.Warnings.size(); ++I)
      Tell(I < Rows.WarningRows.size()
               ? "row " + TwoDigits(std::uint8_t(Rows.WarningRows[I])) + ": " + Rows.Warnings[I]
               : Rows.Warnings[I]);
    if (!Rows.Completed()) {
      Tell(Rows.Message);
      return false;
    }
  }
  if (Steps.Lines && !Completed(AnalyzeLines(Session, Folder)))
    return false;
  // Only where a row got players: a picture the playfield shows alone says what it said.
  if (Session.Players.Placed && !Session.Players.Rows.empty()) {
    const TSession::TPlayersOutcome& Players = Session.Players;
    PrintStatus(Given + ": players and missiles on " +
                Counted(int(Players.Rows.size()), "row", "rows") + ", " +
                DescribeMatch(Players.Match));
    for (const std::string& Line : DescribeLostPixels(Players.Match))
      PrintStatus(Given + ": " + Line);
  }
  if (Steps.SaveUnused && !Completed(SaveUnusedColors(Session, Folder)))
    return false;
  if (Steps.Preview) {
    const TPreviewResult Preview = AtariPreview(Session);
    if (!Completed(Preview))
      return false;
    const TPreviewViews& Views = Preview.Views;
    try {
      SavePngFile(Views.Draw(Steps.PreviewChoice), Views.SaveName);
    } catch (const std::exception& Error) {
      Tell(Error.what());
      return false;
    }
    // How many pixels are not in their own colour and where they are, below each figure: a
    // high figure can hide a whole sprite.
    const auto WithLost = [](const std::string& Figure, const std::string& Lost) {
      return Lost.empty() ? Figure : Figure + "; " + Lost;
    };
    PrintStatus(Given + ": preview " + cli::AsGiven(Views.SaveName, Picture, Given) + ", " +
                WithLost(Views.Figure, Views.LostCount));
    for (const std::string& Line : Views.Lost)
      PrintStatus(Given + ": " + Line);
    PrintStatus(Given + ": on the Atari, " + WithLost(Views.AtariFigure, Views.AtariLostCount));
    // Where the viewer loses no other pixels than the data files, once is enough.
    if (Views.AtariLost != Views.Lost)
      for (const std::string& Line : Views.AtariLost)
        PrintStatus(Given + ": on the Atari, " + Line);
  }
  if (Steps.Xex) {
    const TExportResult Export = ExportForAtari(Session);
    if (!Completed(Export))
      return false;
    PrintStatus(Given + ": " + cli::ExportLine(Export));
  }
  PrintStatus(Given + ": converted, " + Counted(Analysis.Colors, "colour", "colours"));
  return true;
}

int Convert(const TArgumentList& Arguments) {
  TArguments Parsed;
  std::string Error;
  // One line per option here, and one where it is read below.
  std::vector<TOptionDef> Options{
      {{"--invers"}, true},       {{"--colors"}, true},   {{"--rows"}, false}, {{"--lines"}, false},
      {{"--save-unused"}, false}, {{"--preview"}, false}, {{"--xex"}, false},  {{"--watch"}, false},
      {{"-h", "--help"}, false},  {{"--players"}, false},
  };
  for (const TOptionDef& Option : PreviewChoiceOptions())
    Options.push_back(Option);
  if (!Parsed.Parse(Arguments, Options, Error))
    return UsageError(Error, ConvertLine);
  if (Parsed.IsSet("--help")) {
    std::cout << Usage();
    return ExitOk;
  }

  TConvertSteps Steps;
  if (!cli::ChooseWord(Parsed, "--invers", InverseRowsWords, Steps.Options.InverseRows, Error) ||
      !cli::ChooseWord(Parsed, "--colors", UnslottedWords, Steps.Options.DrawsUnslottedPixels,
                       Error))
    return UsageError(Error, ConvertLine);
  Steps.Rows = Parsed.IsSet("--rows");
  Steps.Lines = Parsed.IsSet("--lines");
  // Each converts the whole working view; after the rows it holds only the last row.
  if (Steps.Rows && Steps.Lines)
    return UsageError("--rows and --lines exclude each other");
  Steps.Players = Parsed.IsSet("--players");
  Steps.SaveUnused = Parsed.IsSet("--save-unused");
  Steps.Preview = Parsed.IsSet("--preview");
  Steps.Xex = Parsed.IsSet("--xex");
  Steps.Watch = Parsed.IsSet("--watch");
  if (const std::string Wrong = ReadPreviewChoice(Parsed, Steps.PreviewChoice); !Wrong.empty())
    return UsageError(Wrong, ConvertLine);
  for (const char* Choice : {"--viewer", "--palette", "--television"})
    if (Parsed.IsSet(Choice) && !Steps.Preview)
      return UsageError(std::string(Choice) + " chooses how the preview looks: it needs --preview",
                        ConvertLine);

  if (Parsed.Positional().empty())
    return UsageError("no picture given", ConvertLine);
  // Names are made absolute once, so that the files named after a picture, and the report
  // that names it, stay the same whatever happens to the current folder meanwhile; the lines
  // name it as given.
  const TArgumentList& Given = Parsed.Positional();
  std::vector<std::string> Absolute;
  for (const std::string& Picture : Given)
    Absolute.push_back(ExpandFileName(Picture));
  const auto ConvertOne = [&](std::size_t I) {
    return ConvertPicture(Absolute[I], Given[I], Steps);
  };
  if (Steps.Watch)
    return ConvertAndWatch(Absolute, ConvertOne);
  bool AllConverted = true;
  for (std::size_t I = 0; I < Absolute.size(); ++I)
    AllConverted = ConvertOne(I) && AllConverted;
  return AllConverted ? ExitOk : ExitFailed;
}

int Preview(const TArgumentList& Arguments) {
  TArguments Parsed;
  std::string Error;
  std::vector<TOptionDef> Options{
      {{"-o", "--output"}, true},
      {{"-h", "--help"}, false},
  };
  for (const TOptionDef& Option : PreviewChoiceOptions())
    Options.push_back(Option);
  if (!Parsed.Parse(Arguments, Options, Error))
    return UsageError(Error, PreviewLine());
  if (Parsed.IsSet("--help")) {
    std::cout << Usage();
    return ExitOk;
  }
  TPreviewChoice Choice;
  if (const std::string Wrong = ReadPreviewChoice(Parsed, Choice); !Wrong.empty())
    return UsageError(Wrong, PreviewLine());
  const TArgumentList& Files = Parsed.Positional();
  if (Files.empty())
    return UsageError("no bitmap file given", PreviewLine());
  if (Files.size() > 1)
    return UsageError("preview takes one bitmap file, not " + std::to_string(Files.size()),
                      PreviewLine());
  const std::string BitmapFile = Files.front();
  if (!NamesDataBitmap(BitmapFile))
    return UsageError(NotDataBitmapText("preview", BitmapFile), PreviewLine());
  const std::string OutputFile = Parsed.Value("--output").value_or(PreviewFileName(BitmapFile));
  if (OutputFile.empty())
    return UsageError("-o needs a file name", PreviewLine());
  try {
    SavePngFile(RenderAtariPreview(BitmapFile, Choice).Screen, OutputFile);
  } catch (const std::exception& Error) {
    std::cerr << "quorvel: " << Error.what() << std::endl;
    return ExitFailed;
  }
  PrintStatus(BitmapFile + ": preview " + OutputFile);
  return ExitOk;
}

int Export(const TArgumentList& Arguments) {
  TArguments Parsed;
  std::string Error;
  if (!Parsed.Parse(Arguments, {{{"-h", "--help"}, false}}, Error))
    return UsageError(Error, ExportLine);
  if (Parsed.IsSet("--help")) {
    std::cout << Usage();
    return ExitOk;
  }
  const TArgumentList& Files = Parsed.Positional();
  if (Files.size() != 1)
    return UsageError("export takes one bitmap file, not " + std::to_string(Files.size()),
                      ExportLine);
  const std::string BitmapFile = Files.front();
  if (!NamesDataBitmap(BitmapFile))
    return UsageError(NotDataBitmapText("export", BitmapFile), ExportLine);
  std::string Exported;
  try {
    Exported = DescribeExport(ExportForAtari(BitmapFile, BitmapFile));
  } catch (const std::exception& Error) {
    std::cerr << "quorvel: " << Error.what() << std::endl;
    return ExitFailed;
  }
  PrintStatus(BitmapFile + ": " + Exported);
  return ExitOk;
}

int RunCommand(const TArgumentList& Arguments) {
  if (Arguments.empty())
    return UsageError("no command given");
  const std::string& Command = Arguments.front();
  if (Command == "-h" || Command == "--help" || Command == "help") {
    std::cout << Usage();
    return ExitOk;
  }
  const TArgumentList Rest(Arguments.begin() + 1, Arguments.end());
  if (Command == "convert")
    return Convert(Rest);
  if (Command == "preview")
    return Preview(Rest);
  if (Command == "export")
    return Export(Rest);
  if (Command == "fit")
    return cli::RunFit(Rest, PrintStatus);
  if (Command == "palette")
    return cli::RunPalette(Rest, PrintStatus);
  return UsageError("unknown command \"" + Command + "\"");
}

// The arguments, the program's name first, in UTF-8 like every file name inside the program.
TArgumentList ProgramArguments(int argc, char* argv[]) {
#ifdef _WIN32
  // Windows hands main the arguments in the console's code page, which loses every letter
  // outside it: the wide command line has them all.
  int Count = 0;
  wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
  if (Wide) {
    TArgumentList Arguments;
    for (int Index = 0; Index < Count; ++Index) {
      const int Size =
          WideCharToMultiByte(CP_UTF8, 0, Wide[Index], -1, nullptr, 0, nullptr, nullptr);
      std::string Argument(Size > 0 ? std::size_t(Size) : 1, '\0');
      WideCharToMultiByte(CP_UTF8, 0, Wide[Index], -1, Argument.data(), Size, nullptr, nullptr);
      Argument.resize(Argument.size() - 1);
      Arguments.push_back(std::move(Argument));
    }
    LocalFree(Wide);
    if (!Arguments.empty())
      return Arguments;
  }
#endif
  return TArgumentList(argv, argv + argc);
}

} // namespace

int main(int argc, char* argv[]) {
  PrepareMemoryForShortRun();
  // A file-size limit then fails a write with a message instead of ending the program.
  IgnoreFileSizeSignal();
#ifdef _WIN32
  // Messages name files in UTF-8; the console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
#endif
  const TArgumentList Arguments = ProgramArguments(argc, argv);
  const int Status = RunCommand(TArgumentList(Arguments.begin() + 1, Arguments.end()));
  // Status lines that could not be written (a full disk, a closed pipe) are a failure too.
  errno = 0;
  std::cout.flush();
  if (!std::cout && StatusError == 0)
    StatusError = errno != 0 ? errno : EIO;
  if (StatusError != 0) {
    std::cerr << "quorvel: standard output: " << SystemErrorText(StatusError, true) << std::endl;
    return ExitFailed;
  }
  return Status;
}
