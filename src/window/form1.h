#pragma once

#include "files/written_files.h"
#include "session/command_result.h"
#include "session/session.h"
#include "window/working_state.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

class TUserInterface;

// The main window's behaviour, without the window: its controls are the models in State, what
// it works on is Session, and its handlers are what the window's controls call. Every handler
// runs through Dispatch, so an error ends it at once and reaches the user as an error box.
class TForm1 {
public:
  TForm1(TUserInterface& Ui, std::string ProgramFolder);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  TState State;
  TSession Session;

  // The commands behind the buttons, each answering what it did, with the window's part: the
  // choices read from the radio groups, the boxes shown, the controls changed. The handlers
  // below run them and end with the error box when one failed.
  // "Analyze BMP": resets the workspace, asks the file dialog for the picture and converts it.
  TAnalysisResult AnalyzeBmp();
  // "Analyze ROWs", "Save unused colors", "Save New BMP", "Save Color Map", "Atari preview".
  // Files named without a folder land in the current folder, which the dialog sets.
  TCommandResult AnalyzeRows();
  // "Analyze LINEs": the working view line by line, files where bare names land.
  TCommandResult AnalyzeLines();
  TCommandResult SaveUnusedColors();
  TCommandResult SaveNewBmp();
  TCommandResult SaveColorMap();
  TCommandResult ShowAtariPreview();
  // "Export for Atari": ExportNote says what it wrote, and the status text which of the colour
  // map's marks found no player or missile.
  TCommandResult ExportForAtari();
  // "Fit to Atari" of the picture last chosen, with the fit's choices; FitNote gives its
  // figures. "Save fitted picture" writes it again.
  TCommandResult FitToAtari();
  TCommandResult SaveFittedPicture();
  // The fit's choices, as the window shows them.
  TFitOptions FitChoice;
  // Whether "Fit to Atari" chooses colours line by line, as `quorvel fit --lines` does.
  bool FitByLines = false;
  // "Players for extra colours": whether "Analyze BMP", "Analyze ROWs" and "Analyze LINEs"
  // move the colours a row's playfield cannot show to players and missiles, and "Fit to Atari"
  // gives rows more colours on them.
  bool PlayersForExtraColors = false;

  void FormCreate();
  void Button1Click();
  // "Analyze BMP" as if the dialog had returned FileName: a file dropped on the window, the
  // same file again, or a watched file saved again. Answers whether the handler ran to its end.
  bool AnalyzeFile(const std::string& FileName);
  // A watched picture saved again: after a fit of it, fitted again with the same choices;
  // otherwise analysed again as AnalyzeFile does. Answers whether the handler ran to its end.
  bool PictureSaved(const std::string& FileName);
  void Button2Click();
  void Button3Click();
  void ButtonLinesClick();
  void Button4Click();
  void Button5Click();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void ButtonFitClick();
  void ButtonSaveFitClick();
  void Image2Click();
  void Image2MouseMove(int X, int Y);
  void Image4Click();
  void Image4MouseDown(TMouseButton Button);
  void Image4MouseMove(int X, int Y);

  // Runs Handler as an event handler; answers whether it ran to its end. An error that ends
  // it goes to the error box (to the status text alone while watching), and the status text
  // says it.
  bool Run(const std::function<void()>& Handler);

private:
  // Whether "Fit to Atari" ran to its end since "Analyze BMP" last began: a save of the
  // watched picture then fits it again.
  bool FFitLast = false;
  bool ChoosePicture();
  // A command begins: the status text is emptied for what the command says.
  void BeginStatus();
  // The boxes a command's result asks for: its warnings, then the message that stopped it.
  // The status text keeps them too, and while watching they go there alone.
  void ShowMessages(const TCommandResult& Result);
  // Adds a line to the status text.
  void Tell(const std::string& Text);
  // The status text of a command that writes files: its boxes, then what it wrote, which
  // becomes the session's own to replace.
  TCommandResult Noted(const TCommandResult& Result);
  // Whether a save may write FileName, asking where it would replace a file this session did
  // not write there last; where not, the status text says that nothing was written.
  bool MayWrite(const std::string& FileName, const std::string& Command);
  bool PickInside() const;

  TUserInterface& FUi;
  std::optional<std::string> FGivenFile;
  std::string FProgramFolder;
  // What the saves wrote, to tell the session's own files from the user's.
  TWrittenFiles FWritten;
  // Whether the handler that runs has begun a status text of its own.
  bool FStatusBegun = false;
};

} // namespace quorvel
