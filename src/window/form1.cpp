#include "window/form1.h"

#include "files/file_services.h"
#include "window/choices.h"
#include "window/paint.h"
#include "window/user_interface.h"

#include <algorithm>

namespace quorvel {

namespace {

// The caption of the box that tells why a command stopped: "File..." for a missing picture,
// "BMP" for the rest.
const char* MessageCaption(TStopReason Stop) {
  return Stop == TStopReason::FileMissing || Stop == TStopReason::NoPicture ? "File..." : "BMP";
}

// "wrote a.txt, a.mic": the files' names without their folders.
std::string DescribeWritten(const std::vector<std::string>& FileNames) {
  std::string Text = "wrote ";
  for (std::size_t I = 0; I < FileNames.size(); ++I)
    Text += (I ? ", " : "") + ExtractFileName(FileNames[I]);
  return Text;
}

TBitmap BlackScreen() {
  return TBitmap(PictureWidth, PictureHeight);
}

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
  ChooseOptions(S, ConvertOptionsShown(W));
  ChoosePlayers(S, PlayersForExtraColors);
  ResetForAnalysis(S);
  FFitLast = false;
  W.RowCounts.fill(0);
  W.Analyzed = BlackScreen();
  W.AnalyzedFrom.clear();
  BeginStatus();
  W.Button2.Enabled = false;
  W.ButtonPreview.Enabled = false;
  W.ButtonExport.Enabled = false;
  W.ButtonLines.Enabled = false;
  W.ExportNote.clear();
  W.FitNote.clear();
  W.ButtonSaveFit.Enabled = false;
  ShowSession(W, S);
  TAnalysisResult Result;
  if (!ChoosePicture())
    Result.Stop = TStopReason::Cancelled;
  else
    Result = quorvel::AnalyzeFile(S, W.OpenDialog1.FileName);
  // A picture that converted has its rows counted, even where writing its files failed.
  if (S.Last.Complete())
    std::copy(S.Last.RowColorCount.begin(), S.Last.RowColorCount.begin() + S.Last.Rows,
              W.RowCounts.begin());
  if (S.AnalysisDone) {
    W.Analyzed = S.Shown;
    W.AnalyzedFrom = W.OpenDialog1.FileName;
    // The first swatch of row 0 becomes the replacement colour.
    ChooseReplacement(S, SwatchColor(S, 0, 0));
  }
  // The boxes open over what the command has loaded.
  ShowSession(W, S);
  // Not a box: the picture is taken as it is.
  if (const std::string Size = Result.SizeWarning("\"Fit to Atari\""); !Size.empty())
    Tell(Size);
  Noted(Result);
  // After the box that refuses a picture for its colours, the ways on.
  if (Result.Stop == TStopReason::TooManyColors)
    Tell(TooManyColorsHint(Result.Colors, "\"Fit to Atari\"", "\"Analyze ROWs\"",
                           "\"Analyze LINEs\""));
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
  RunGuarded(Result, [&] { DrawRowCounts(W); });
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

bool TForm1::PictureSaved(const std::string& FileName) {
  if (!FFitLast || FileName != Session.PictureFile)
    return AnalyzeFile(FileName);
  return Run([this] { ButtonFitClick(); });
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
  ChooseOptions(Session, ConvertOptionsShown(W));
  ChoosePlayers(Session, PlayersForExtraColors);
  BeginStatus();
  // The session keeps the picture's name as the dialog gave it; the merged files go where
  // bare names land.
  const TRowsResult Result =
      quorvel::AnalyzeRows(Session, GetCurrentDir(), [this](int) { FUi.Repaint(); });
  if (!Result.RowColors.empty()) {
    // The working view holds the last row alone now: there is no analysed picture to go back
    // to, and the count strip's first row shows the last row whose colours could be counted.
    W.Analyzed = BlackScreen();
    W.AnalyzedFrom.clear();
    const auto Counted = std::find_if(Result.RowColors.rbegin(), Result.RowColors.rend(),
                                      [](int Colors) { return Colors > 0; });
    if (Counted != Result.RowColors.rend())
      W.RowCounts[0] = std::uint8_t(*Counted);
  }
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
  ChoosePlayers(Session, PlayersForExtraColors);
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
    for (const std::string& Mark : Result.Unplaced)
      Tell(Mark);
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
  TFitOptions Choice = FitChoice;
  Choice.Players = PlayersForExtraColors;
  const TFitCommandResult Result = FitPicture(Session, Choice, FitByLines);
  ShowSession(W, Session);
  Noted(Result);
  if (Result.Completed()) {
    // The fitted picture is the working view now, and the one the count strip goes back to.
    W.Analyzed = Session.Fitted;
    W.AnalyzedFrom = Session.PictureFile;
    W.FitNote = Result.Summary();
    FFitLast = true;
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

// The analysed view again in the working view, the rows of the clicked row's count blacked out.
void TForm1::Image2Click() {
  const int Row = State.HoverRow;
  // A drag that left the strip can leave the pointer's row outside it: such a click changes
  // nothing.
  if (Row >= 0 && Row < DisplayRows) {
    TBitmap Picture = State.Analyzed;
    const int Chosen = State.RowCounts[Row];
    for (int A = 0; A < Session.Last.Rows; ++A) {
      if (State.RowCounts[A] != Chosen)
        continue;
      // Column 383 keeps its colour, as a line drawn to it leaves its end point out.
      for (int Y = 8 * A; Y < 8 * A + 8; ++Y)
        for (int X = 0; X < PictureWidth - 1; ++X)
          Picture.SetPixel(X, Y, clBlack);
    }
    ReplaceWorkingView(Session, std::move(Picture), State.AnalyzedFrom);
  }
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

// The swatch under the pointer is marked in the colour map; a place without a swatch does
// nothing.
void TForm1::Image4Click() {
  if (!PickInside() || State.PickColumn >= State.RowCounts[State.PickRow])
    return;
  MarkColor(Session, SwatchColor(Session, State.PickColumn, State.PickRow), State.PickRow,
            MarksEveryRow(State));
  ShowSession(State, Session);
}

void TForm1::Image4MouseDown(TMouseButton Button) {
  if (Button != TMouseButton::mbRight || !PickInside())
    return;
  ChooseReplacement(Session, SwatchColor(Session, State.PickColumn, State.PickRow));
  ShowReplacementColor(State, Session.Replacement);
}

void TForm1::Image4MouseMove(int X, int Y) {
  State.PickColumn = X / 8;
  State.PickRow = Y / 8;
}

} // namespace quorvel
