#pragma once

#include "window/controls.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace quorvel {

// Draws a TImage unscaled from its top-left corner and hands the mouse to it. The model holds
// the picture; the widget never keeps a copy of its own.
class TImagePeer : public QWidget {
public:
  TImagePeer(TImage& Model, std::function<void()> AfterEvent, QWidget* Parent);
  TImage& Model() { return FModel; }
  // Takes over the model's enabled state, hint and cursor.
  void Sync();
  // Whether what the peer last painted is its model's picture as it is now.
  bool PaintedCurrent() const { return FShownValid && FShownRevision == FModel.Revision(); }

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  TImage& FModel;
  std::function<void()> FAfterEvent;
  QImage FShown;
  unsigned FShownRevision = 0;
  bool FShownValid = false;
};

QImage ToQImage(const TBitmap& Bitmap);

} // namespace quorvel
