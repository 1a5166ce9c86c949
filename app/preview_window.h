#pragma once

#include "files/written_files.h"
#include "image/bitmap.h"
#include "window/user_interface.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

class TUserInterface;

// The second window: the Atari preview zoomed 2x with crisp pixels, the figure of pixels shown
// in their own colour, and a button that saves the preview, unzoomed, as a PNG file. Given all
// its views, it offers what to render (the data files or what the viewer shows) and in which
// palette, gives the figure as the Atari shows the picture too, says where the pixels not in
// their own colour are and, on request, marks them. Its title names the picture it shows; Esc
// closes it. Save asks before it replaces a file it did not write there itself. "Save
// palette..." writes the Atari's colours in the chosen palette as a palette
// file to draw with.
class TPreviewWindow : public QWidget {
public:
  static constexpr int Zoom = 2;

  // Errors of saving go to Ui's error box.
  explicit TPreviewWindow(TUserInterface& Ui, QWidget* Parent = nullptr);

  void SetPreview(const TBitmap& Preview, const std::string& Figure, const std::string& SaveName);
  // Shows the views in the render and palette chosen in the window; the choice stays from one
  // preview to the next.
  void SetViews(const TPreviewViews& Views);
  // Shows nothing: the main window's views were emptied.
  void Clear();
  TPreviewChoice Choice() const;

  QLabel* PictureLabel() { return FPicture; }
  QLabel* FigureLabel() { return FFigure; }
  QLabel* StatusLabel() { return FStatus; }
  QPushButton* SaveButton() { return FSave; }
  QLabel* AtariFigureLabel() { return FAtariFigure; }
  QComboBox* RenderBox() { return FRender; }
  QComboBox* PaletteBox() { return FPalette; }
  QPushButton* SavePaletteButton() { return FSavePalette; }

  // The save dialog of "Save palette...": true with the chosen name and the index of the chosen
  // format (GIMP, Photoshop, JASC, hex list), false when cancelled. Tests answer it themselves.
  using TChoosePaletteFile = std::function<bool(std::string& FileName, int& Format)>;
  void SetPaletteDialog(TChoosePaletteFile Choose) { FChoosePaletteFile = std::move(Choose); }

  QCheckBox* MarkLostBox() { return FMarkLost; }
  QCheckBox* TelevisionBox() { return FTelevision; }
  QLabel* LostLabel() { return FLost; }
  // The picture as shown, unzoomed, marks included.
  const TBitmap& Shown() const { return FShown; }

private:
  void Save();
  void SavePalette();
  // Drops the views and the choices they offer.
  void Forget();
  // Preview becomes the picture shown and saved; ShowZoomed only shows one.
  void ShowPicture(const TBitmap& Preview);
  void ShowZoomed(const TBitmap& Preview);
  void Redraw();
  void ShowLost();

  TUserInterface& FUi;
  TBitmap FPreview;
  // What Save wrote, replaced without asking.
  TWrittenFiles FWritten;
  TBitmap FShown;
  std::string FSaveName;
  std::function<TBitmap(TPreviewChoice)> FDraw;
  std::function<TBitmap(TPreviewChoice)> FDrawMarked;
  std::vector<std::string> FLostLines, FAtariLostLines;
  // The views last shown: a preview of another picture, or of one fitted for another palette,
  // opens in its own palette; the same one shown again keeps the palette chosen.
  std::string FOpenedSource;
  TPaletteChoice FOpenedPalette = TPaletteChoice::Program;
  QCheckBox* FMarkLost;
  QCheckBox* FTelevision;
  QLabel* FLost;
  QComboBox* FRender;
  QComboBox* FPalette;
  QLabel* FPicture;
  QLabel* FFigure;
  QLabel* FAtariFigure;
  QLabel* FStatus;
  QPushButton* FSave;
  QPushButton* FSavePalette;
  TChoosePaletteFile FChoosePaletteFile;
};

} // namespace quorvel
