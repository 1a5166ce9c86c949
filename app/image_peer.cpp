/*
 * Shows a TImage's picture in a widget and passes the mouse to the model, calling AfterEvent after
 * each mouse event. Sync copies the model's enabled state, hint and cursor, and asks for a repaint
 * only when the model's revision differs from the one last painted. paintEvent converts the
 * picture to a cached QImage only on such a change.
 */
#include "image_peer.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {

// Right and left map to their own buttons; every other button maps to middle.
TMouseButton ToButton(Qt::MouseButton Button) {
  switch (Button) {
  case Qt::RightButton:
    return TMouseButton::mbRight;
  case Qt::LeftButton:
    return TMouseButton::mbLeft;
  default:
    return TMouseButton::mbMiddle;
  }
}

} // namespace

QImage ToQImage(const TBitmap& Bitmap) {
  QImage Image(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Bitmap.Width(); ++X) {
      const TColor C = Bitmap.Pixel(X, Y);
      // TColor keeps red in its lowest byte, then green, then blue: 0x0000FF becomes qRgb(255, 0,
      // 0).
      Line[X] = qRgb(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
    }
  }
  return Image;
}

TImagePeer::TImagePeer(TImage& Model, std::function<void()> AfterEvent, QWidget* Parent)
    : QWidget(Parent), FModel(Model), FAfterEvent(std::move(AfterEvent)) {
  setObjectName(QString::fromStdString(Model.Name));
  setGeometry(Model.Bounds.Left, Model.Bounds.Top, Model.Bounds.Width, Model.Bounds.Height);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  Sync();
}

void TImagePeer::Sync() {
  setEnabled(FModel.Enabled);
  setToolTip(QString::fromStdString(FModel.Hint));
  switch (FModel.Cursor) {
  case TCursor::crHandPoint:
    setCursor(Qt::PointingHandCursor);
    break;
  case TCursor::crCross:
    setCursor(Qt::CrossCursor);
    break;
  default:
    unsetCursor();
  }
  if (!FShownValid || FShownRevision != FModel.Revision())
    update();
}

void TImagePeer::paintEvent(QPaintEvent*) {
  // Repeated paints of an unchanged revision reuse FShown without converting again.
  if (!FShownValid || FShownRevision != FModel.Revision()) {
    FShown = ToQImage(FModel.Picture());
    FShownRevision = FModel.Revision();
    FShownValid = true;
  }
  // A bitmap with no width or height gives a null image, and nothing is drawn.
  if (FShown.isNull())
    return;
  QPainter Painter(this);
  Painter.drawImage(0, 0, FShown);
}

void TImagePeer::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint Pos = Event->position().toPoint();
  FModel.MouseMove(Pos.x(), Pos.y());
  FAfterEvent();
}

void TImagePeer::mousePressEvent(QMouseEvent* Event) {
  FModel.MouseDown(ToButton(Event->button()));
  FAfterEvent();
}

void TImagePeer::mouseDoubleClickEvent(QMouseEvent* Event) {
  // A double click is one click and a double click, not two clicks: marking a colour twice in
  // quick succession would otherwise undo itself.
  FModel.MouseDown(ToButton(Event->button()), true);
  FAfterEvent();
}

void TImagePeer::mouseReleaseEvent(QMouseEvent* Event) {
  // A release outside the widget's rectangle still reaches it after a press, so MouseUp is told
  // whether the pointer ended inside.
  FModel.MouseUp(ToButton(Event->button()), rect().contains(Event->position().toPoint()));
  FAfterEvent();
}

} // namespace quorvel
