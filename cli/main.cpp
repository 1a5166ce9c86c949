// quorvel: the conversion of the window, run from scripts and build pipelines. For every picture
// it does what a user does in the window: "Analyze BMP" with that picture chosen in the file
// dialog, then optionally "Analyze ROWs", "Save unused colors", "Atari preview" and "Export for
// Atari". It also renders the preview of data files that already exist, and exports them.

#include "atari/atari_files.h"
#include "form/form1.h"
#include "platform/console_ui.h"
#include "platform/file_services.h"
#include "preview/atari_preview.h"
#include "preview/png_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <memory>

using namespace quorvel;

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "Usage: quorvel convert [options] PICTURE...\n"
    "       quorvel preview [-o FILE] NAME.mic\n"
    "       quorvel export NAME.mic\n"
    "\n"
    "Converts Windows bitmaps (384 x 240, every Atari pixel two screen pixels wide) for the\n"
    "Atari's four-colour character mode. Beside each picture it writes NAME.txt (the report),\n"
    "NAME.mic (the 2-bit bitmap and the colours of ranks 0-3), NAME.inv (the inverse cells)\n"
    "and NAME.col (the five colour registers of every line).\n"
    "\n"
    "Options:\n"
    "  --invers gt4|eq5     rows examined for inverse cells: more than 4 colours (default)\n"
    "                       or exactly 5 (the window's \"INVERS\" choice)\n"
    "  --colors 0..4|0..15  pixels without a colour register: left as background (default)\n"
    "                       or drawn with the pattern of slot (slot mod 3) (\"COLORS\")\n"
    "  --rows               then convert row by row (\"Analyze ROWs\"): each of the 30 rows as\n"
    "                       a picture of its own, merged into NAME.mic, NAME.inv, NAME.col in\n"
    "                       the picture's folder\n"
    "  --save-unused        then write the pixels that did not fit to NAME.bmp_unused.bmp in\n"
    "                       the picture's folder (\"Save unused colors\")\n"
    "  --preview            after the last step, write the screen the data files make to\n"
    "                       NAME_atari.png beside the picture and print how many Atari\n"
    "                       pixels show in their own colour (\"Atari preview\")\n"
    "  --xex                after the last step, write the Atari viewer NAME.xex and the\n"
    "                       data for programmers NAME.fnt, NAME.scr and NAME.asm beside the\n"
    "                       picture (\"Export for Atari\")\n"
    "  --viewer             the preview shows what the viewer shows on the Atari instead of\n"
    "                       the data files as decoded (with --preview, and for preview)\n"
    "  --palette program|pal|ntsc\n"
    "                       the preview's colours: the program's Atari palette (default), a\n"
    "                       PAL or an NTSC television's (with --preview, and for preview)\n"
    "  -h, --help           show this help\n"
    "\n"
    "Messages go to stderr as \"PICTURE: TEXT\". Exit status: 0 when every picture was\n"
    "converted, 1 when any was not, 2 for a usage error.\n"
    "--preview prints a second line, \"PICTURE: on the Atari, ...\", the same figure for\n"
    "the screen the viewer shows; --xex prints what it wrote.\n"
    "\n"
    "preview renders NAME.mic with NAME.inv and NAME.col beside it, as a display program\n"
    "shows them, to a 384 x 240 PNG file: NAME_atari.png beside them, or FILE given with\n"
    "-o FILE. Exit status: 0 when it was written, 1 for a missing file or a file of the\n"
    "wrong size, 2 for a usage error.\n"
    "\n"
    "export writes NAME.xex, NAME.fnt, NAME.scr and NAME.asm beside NAME.mic from it and\n"
    "NAME.inv and NAME.col, all of them or none. Exit status as for preview.\n";

int UsageError(const std::string& Text) {
  std::cerr << "quorvel: " << Text << "\n\n" << Usage;
  return ExitUsage;
}

struct TConvertOptions {
  int Invers = 0;
  int Colors = 0;
  bool Rows = false;
  bool SaveUnused = false;
  bool Preview = false;
  TPreviewChoice PreviewChoice;
  bool Xex = false;
};

// The preview's choices, --viewer and --palette, of convert and preview alike.
struct TPreviewOptions {
  QCommandLineOption Viewer{"viewer"};
  QCommandLineOption Palette{"palette", "", "palette"};

  void AddTo(QCommandLineParser& Parser) const { Parser.addOptions({Viewer, Palette}); }
  // Empty when the choice is understood, otherwise what is wrong with it.
  std::string Read(const QCommandLineParser& Parser, TPreviewChoice& Choice) const {
    Choice.Render = Parser.isSet(Viewer) ? TPreviewRender::Viewer : TPreviewRender::DataFiles;
    const QString Value = Parser.isSet(Palette) ? Parser.value(Palette) : "program";
    if (Value == "pal")
      Choice.Palette = TPreviewPalette::Pal;
    else if (Value == "ntsc")
      Choice.Palette = TPreviewPalette::Ntsc;
    else if (Value == "program")
      Choice.Palette = TPreviewPalette::Program;
    else
      return "--palette takes program, pal or ntsc, not \"" + Value.toStdString() + "\"";
    return "";
  }
};

// On the command line, showing the preview means writing it beside the picture and printing
// its figure. A failure ends the handler and reaches the error stream like any other.
class TCommandLineUi : public TConsoleUi {
public:
  TCommandLineUi(std::ostream& Out, std::ostream& Err, const std::string& Picture,
                 TPreviewChoice Choice)
      : TConsoleUi(Err, Picture), FOut(Out), FPicture(Picture), FChoice(Choice) {}

  void ShowPreview(const TBitmap& Preview, const std::string& Figure,
                   const std::string& SaveName) override {
    SavePngFile(Preview, SaveName);
    FOut << FPicture << ": preview " << SaveName << ", " << Figure << std::endl;
  }
  // The chosen view is written; the figure as the Atari shows the picture follows on a line
  // of its own.
  void ShowAtariPreview(const TPreviewViews& Views) override {
    ShowPreview(Views.Draw(FChoice), Views.Figure, Views.SaveName);
    FOut << FPicture << ": on the Atari, " << Views.AtariFigure << std::endl;
  }

private:
  std::ostream& FOut;
  std::string FPicture;
  TPreviewChoice FChoice;
};

// Runs the window's commands on one picture; true when all of them ran to their end.
bool ConvertPicture(const std::string& Picture, const TConvertOptions& Options,
                    const std::string& ProgramFolder) {
  TCommandLineUi Ui(std::cout, std::cerr, Picture, Options.PreviewChoice);
  auto Form = std::make_unique<TForm1>(Ui, ProgramFolder);
  TState& S = Form->State;
  S.RadioGroup1.ItemIndex = Options.Invers;
  S.RadioGroup2.ItemIndex = Options.Colors;

  S.Button1.Click();
  if (!S.Analyzed || Ui.ErrorShown())
    return false;
  // "Analyze ROWs" leaves the colour table of its last row behind; the picture's is this one.
  const int Colors = S.ColorTable.Count();
  if (Options.Rows) {
    S.Button3.Click();
    // The command disables itself only once its merged files are written.
    if (Ui.ErrorShown() || S.Button3.Enabled)
      return false;
  }
  if (Options.SaveUnused) {
    S.Button2.Click();
    if (Ui.ErrorShown())
      return false;
  }
  if (Options.Preview) {
    S.ButtonPreview.Click();
    if (Ui.ErrorShown())
      return false;
  }
  if (Options.Xex) {
    S.ButtonExport.Click();
    if (Ui.ErrorShown())
      return false;
    std::cout << Picture << ": " << S.ExportNote << std::endl;
  }
  std::cout << Picture << ": converted, " << Colors << " colors" << std::endl;
  return true;
}

int Convert(const QStringList& Arguments, const std::string& ProgramFolder) {
  QCommandLineParser Parser;
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption Invers("invers", "", "choice");
  const QCommandLineOption Colors("colors", "", "choice");
  const QCommandLineOption Rows("rows");
  const QCommandLineOption SaveUnused("save-unused");
  const QCommandLineOption Preview("preview");
  const QCommandLineOption Xex("xex");
  const QCommandLineOption Help(QStringList{"h", "help"});
  Parser.addOptions({Invers, Colors, Rows, SaveUnused, Preview, Xex, Help});
  const TPreviewOptions PreviewOptions;
  PreviewOptions.AddTo(Parser);
  if (!Parser.parse(Arguments))
    return UsageError(Parser.errorText().toStdString());
  if (Parser.isSet(Help)) {
    std::cout << Usage;
    return ExitOk;
  }

  TConvertOptions Options;
  if (Parser.isSet(Invers)) {
    const QString Value = Parser.value(Invers);
    if (Value != "gt4" && Value != "eq5")
      return UsageError("--invers takes gt4 or eq5, not \"" + Value.toStdString() + "\"");
    Options.Invers = Value == "gt4" ? 0 : 1;
  }
  if (Parser.isSet(Colors)) {
    const QString Value = Parser.value(Colors);
    if (Value != "0..4" && Value != "0..15")
      return UsageError("--colors takes 0..4 or 0..15, not \"" + Value.toStdString() + "\"");
    Options.Colors = Value == "0..4" ? 0 : 1;
  }
  Options.Rows = Parser.isSet(Rows);
  Options.SaveUnused = Parser.isSet(SaveUnused);
  Options.Preview = Parser.isSet(Preview);
  Options.Xex = Parser.isSet(Xex);
  if (const std::string Wrong = PreviewOptions.Read(Parser, Options.PreviewChoice); !Wrong.empty())
    return UsageError(Wrong);

  const QStringList Pictures = Parser.positionalArguments();
  if (Pictures.isEmpty())
    return UsageError("no picture given");
  // Each picture's folder becomes the current folder in turn, as the file dialog makes it, so
  // every name is made absolute before the first one is converted.
  std::vector<std::string> Absolute;
  for (const QString& Picture : Pictures)
    Absolute.push_back(ExpandFileName(Picture.toStdString()));

  bool AllConverted = true;
  for (const std::string& Picture : Absolute)
    AllConverted = ConvertPicture(Picture, Options, ProgramFolder) && AllConverted;
  return AllConverted ? ExitOk : ExitFailed;
}

int Preview(const QStringList& Arguments) {
  QCommandLineParser Parser;
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption Output(QStringList{"o", "output"}, "", "file");
  const QCommandLineOption Help(QStringList{"h", "help"});
  Parser.addOptions({Output, Help});
  const TPreviewOptions PreviewOptions;
  PreviewOptions.AddTo(Parser);
  if (!Parser.parse(Arguments))
    return UsageError(Parser.errorText().toStdString());
  if (Parser.isSet(Help)) {
    std::cout << Usage;
    return ExitOk;
  }
  TPreviewChoice Choice;
  if (const std::string Wrong = PreviewOptions.Read(Parser, Choice); !Wrong.empty())
    return UsageError(Wrong);
  const QStringList Files = Parser.positionalArguments();
  if (Files.isEmpty())
    return UsageError("no bitmap file given");
  if (Files.size() > 1)
    return UsageError("preview takes one bitmap file, not " + std::to_string(Files.size()));
  const std::string BitmapFile = Files.first().toStdString();
  const std::string OutputFile =
      Parser.isSet(Output) ? Parser.value(Output).toStdString() : PreviewFileName(BitmapFile);
  if (OutputFile.empty())
    return UsageError("-o needs a file name");
  try {
    SavePngFile(RenderAtariPreview(BitmapFile, Choice).Screen, OutputFile);
  } catch (const std::exception& Error) {
    std::cerr << "quorvel: " << Error.what() << std::endl;
    return ExitFailed;
  }
  std::cout << BitmapFile << ": preview " << OutputFile << std::endl;
  return ExitOk;
}

int Export(const QStringList& Arguments) {
  QCommandLineParser Parser;
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption Help(QStringList{"h", "help"});
  Parser.addOptions({Help});
  if (!Parser.parse(Arguments))
    return UsageError(Parser.errorText().toStdString());
  if (Parser.isSet(Help)) {
    std::cout << Usage;
    return ExitOk;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 1)
    return UsageError("export takes one bitmap file, not " + std::to_string(Files.size()));
  const std::string BitmapFile = Files.first().toStdString();
  std::string Exported;
  try {
    Exported = DescribeExport(ExportForAtari(BitmapFile, BitmapFile));
  } catch (const std::exception& Error) {
    std::cerr << "quorvel: " << Error.what() << std::endl;
    return ExitFailed;
  }
  std::cout << BitmapFile << ": " << Exported << std::endl;
  return ExitOk;
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication App(argc, argv);
  QStringList Arguments = App.arguments();
  const std::string ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
  if (Arguments.size() < 2)
    return UsageError("no command given");
  const QString Command = Arguments.at(1);
  if (Command == "-h" || Command == "--help" || Command == "help") {
    std::cout << Usage;
    return ExitOk;
  }
  Arguments.removeAt(1);
  if (Command == "convert")
    return Convert(Arguments, ProgramFolder);
  if (Command == "preview")
    return Preview(Arguments);
  if (Command == "export")
    return Export(Arguments);
  return UsageError("unknown command \"" + Command.toStdString() + "\"");
}
