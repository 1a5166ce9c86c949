#pragma once

#include "platform/bitmap.h"

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace quorvel {

class TUserInterface;

// The second window: the Atari preview zoomed 2x with crisp pixels, the figure of pixels shown
// in their own colour, and a button that saves the preview, unzoomed, as a PNG file.
class TPreviewWindow : public QWidget {
public:
  static constexpr int Zoom = 2;

  // Errors of saving go to Ui's error box.
  explicit TPreviewWindow(TUserInterface& Ui, QWidget* Parent = nullptr);

  void SetPreview(const TBitmap& Preview, const std::string& Figure, const std::string& SaveName);

  QLabel* PictureLabel() { return FPicture; }
  QLabel* FigureLabel() { return FFigure; }
  QLabel* StatusLabel() { return FStatus; }
  QPushButton* SaveButton() { return FSave; }

private:
  void Save();

  TUserInterface& FUi;
  TBitmap FPreview;
  std::string FSaveName;
  QLabel* FPicture;
  QLabel* FFigure;
  QLabel* FStatus;
  QPushButton* FSave;
};

} // namespace quorvel
