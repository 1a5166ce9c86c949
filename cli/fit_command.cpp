// quorvel fit: makes each picture into the closest one the Atari shows exactly, writes it as
// NAME_fit.png and converts it row by row into NAME.mic, NAME.inv and NAME.col.

#include "fit_command.h"

#include "arguments.h"
#include "atari/atari_files.h"
#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "fit/fit.h"
#include "form/form1.h"
#include "platform/console_ui.h"
#include "platform/file_services.h"
#include "platform/picture_file.h"
#include "preview/png_file.h"
#include "rows/row_conversion.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace quorvel::cli {

namespace {

constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;

const char* const FitUsage =
    "Usage: quorvel fit [--dither none|ordered|diffusion] [--palette pal|ntsc|program] [--xex]\n"
    "                   PICTURE...\n"
    "\n"
    "Makes each picture (any size: 384 x 240 as it is, 192 x 240 with every pixel doubled,\n"
    "anything else scaled to cover the screen and centred) into the closest picture the Atari\n"
    "shows exactly, writes it to NAME_fit.png beside the picture and converts it row by row\n"
    "into NAME.mic, NAME.inv and NAME.col there. A picture that the Atari already shows\n"
    "exactly is kept as it is.\n"
    "\n"
    "  --dither none|ordered|diffusion   dithering (default none)\n"
    "  --palette pal|ntsc|program        the colours matched against: a PAL (default) or an\n"
    "                                    NTSC television's, or the program's own palette\n"
    "  --xex                             also write the Atari viewer NAME.xex and NAME.fnt,\n"
    "                                    NAME.scr and NAME.asm\n"
    "\n"
    "Prints \"PICTURE: fitted, mean delta-E A (floor B), N of 240 lines in all their colours\".\n"
    "Exit status: 0 when every picture was fitted, 1 when any was not, 2 for a usage error.\n";

struct TConverted {
  bool Completed = false;
  TAtariScreen Screen;
  TRegisterSchedule Schedule;
};

// "Analyze ROWs" of Picture shown in the window as the picture File: its merged files land
// beside File.
TConverted ConvertRows(TConsoleUi& Ui, const TBitmap& Picture, const std::string& File,
                       const std::string& ProgramFolder) {
  TConverted Converted;
  auto Form = std::make_unique<TForm1>(Ui, ProgramFolder);
  Form->State.Image1.SetPicture(Picture);
  Form->State.OpenDialog1.FileName = File;
  SetCurrentDir(ExtractFilePath(File));
  const TCommandResult Result = AnalyzeRows(Form->State, TConvertOptions{});
  if (Result.Stop == TStopReason::Failed)
    Ui.ShowError(Result.Message);
  if (!Result.Completed())
    return Converted;
  Converted.Screen = BuildAtariScreen(ReadScreenFiles(ChangeFileExt(File, ".mic")));
  Converted.Schedule = ScheduleRegisters(Converted.Screen);
  Converted.Completed = true;
  return Converted;
}

// Whether the viewer shows every Atari pixel of Picture in the colour the conversion gives it.
bool ShowsExactly(const TBitmap& Picture, const TConverted& Converted) {
  if (!Converted.Completed || Converted.Schedule.ExactLines != fit::Height)
    return false;
  const std::vector<std::uint8_t> Data = RenderDataCodes(Converted.Screen);
  for (int Y = 0; Y < fit::Height; ++Y)
    for (int X = 0; X < fit::AtariWidth; ++X)
      if ((Data[std::size_t(Y) * fit::AtariWidth + std::size_t(X)] & 0xFE) !=
          AtariColorOf(RgbToAtari(Picture.Pixel(2 * X, Y))))
        return false;
  return true;
}

std::string Figure(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f", Value);
  return Text;
}

bool FitPicture(const std::string& File, const TFitOptions& Options, bool Xex,
                const std::string& ProgramFolder, void (*PrintStatus)(const std::string&)) {
  TConsoleUi Ui(std::cerr, File);
  TBitmap Original;
  if (!FileExists(File)) {
    Ui.MessageBox("File not exists.", "File...");
    return false;
  }
  try {
    Original = LoadPictureFile(File);
  } catch (const std::exception& Error) {
    Ui.ShowError(Error.what());
    return false;
  }
  const std::string Base = ChangeFileExt(File, "");
  try {
    // A picture the Atari already shows exactly stays as it is.
    TBitmap Fitted = Original;
    TConverted Converted;
    if (Original.Width() == fit::Width && Original.Height() == fit::Height) {
      // Only a trial: a picture that does not fit says so in messages nobody needs to see.
      std::ostream Nowhere(nullptr);
      TConsoleUi Quiet(Nowhere, File);
      Converted = ConvertRows(Quiet, Original, File, ProgramFolder);
    }
    if (!ShowsExactly(Original, Converted)) {
      Fitted = Fit(Original, Options).Picture;
      Converted = ConvertRows(Ui, Fitted, File, ProgramFolder);
      if (!Converted.Completed)
        return false;
    }
    SavePngFile(Fitted, Base + "_fit.png");
    if (Xex)
      PrintStatus(File + ": " + DescribeExport(ExportForAtari(Base + ".mic", Base + ".mic")));

    // What the viewer shows, in the chosen palette, against the picture on the screen.
    const std::array<TColor, 256>& Palette = ShownPalette(Options.Palette);
    const std::vector<std::uint8_t> Codes = RenderViewerCodes(Converted.Screen, Converted.Schedule);
    const std::vector<TRgbF> Target = AtariPixels(ToScreenSize(Original));
    std::vector<TRgbF> Shown(Codes.size());
    for (std::size_t I = 0; I < Codes.size(); ++I)
      Shown[I] = ToRgbF(Palette[Codes[I]]);
    const double Mean = MeanDeltaE(Target, Shown, fit::AtariWidth, fit::Height);
    const double Floor =
        MeanDeltaE(Target, NearestColors(Target, Options.Palette), fit::AtariWidth, fit::Height);
    PrintStatus(File + ": fitted, mean \u0394E " + Figure(Mean) + " (floor " + Figure(Floor) +
                "), " + std::to_string(Converted.Schedule.ExactLines) +
                " of 240 lines in all their colours");
    return true;
  } catch (const std::exception& Error) {
    Ui.ShowError(Error.what());
    return false;
  }
}

} // namespace

int RunFit(const std::vector<std::string>& Arguments, const std::string& ProgramFolder,
           void (*PrintStatus)(const std::string&)) {
  TArguments Parsed;
  std::string Error;
  if (!Parsed.Parse(Arguments,
                    {{{"--dither"}, true},
                     {{"--palette"}, true},
                     {{"--xex"}, false},
                     {{"-h", "--help"}, false}},
                    Error)) {
    std::cerr << "quorvel: " << Error << "\n\n" << FitUsage;
    return ExitUsage;
  }
  if (Parsed.IsSet("--help")) {
    std::cout << FitUsage;
    return ExitOk;
  }
  const auto Usage = [](const std::string& Text) {
    std::cerr << "quorvel: " << Text << "\n\n" << FitUsage;
    return ExitUsage;
  };
  TFitOptions Options;
  const std::string Dither = Parsed.Value("--dither").value_or("none");
  if (Dither == "none")
    Options.Dither = TFitDither::None;
  else if (Dither == "ordered")
    Options.Dither = TFitDither::Ordered;
  else if (Dither == "diffusion")
    Options.Dither = TFitDither::Diffusion;
  else
    return Usage("--dither takes none, ordered or diffusion, not \"" + Dither + "\"");
  const std::string Palette = Parsed.Value("--palette").value_or("pal");
  if (Palette == "pal")
    Options.Palette = TFitPalette::Pal;
  else if (Palette == "ntsc")
    Options.Palette = TFitPalette::Ntsc;
  else if (Palette == "program")
    Options.Palette = TFitPalette::Program;
  else
    return Usage("--palette takes pal, ntsc or program, not \"" + Palette + "\"");
  if (Parsed.Positional().empty())
    return Usage("no picture given");

  // Each conversion makes its picture's folder the current one, so every name is made
  // absolute first.
  std::vector<std::string> Absolute;
  for (const std::string& Picture : Parsed.Positional())
    Absolute.push_back(ExpandFileName(Picture));
  bool AllFitted = true;
  for (const std::string& Picture : Absolute)
    AllFitted = FitPicture(Picture, Options, Parsed.IsSet("--xex"), ProgramFolder, PrintStatus) &&
                AllFitted;
  return AllFitted ? ExitOk : ExitFailed;
}

} // namespace quorvel::cli
