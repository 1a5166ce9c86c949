/*
 * Shows a converted picture enlarged, with choices of render, palette, lost-pixel marks and
 * television edges, and saves it as a PNG or saves its palette as a palette file. SetPreview shows
 * a bare picture with the choices disabled. SetViews hands over the draw callbacks and lost-pixel
 * lists, enables the choices and redraws. Every choice change calls Redraw, which asks FDraw for a
 * new picture, while Clear and Forget drop the callbacks so Redraw does nothing. FPreview holds
 * what Save writes and FShown what is on screen, and only ShowPicture changes FPreview.
 */
#include "preview_window.h"

#include "atari/hardware.h"
#include "files/file_services.h"
#include "image_peer.h"
#include "palette/palette_files.h"
#include "preview/png_file.h"
#include "qt_ui.h"
#include "window/user_interface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// In the order of TPaletteFormat.
const char* const PaletteFilters[] = {"GIMP palette (*.gpl)", "Photoshop colour table (*.act)",
                                      "JASC palette (*.pal)", "Hex list (*.hex)"};
// Indexed by the Format the dialog returns, so its order must match PaletteFilters and
// TPaletteFormat.
const char* const PaletteExtensions[] = {".gpl", ".act", ".pal", ".hex"};

// Returns false when the dialog is cancelled, which gives an empty name; otherwise Format is the
// index of the filter the user left selected.
bool ChoosePaletteFile(QWidget* Parent, std::string& FileName, int& Format) {
  QStringList Filters;
  for (const char* Filter : PaletteFilters)
    Filters << Filter;
  // Starting with the first filter offers the GIMP format by default; the dialog writes the user's
  // filter back into Selected.
  QString Selected = Filters[0];
  const QString Chosen = QFileDialog::getSaveFileName(Parent, "Save palette", "atari.gpl",
                                                      Filters.join(";;"), &Selected);
  if (Chosen.isEmpty())
    return false;
  FileName = FromQtPath(Chosen);
  // indexOf gives -1 for a filter text not in the list; clamping it to 0 keeps
  // PaletteExtensions[Format] in range, so -1 becomes ".gpl".
  Format = std::max(0, int(Filters.indexOf(Selected)));
  return true;
}

} // namespace

// Every widget has this window as its parent, so Qt deletes it with the window. The file dialog is
// held as a callable, so SavePalette never opens QFileDialog directly.
TPreviewWindow::TPreviewWindow(TUserInterface& Ui, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FUi(Ui), FMarkLost(new QCheckBox("Mark lost pixels", this)),
      FTelevision(new QCheckBox("As a television shows it", this)), FLost(new QLabel(this)),
      FRender(new QComboBox(this)), FPalette(new QComboBox(this)), FPicture(new QLabel(this)),
      FFigure(new QLabel(this)), FAtariFigure(new QLabel(this)), FStatus(new QLabel(this)),
      FSave(new QPushButton("Save", this)), FSavePalette(new QPushButton("Save palette...", this)),
      FChoosePaletteFile([this](std::string& FileName, int& Format) {
        return ChoosePaletteFile(this, FileName, Format);
      }) {
  setObjectName("PreviewWindow");
  setWindowTitle("Atari preview");
  FPicture->setObjectName("PreviewPicture");
  FFigure->setObjectName("PreviewFigure");
  FStatus->setObjectName("PreviewStatus");
  FSave->setObjectName("PreviewSave");
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A figure with its lost pixels is longer than the picture is wide: it wraps rather than
  // widen the window.
  FFigure->setWordWrap(true);
  FAtariFigure->setWordWrap(true);
  FRender->setObjectName("PreviewRender");
  for (const TRenderWords& Words : RenderWords)
    FRender->addItem(Words.Label);
  FPalette->setObjectName("PreviewPalette");
  for (const TPaletteWords& Words : PaletteWords)
    FPalette->addItem(Words.ShortLabel);
  FRender->setToolTip("What the preview shows: the data files as a display program decodes "
                      "them, or the screen the viewer (.xex) shows on the Atari");
  FPalette->setToolTip("The colours: the program's Atari palette, or those of a PAL or an "
                       "NTSC television as the atari800 emulator draws them");
  FAtariFigure->setObjectName("PreviewAtariFigure");
  FSavePalette->setObjectName("PreviewSavePalette");
  FSavePalette->setToolTip("Save the 128 Atari colours in the chosen palette as a palette file "
                           "to draw with (GIMP, Photoshop, JASC or a hex list): each converts to "
                           "exactly the Atari value it is named by");
  FMarkLost->setObjectName("PreviewMarkLost");
  FMarkLost->setToolTip("Draws the Atari pixels not shown in their own colour over the screen, "
                        "in a bright colour unlike any the screen shows");
  FTelevision->setObjectName("PreviewTelevision");
  FTelevision->setToolTip("Dims the columns 0-2 and 45-47 that a television does not show");
  FLost->setObjectName("PreviewLost");
  FLost->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The choices need the views behind them; a bare picture offers none.
  FRender->setEnabled(false);
  FPalette->setEnabled(false);
  FMarkLost->setEnabled(false);
  FTelevision->setEnabled(false);

  auto* Choices = new QHBoxLayout;
  Choices->addWidget(FRender);
  Choices->addWidget(FPalette);
  Choices->addWidget(FMarkLost);
  Choices->addWidget(FTelevision);
  // The stretch pushes "Save palette..." to the right edge, so the choices before it keep their
  // places whether or not it is shown.
  Choices->addStretch(1);
  Choices->addWidget(FSavePalette);
  auto* Figures = new QVBoxLayout;
  Figures->addWidget(FFigure);
  Figures->addWidget(FAtariFigure);
  Figures->addWidget(FLost);
  auto* Bottom = new QHBoxLayout;
  Bottom->addLayout(Figures, 1);
  Bottom->addWidget(FSave);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Choices);
  Layout->addWidget(FPicture);
  Layout->addLayout(Bottom);
  Layout->addWidget(FStatus);
  // The window takes the layout's size and follows it when a picture of another size is shown; the
  // user cannot resize it.
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(FSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(FSavePalette, &QPushButton::clicked, this, [this] { SavePalette(); });
  // Each change redraws at once; SetViews blocks this signal while it sets the palette itself.
  connect(FRender, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
  connect(FPalette, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
  connect(FMarkLost, &QCheckBox::toggled, this, [this] { Redraw(); });
  connect(FTelevision, &QCheckBox::toggled, this, [this] { Redraw(); });
  connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { close(); });
}

namespace {

// The Save button says what it writes: "Save 384 x 240 PNG".
QString SaveCaption(const TBitmap& Picture) {
  // A 384 x 240 picture gives "Save 384 x 240 PNG".
  return QString("Save %1 x %2 PNG").arg(Picture.Width()).arg(Picture.Height());
}

QString JoinLines(const std::vector<std::string>& Lines) {
  QStringList Text;
  for (const std::string& Line : Lines)
    Text << QString::fromStdString(Line);
  return Text.join('\n');
}

} // namespace

TPreviewChoice TPreviewWindow::Choice() const {
  // currentIndex is -1 while a combo has no current item; clamping to 0 reads the first entry
  // instead.
  return {RenderWords[std::size_t(std::max(0, FRender->currentIndex()))].Choice,
          PaletteWords[std::size_t(std::max(0, FPalette->currentIndex()))].Choice,
          FTelevision->isChecked()};
}

// Without FDraw, Redraw returns at once and ShowLost lists nothing. The Save button, its name and
// FFigure are left for the caller to set.
void TPreviewWindow::Forget() {
  FDraw = nullptr;
  FDrawMarked = nullptr;
  FLostLines.clear();
  FAtariLostLines.clear();
  FRender->setEnabled(false);
  FPalette->setEnabled(false);
  FMarkLost->setEnabled(false);
  FTelevision->setEnabled(false);
  FAtariFigure->clear();
  setWindowTitle("Atari preview");
}

void TPreviewWindow::SetPreview(const TBitmap& Preview, const std::string& Figure,
                                const std::string& SaveName) {
  // Forgetting first means ShowPicture's ShowLost finds no lost lines and hides the list.
  Forget();
  FSave->setEnabled(true);
  FSaveName = SaveName;
  ShowPicture(Preview);
  FFigure->setText(QString::fromStdString(Figure));
  FSave->setToolTip(QString::fromStdString("Save as " + SaveName));
}

void TPreviewWindow::SetViews(const TPreviewViews& Views) {
  // The palette combo only follows Views.Palette when the source or palette differs from the last
  // views, so a palette the user picked survives a new set of views for the same conversion.
  if (Views.Source != FOpenedSource || Views.Palette != FOpenedPalette) {
    FOpenedSource = Views.Source;
    FOpenedPalette = Views.Palette;
    for (std::size_t I = 0; I < PaletteWords.size(); ++I)
      if (PaletteWords[I].Choice == Views.Palette) {
        // Without the blocker, the index change would run Redraw with the old FDraw; Redraw runs
        // once below with the new views.
        const QSignalBlocker Quiet(FPalette);
        FPalette->setCurrentIndex(int(I));
      }
  }
  FDraw = Views.Draw;
  FDrawMarked = Views.DrawMarked;
  FLostLines = Views.Lost;
  FAtariLostLines = Views.AtariLost;
  FRender->setEnabled(true);
  FPalette->setEnabled(true);
  FMarkLost->setEnabled(true);
  FTelevision->setEnabled(true);
  FSave->setEnabled(true);
  FSaveName = Views.SaveName;
  setWindowTitle(QString::fromStdString(
      Views.Source.empty() ? "Atari preview" : "Atari preview (" + Views.Source + ")"));
  // FLostLines and FAtariLostLines must be set before this, because Redraw reaches ShowLost
  // through ShowPicture.
  Redraw();
  // Where pixels are lost, the figure says how many and where to see them.
  const auto WithLost = [](const std::string& Figure, const std::string& Lost) {
    // With Figure "F" and Lost "3 lost", this gives "F; 3 lost: listed below, and drawn by \"Mark
    // lost pixels\"".
    return Lost.empty()
               ? Figure
               : Figure + "; " + Lost + ": listed below, and drawn by \"Mark lost pixels\"";
  };
  FFigure->setText(
      QString::fromStdString("As the data files say: " + WithLost(Views.Figure, Views.LostCount)));
  FAtariFigure->setText(QString::fromStdString("As the Atari shows it: " +
                                               WithLost(Views.AtariFigure, Views.AtariLostCount)));
  FSave->setToolTip(QString::fromStdString("Save as " + Views.SaveName));
}

void TPreviewWindow::Clear() {
  Forget();
  FSave->setEnabled(false);
  FSaveName.clear();
  // A blank picture, twice atari::Pixels wide, stands in the picture area, and Save is disabled
  // with no name.
  ShowPicture(TBitmap(2 * atari::Pixels, atari::Lines));
  FFigure->setText("No conversion to show");
  FSave->setToolTip("");
}

void TPreviewWindow::Redraw() {
  if (!FDraw)
    return;
  const TPreviewChoice Chosen = Choice();
  // Television is turned off for FPreview, so Save never writes the dimmed edge columns.
  TPreviewChoice Saved = Chosen;
  Saved.Television = false;
  ShowPicture(FDraw(Saved));
  // The marks and the dimmed edges are only shown: "Save" writes the whole screen as the Atari
  // makes it.
  if (FMarkLost->isChecked() && FDrawMarked)
    ShowZoomed(FDrawMarked(Chosen));
  else if (Chosen.Television)
    ShowZoomed(FDraw(Chosen));
}

// Where the lost pixels of the render shown are, or nothing where every pixel is in its own
// colour.
void TPreviewWindow::ShowLost() {
  // Without FDraw the data-file lines are used, and Forget has emptied them.
  const bool Viewer = FDraw && Choice().Render == TPreviewRender::Viewer;
  const std::vector<std::string>& Lines = Viewer ? FAtariLostLines : FLostLines;
  FLost->setText(JoinLines(Lines));
  FLost->setVisible(!Lines.empty());
}

void TPreviewWindow::ShowPicture(const TBitmap& Preview) {
  // The "Saved" note is cleared here so it never describes a picture that has not been written.
  FPreview = Preview;
  ShowZoomed(Preview);
  FStatus->clear();
  FSave->setText(SaveCaption(Preview));
  ShowLost();
}

void TPreviewWindow::ShowZoomed(const TBitmap& Preview) {
  FShown = Preview;
  // Each Atari pixel is already two screen pixels wide; the zoom repeats pixels, never blends
  // them, so the preview shows exactly the colours the Atari would.
  const QImage Image = ToQImage(Preview);
  // FastTransformation picks the nearest pixel, so with Zoom of 2 each pixel becomes a 2 x 2 block
  // of the same colour.
  FPicture->setPixmap(QPixmap::fromImage(Image.scaled(
      Image.width() * Zoom, Image.height() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void TPreviewWindow::Save() {
  // FWritten records each name saved from this window and is passed to MayReplace; when that
  // refuses, nothing is written and the status shows KeptText for the name.
  if (!MayReplace(FUi, FWritten, FSaveName, "Atari preview")) {
    FStatus->setText(QString::fromStdString(KeptText(FSaveName)));
    return;
  }
  // Dispatch returns false when the write fails; the status is then cleared rather than left with
  // a note from an earlier save.
  if (Dispatch(FUi, [this] { SavePngFile(FPreview, FSaveName); })) {
    FWritten.Remember(FSaveName);
    FStatus->setText(QString::fromStdString("Saved " + FSaveName));
  } else {
    FStatus->clear();
  }
}

// The palette chosen for the preview, the format chosen in the dialog; a name without one of
// the four extensions gets the format's.
void TPreviewWindow::SavePalette() {
  std::string FileName;
  int Format = 0;
  // A cancel writes nothing and leaves the status as it was.
  if (!FChoosePaletteFile(FileName, Format))
    return;
  // The name's own extension decides the format, so "pal.hex" stays Hex even with Format 0, while
  // "ntsc" with Format 1 becomes "ntsc.act".
  const std::optional<TPaletteFormat> Named = PaletteFormatOf(FileName);
  if (!Named)
    FileName += PaletteExtensions[Format];
  const TPaletteFormat Chosen = Named.value_or(TPaletteFormat(Format));
  // The palette is the combo's current choice, even while the combo is disabled before any
  // SetViews.
  const TPaletteChoice Shown = Choice().Palette;
  if (Dispatch(FUi, [&] { SavePaletteFile(FileName, Shown, Chosen); }))
    FStatus->setText(
        QString::fromStdString("Saved " + FileName + ": " + DescribePalette(Shown, Chosen)));
  else
    FStatus->clear();
}

} // namespace quorvel
