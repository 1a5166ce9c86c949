#include "window/form1.h"

#include "files/file_services.h"
#include "window/choices.h"
#include "window/paint.h"
#include "window/user_interface.h"

namespace quorvel {

namespace {

// A save told not to replace a file wrote nothing, as after a cancelled dialog.
TCommandResult Declined() {
  TCommandResult Result;
  Result.Stop = TStopReason::Cancelled;
  return Result;
}

} // namespace

TForm1::TForm1(TUserInterface& Ui, std::string ProgramFolder)
    : FUi(Ui), FProgramFolder(std::move(ProgramFolder)) {
  State.Ui = &Ui;
  State.Button1.OnClick = [this] { Run([this] { Button1Click(); }); };
  State.Button2.OnClick = [this] { Run([this] { Button2Click(); }); };
  State.Button3.OnClick = [this] { Run([this] { Button3Click(); }); };
  State.Button4.OnClick = [this] { Run([this] { Button4Click(); }); };
  State.Button5.OnClick = [this] { Run([this] { Button5Click(); }); };
  State.ButtonPreview.OnClick = [this] { Run([this] { ButtonPreviewClick(); }); };
  State.ButtonExport.OnClick = [this] { Run([this] { ButtonExportClick(); }); };
  State.ButtonFit.OnClick = [this] { Run([this] { ButtonFitClick(); }); };
  State.ButtonSaveFit.OnClick = [this] { Run([this] { ButtonSaveFitClick(); }); };
  State.ButtonLines.OnClick = [this] { Run([this] { ButtonLinesClick(); }); };
  State.Image2.OnClick = [this] { Run([this] { Image2Click(); }); };
  State.Image2.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image2MouseMove(X, Y); }); };
  State.Image4.OnClick = [this] { Run([this] { Image4Click(); }); };
  State.Image4.OnMouseDown = [this](TMouseButton B) { Run([=, this] { Image4MouseDown(B); }); };
  State.Image4.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image4MouseMove(X, Y); }); };
  FormCreate();
}

bool TForm1::Run(const std::function<void()>& Handler) {
  FStatusBegun = false;
  TCommandResult Result;
  RunGuarded(Result, Handler);
  if (Result.Stop == TStopReason::Failed) {
    // A click on the images, which says nothing when it works, replaces what the last command
    // said with its error.
    if (!FStatusBegun)
      State.StatusText.clear();
    Tell(Result.Message);
    if (!State.Watching)
      FUi.ShowError(Result.Message);
  }
  return Result.Completed();
}

void TForm1::BeginStatus() {
  State.StatusText.clear();
  FStatusBegun = true;
}

void TForm1::Tell(const std::string& Text) {
  if (!State.StatusText.empty())
    State.StatusText += '\n';
  State.StatusText += Text;
}

TCommandResult TForm1::Noted(const TCommandResult& Result) {
  ShowMessages(Result);
  if (Result.Completed()) {
    Tell(DescribeWritten(Result.Written));
    for (const std::string& File : Result.Written)
      FWritten.Remember(File);
  }
  return Result;
}

bool TForm1::MayWrite(const std::string& FileName, const std::string& Command) {
  if (MayReplace(FUi, FWritten, FileName, Command))
    return true;
  Tell(KeptText(FileName));
  return false;
}

void TForm1::FormCreate() {
  State.Caption = ProgramTitle;
  std::string Folder = FProgramFolder;
  if (!Folder.empty() && !IsPathDelimiter(Folder.back()))
    Folder += '/';
  State.OpenDialog1.InitialDir = Folder;
}

void TForm1::ShowMessages(const TCommandResult& Result) {
  // A cancelled dialog says nothing; an error gets the error box when the handler ends.
  const bool Stopped = !Result.Completed() && Result.Stop != TStopReason::Cancelled &&
                       Result.Stop != TStopReason::Failed;
  for (const std::string& Warning : Result.Warnings) {
    Tell(Warning);
    if (!State.Watching)
      FUi.MessageBox(Warning, "BMP");
  }
  if (Stopped) {
    Tell(Result.Message);
    if (!State.Watching)
      FUi.MessageBox(Result.Message, MessageCaption(Result.Stop));
  }
}

TAnalysisResult TForm1::AnalyzeBmp() {
  TState& W = State;
  TSession& S = Session;
  S.Options = ConvertOptionsShown(W);
  ResetForAnalysis(S);
  BeginStatus();
  W.Button2.Enabled = false;
  W.ButtonPreview.Enabled = false;
  W.ButtonExport.Enabled = false;
  W.ButtonLines.Enabled = false;
  W.ExportNote.clear();
  W.FitNote.clear();
  W.ButtonSaveFit.Enabled = false;
  S.Fitted = TBitmap();
  ShowSession(W, S);
  TAnalysisResult Result;
  if (!ChoosePicture())
    Result.Stop = TStopReason::Cancelled;
  else
    Result = quorvel::AnalyzeFile(S, W.OpenDialog1.FileName);
  // The boxes open over what the command has loaded.
  ShowSession(W, S);
  // Not a box: the picture is taken as it is.
  if (const std::string Size = Result.SizeWarning("\"Fit to Atari\""); !Size.empty())
    Tell(Size);
  Noted(Result);
  // After the box that refuses a picture for its colours, the ways on.
  if (Result.Stop == TStopReason::TooManyColors)
    Tell(TooManyColorsHint(Result.Colors, TMessagePlace::Window));
  // Any picture chosen can be fitted, one refused for its colours above all.
  W.ButtonFit.Enabled = !W.OpenDialog1.FileName.empty();
  // Row by row, 31 colours are taken in each row strip: such a picture can still go that way.
  if (Result.Stop == TStopReason::TooManyColors)
    W.Button3.Enabled = true;
  if (Result.Stop == TStopReason::Failed)
    return Result;
  // The line conversion has no limit on the picture's colours.
  W.ButtonLines.Enabled = Result.Completed() || Result.Stop == TStopReason::TooManyColors;
  if (Result.Completed()) {
    W.Caption = std::string(ProgramTitle) + " (" + W.OpenDialog1.FileName + ")";
    W.Button3.Enabled = true;
    W.Image2.Enabled = true;
    W.Image4.Enabled = true;
    W.Button2.Enabled = true;
    ShowReplacementColor(W, S.Replacement);
    W.ButtonPreview.Enabled = true;
    W.ButtonExport.Enabled = true;
  }
  // Whether the analysis completed or not, unless an error ended it.
  RunGuarded(Result, [&] { DrawRowCounts(W, S); });
  return Result;
}

void TForm1::Button1Click() {
  RethrowError(AnalyzeBmp());
}

bool TForm1::ChoosePicture() {
  if (!FGivenFile)
    return State.OpenDialog1.Execute(FUi);
  State.OpenDialog1.Accept(*FGivenFile);
  FGivenFile.reset();
  return true;
}

bool TForm1::AnalyzeFile(const std::string& FileName) {
  FGivenFile = FileName;
  const bool Ran = Run([this] { Button1Click(); });
  FGivenFile.reset();
  return Ran;
}

TCommandResult TForm1::SaveUnusedColors() {
  BeginStatus();
  return Noted(quorvel::SaveUnusedColors(Session, GetCurrentDir()));
}

void TForm1::Button2Click() {
  RethrowError(SaveUnusedColors());
}

TCommandResult TForm1::AnalyzeRows() {
  TState& W = State;
  Session.Options = ConvertOptionsShown(W);
  BeginStatus();
  // The session keeps the picture's name as the dialog gave it; the merged files go where
  // bare names land.
  const TCommandResult Result =
      quorvel::AnalyzeRows(Session, GetCurrentDir(), [this](int) { FUi.Repaint(); });
  ShowSession(W, Session);
  Noted(Result);
  if (Result.Completed()) {
    // The working view now holds the last row alone.
    W.Button3.Enabled = false;
    W.ButtonLines.Enabled = false;
    W.ButtonPreview.Enabled = true;
    W.ButtonExport.Enabled = true;
    W.ExportNote.clear();
  }
  return Result;
}

void TForm1::Button3Click() {
  RethrowError(AnalyzeRows());
}

TCommandResult TForm1::AnalyzeLines() {
  TState& W = State;
  BeginStatus();
  const TCommandResult Result = quorvel::AnalyzeLines(Session, GetCurrentDir());
  ShowSession(W, Session);
  Noted(Result);
  if (Result.Completed()) {
    W.Button2.Enabled = true;
    W.ButtonPreview.Enabled = true;
    W.ButtonExport.Enabled = true;
    W.ExportNote.clear();
  }
  return Result;
}

void TForm1::ButtonLinesClick() {
  RethrowError(AnalyzeLines());
}

TCommandResult TForm1::SaveNewBmp() {
  BeginStatus();
  // With nothing to save, nothing is replaced: the command says so itself.
  if (!Session.Loaded.Empty() && !MayWrite(NewBmpFileName(GetCurrentDir()), State.Button4.Caption))
    return Declined();
  return Noted(quorvel::SaveNewBmp(Session, GetCurrentDir()));
}

void TForm1::Button4Click() {
  RethrowError(SaveNewBmp());
}

TCommandResult TForm1::SaveColorMap() {
  BeginStatus();
  return Noted(quorvel::SaveColorMap(Session));
}

void TForm1::Button5Click() {
  RethrowError(SaveColorMap());
}

TCommandResult TForm1::ShowAtariPreview() {
  BeginStatus();
  TPreviewResult Result = AtariPreview(Session);
  if (Result.Completed()) {
    const TPreviewViews& Views = Result.Views;
    Tell("Atari preview of " + ExtractFileName(Session.PreviewFile) + ": " + Views.Figure +
         (Views.LostCount.empty() ? "" : "; " + Views.LostCount + ": see the preview's list"));
    RunGuarded(Result, [&] { FUi.ShowAtariPreview(Views); });
  }
  return Result;
}

void TForm1::ButtonPreviewClick() {
  RethrowError(ShowAtariPreview());
}

// The viewer and the data for programmers go beside the picture, made from the files the last
// conversion wrote, as the preview shows them.
TCommandResult TForm1::ExportForAtari() {
  // A failed export leaves no note of an earlier one behind.
  State.ExportNote.clear();
  BeginStatus();
  const TExportResult Result = quorvel::ExportForAtari(Session);
  if (Result.Completed()) {
    // The lines count what the viewer shows of the data files, which says nothing of the
    // picture's pixels the screen shows in other colours: those are counted apart, with where
    // to see them.
    State.ExportNote =
        Result.Note +
        (Result.Lost.empty() ? "" : "; " + Result.Lost + ": see the preview's lost pixels");
    Tell(State.ExportNote);
  }
  return Result;
}

void TForm1::ButtonExportClick() {
  RethrowError(ExportForAtari());
}

TCommandResult TForm1::FitToAtari() {
  TState& W = State;
  W.FitNote.clear();
  BeginStatus();
  // A picture that is gone is said to be gone, before anything is asked.
  if (FileExists(Session.PictureFile) &&
      !MayWrite(FittedFileName(Session.PictureFile), W.ButtonFit.Caption))
    return Declined();
  const TFitCommandResult Result = FitPicture(Session, FitChoice, FitByLines);
  ShowSession(W, Session);
  Noted(Result);
  if (Result.Completed()) {
    W.FitNote = Result.Summary();
    W.ButtonSaveFit.Enabled = true;
    W.ButtonPreview.Enabled = true;
    W.ButtonExport.Enabled = true;
    W.ExportNote.clear();
  }
  return Result;
}

void TForm1::ButtonFitClick() {
  RethrowError(FitToAtari());
}

TCommandResult TForm1::SaveFittedPicture() {
  BeginStatus();
  if (!Session.Fitted.Empty() &&
      !MayWrite(FittedFileName(Session.PictureFile), State.ButtonSaveFit.Caption)) {
    return Declined();
  }
  return Noted(quorvel::SaveFittedPicture(Session));
}

void TForm1::ButtonSaveFitClick() {
  RethrowError(SaveFittedPicture());
}

void TForm1::Image2Click() {
  ShowRowsOfCount(Session, State.HoverRow);
  State.Image1.SetPicture(Session.Shown);
}

void TForm1::Image2MouseMove(int /*X*/, int Y) {
  State.HoverRow = Y / 8;
}

bool TForm1::PickInside() const {
  // A drag that left the palettes can leave the pointer outside them.
  return State.PickColumn >= 0 && State.PickColumn < 16 && State.PickRow >= 0 &&
         State.PickRow < DisplayRows;
}

void TForm1::Image4Click() {
  if (!PickInside())
    return;
  if (MarkSwatch(Session, State.PickColumn, State.PickRow, MarksEveryRow(State)))
    ShowSession(State, Session);
}

void TForm1::Image4MouseDown(TMouseButton Button) {
  if (Button != TMouseButton::mbRight || !PickInside())
    return;
  PickReplacement(Session, State.PickColumn, State.PickRow);
  ShowReplacementColor(State, Session.Replacement);
}

void TForm1::Image4MouseMove(int X, int Y) {
  State.PickColumn = X / 8;
  State.PickRow = Y / 8;
}

} // namespace quorvel
