/*
 * The main window's handlers, run without a window. The constructor wires each control's event to
 * its handler through Run, and only then does the form's creation step. Button1 analyses a
 * picture: it resets the workspace, takes a picture from the dialog or from the file given to
 * AnalyzeFile, and turns the other commands on only when the analysis completes. Row analysis,
 * preview and export then work from what it leaves in State, above all the dialog's file name,
 * PreviewFile and PreviewPicture. Each command returns a TCommandResult naming the files it wrote,
 * and its click handler passes that to RethrowError.
 */
#include "form/form1.h"

#include "atari/atari_files.h"
#include "convert/conversion.h"
#include "inspect/inspect.h"
#include "output/screen_files.h"
#include "platform/bitmap_file.h"
#include "platform/file_services.h"
#include "platform/user_interface.h"
#include "preview/atari_preview.h"
#include "rows/row_conversion.h"

#include <algorithm>

namespace quorvel {

TForm1::TForm1(TUserInterface& Ui, std::string ProgramFolder)
    : FUi(Ui), FProgramFolder(std::move(ProgramFolder)) {
  State.Ui = &Ui;
  // Every lambda holds this, so the form must outlive any use of State's controls' handlers.
  State.Button1.OnClick = [this] { Run([this] { Button1Click(); }); };
  State.Button2.OnClick = [this] { Run([this] { Button2Click(); }); };
  State.Button3.OnClick = [this] { Run([this] { Button3Click(); }); };
  State.Button4.OnClick = [this] { Run([this] { Button4Click(); }); };
  State.Button5.OnClick = [this] { Run([this] { Button5Click(); }); };
  State.ButtonPreview.OnClick = [this] { Run([this] { ButtonPreviewClick(); }); };
  State.ButtonExport.OnClick = [this] { Run([this] { ButtonExportClick(); }); };
  State.Image2.OnClick = [this] { Run([this] { Image2Click(); }); };
  State.Image2.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image2MouseMove(X, Y); }); };
  State.Image4.OnClick = [this] { Run([this] { Image4Click(); }); };
  State.Image4.OnMouseDown = [this](TMouseButton B) { Run([=, this] { Image4MouseDown(B); }); };
  State.Image4.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image4MouseMove(X, Y); }); };
  // FormCreate runs last, once every handler is in place.
  FormCreate();
}

// Whether Handler ran to its end is whatever Dispatch answers.
bool TForm1::Run(const std::function<void()>& Handler) {
  return Dispatch(FUi, Handler);
}

void TForm1::FormCreate() {
  State.DoubleBuffered = true;
  State.WorkBitmap = TBitmap();
  State.AnalyzedBitmap = TBitmap();
  State.ReferenceBitmap = TBitmap();
  State.Caption = ProgramTitle;
  std::string Folder = FProgramFolder;
  // A trailing delimiter makes InitialDir name a folder, so "pics" becomes "pics/"; an empty
  // folder stays empty.
  if (!Folder.empty() && !IsPathDelimiter(Folder.back()))
    Folder += '/';
  State.OpenDialog1.InitialDir = Folder;
}

TAnalysisResult TForm1::AnalyzeBmp() {
  TState& S = State;
  // Marks, workspace and the dependent buttons are cleared before a picture is chosen, so a
  // cancelled or failed analysis leaves none of them on from an earlier picture.
  for (auto& Column : S.PmgMarks)
    for (auto& Row : Column)
      Row.fill(0);
  ResetWorkspace(S);
  S.Analyzed = false;
  S.Button2.Enabled = false;
  S.ButtonPreview.Enabled = false;
  S.ButtonExport.Enabled = false;
  S.ExportNote.clear();
  S.RowColorCount.fill(0);
  TAnalysisResult Result;
  // A cancelled choice never reaches Analyze and reports Cancelled.
  if (!ChoosePicture())
    Result.Stop = TStopReason::Cancelled;
  else
    Result = Analyze(S, S.OpenDialog1.FileName, ConvertOptionsShown(S));
  // Only a failure skips DrawRowCounts below; a cancelled or otherwise stopped analysis still
  // redraws the counts.
  if (Result.Stop == TStopReason::Failed)
    return Result;
  if (Result.Completed()) {
    S.Caption = std::string(ProgramTitle) + " (" + S.OpenDialog1.FileName + ")";
    S.Button3.Enabled = true;
    S.Image2.Enabled = true;
    S.Image4.Enabled = true;
    // Image1's whole area goes from its origin into AnalyzedBitmap; CopyRect keeps to what both
    // pictures hold.
    const TRect Area{0, 0, S.Image1.Bounds.Width, S.Image1.Bounds.Height};
    S.AnalyzedBitmap.Canvas().CopyRect(Area, S.Image1.Canvas(), Area);
    S.Button2.Enabled = true;
    // The first swatch of row 0 becomes the replacement colour.
    ShowReplacementColor(S, SwatchColor(S, 0, 0));
    // ChangeFileExt keeps the folder, so the preview file sits beside the picture.
    S.PreviewFile = ChangeFileExt(S.OpenDialog1.FileName, screen::BitmapExtension);
    // The preview compares only what the screen shows, so a huge picture is not kept twice.
    const int Width = std::min(S.WorkBitmap.Width(), PictureWidth);
    const int Height = std::min(S.WorkBitmap.Height(), PictureHeight);
    const TRect Shown{0, 0, Width, Height};
    S.PreviewPicture = TBitmap(Width, Height);
    S.PreviewPicture.PixelFormat = TPixelFormat::pf24bit;
    S.PreviewPicture.Canvas().CopyRect(Shown, S.WorkBitmap.Canvas(), Shown);
    S.ButtonPreview.Enabled = true;
    S.ButtonExport.Enabled = true;
  }
  // Whether the analysis completed or not, unless an error ended it.
  RunGuarded(Result, [&] { DrawRowCounts(S); });
  return Result;
}

void TForm1::Button1Click() {
  RethrowError(AnalyzeBmp());
}

TCommandResult TForm1::SaveUnusedColors() {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    // The dialog's name without its folder, with "_unused.bmp" appended, so the file goes to the
    // current folder; Written records its expanded path.
    const std::string Name = ExtractFileName(State.OpenDialog1.FileName) + "_unused.bmp";
    SaveBitmapFile(State.Image3.Picture(), Name);
    Result.Written.push_back(ExpandFileName(Name));
  });
  return Result;
}

bool TForm1::ChoosePicture() {
  // A file given through AnalyzeFile is accepted once, without the dialog, and then forgotten.
  if (!FGivenFile)
    return State.OpenDialog1.Execute(FUi);
  State.OpenDialog1.Accept(*FGivenFile);
  FGivenFile.reset();
  return true;
}

bool TForm1::AnalyzeFile(const std::string& FileName) {
  FGivenFile = FileName;
  const bool Ran = Run([this] { Button1Click(); });
  // Reset again in case the handler ended before ChoosePicture used the name, so a later click
  // still opens the dialog.
  FGivenFile.reset();
  return Ran;
}

void TForm1::Button2Click() {
  RethrowError(SaveUnusedColors());
}

TCommandResult TForm1::AnalyzeRows() {
  TState& S = State;
  // Image1's picture as it is before the row analysis runs; it becomes the preview picture only if
  // that analysis completes.
  TBitmap Cut = S.Image1.Picture();
  TCommandResult Result = quorvel::AnalyzeRows(S, ConvertOptionsShown(S));
  // The merged files are in the current folder.
  if (Result.Completed()) {
    // The picture's name without its folder, given the bitmap extension and expanded against the
    // current folder; Written's names are expanded the same way.
    S.PreviewFile = ExpandFileName(
        ChangeFileExt(ExtractFileName(S.OpenDialog1.FileName), screen::BitmapExtension));
    S.PreviewPicture = std::move(Cut);
    S.ButtonPreview.Enabled = true;
    for (std::string& Name : Result.Written)
      Name = ExpandFileName(Name);
    S.ButtonExport.Enabled = true;
    // New files make any note from an earlier export out of date.
    S.ExportNote.clear();
  }
  return Result;
}

void TForm1::Button3Click() {
  RethrowError(AnalyzeRows());
}

TCommandResult TForm1::SaveNewBmp() {
  TState& S = State;
  TCommandResult Result;
  RunGuarded(Result, [&] {
    // Only the part Image1 shows is copied; a larger picture keeps its own pixels beyond it.
    const TBitmap& Shown = S.Image1.Picture();
    // The loop walks WorkBitmap, so pixels Image1 lacks are left as they were.
    for (int Y = 0; Y < S.WorkBitmap.Height(); ++Y)
      for (int X = 0; X < S.WorkBitmap.Width(); ++X)
        if (Shown.Contains(X, Y))
          S.WorkBitmap.SetPixel(X, Y, Shown.Pixel(X, Y));
    // Written to the current folder under a fixed name, replacing any earlier test.bmp.
    SaveBitmapFile(S.WorkBitmap, "test.bmp");
    Result.Written.push_back(ExpandFileName("test.bmp"));
  });
  return Result;
}

void TForm1::Button4Click() {
  RethrowError(SaveNewBmp());
}

TCommandResult TForm1::SaveColorMap() {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    // Unlike the unused-colours file, this one keeps the picture's folder, and its name goes into
    // Written without being expanded.
    const std::string Name = ChangeFileExt(State.OpenDialog1.FileName, "_pmg.bmp");
    SaveBitmapFile(State.Image5.Picture(), Name);
    Result.Written.push_back(Name);
  });
  return Result;
}

void TForm1::Button5Click() {
  RethrowError(SaveColorMap());
}

TCommandResult TForm1::ShowAtariPreview() {
  TState& S = State;
  TCommandResult Result;
  RunGuarded(Result, [&] {
    // The preview reads the screen files at PreviewFile, the ones the last completed analysis
    // named, together with the picture kept beside them.
    FUi.ShowAtariPreview(MakePreviewViews(ReadScreenFiles(S.PreviewFile), S.PreviewPicture,
                                          PreviewFileName(S.OpenDialog1.FileName)));
  });
  return Result;
}

void TForm1::ButtonPreviewClick() {
  RethrowError(ShowAtariPreview());
}

// The viewer and the data for programmers go beside the picture, made from the files the last
// conversion wrote, as the preview shows them.
TCommandResult TForm1::ExportForAtari() {
  TState& S = State;
  TCommandResult Result;
  // A failed export leaves no note of an earlier one behind.
  S.ExportNote.clear();
  RunGuarded(Result, [&] {
    // The export works from PreviewFile, so it follows whichever of the two analyses last
    // completed.
    const TAtariExport Export = quorvel::ExportForAtari(S.PreviewFile, S.OpenDialog1.FileName);
    Result.Written = Export.Files;
    S.ExportNote = DescribeExport(Export);
  });
  return Result;
}

void TForm1::ButtonExportClick() {
  RethrowError(ExportForAtari());
}

void TForm1::Image2Click() {
  // The image handlers only pass State on to the free functions of the same name.
  quorvel::Image2Click(State);
}
void TForm1::Image2MouseMove(int X, int Y) {
  quorvel::Image2MouseMove(State, X, Y);
}
void TForm1::Image4Click() {
  quorvel::Image4Click(State);
}
void TForm1::Image4MouseDown(TMouseButton Button) {
  quorvel::Image4MouseDown(State, Button);
}
void TForm1::Image4MouseMove(int X, int Y) {
  quorvel::Image4MouseMove(State, X, Y);
}

} // namespace quorvel
