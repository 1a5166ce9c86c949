#include "preview_window.h"

#include "image_peer.h"
#include "platform/file_services.h"
#include "platform/user_interface.h"
#include "preview/png_file.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

TPreviewWindow::TPreviewWindow(TUserInterface& Ui, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FUi(Ui), FPicture(new QLabel(this)), FFigure(new QLabel(this)),
      FStatus(new QLabel(this)), FSave(new QPushButton("Save", this)) {
  setObjectName("PreviewWindow");
  setWindowTitle("Atari preview");
  FPicture->setObjectName("PreviewPicture");
  FFigure->setObjectName("PreviewFigure");
  FStatus->setObjectName("PreviewStatus");
  FSave->setObjectName("PreviewSave");
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* Bottom = new QHBoxLayout;
  Bottom->addWidget(FFigure, 1);
  Bottom->addWidget(FSave);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FPicture);
  Layout->addLayout(Bottom);
  Layout->addWidget(FStatus);
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(FSave, &QPushButton::clicked, this, [this] { Save(); });
}

void TPreviewWindow::SetPreview(const TBitmap& Preview, const std::string& Figure,
                                const std::string& SaveName) {
  FPreview = Preview;
  FSaveName = SaveName;
  // Each Atari pixel is already two screen pixels wide; the zoom repeats pixels, never blends
  // them, so the preview shows exactly the colours the Atari would.
  const QImage Image = ToQImage(Preview);
  FPicture->setPixmap(QPixmap::fromImage(Image.scaled(
      Image.width() * Zoom, Image.height() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  FFigure->setText(QString::fromStdString(Figure));
  FSave->setToolTip(QString::fromStdString("Save as " + SaveName));
  FStatus->clear();
}

void TPreviewWindow::Save() {
  if (Dispatch(FUi, [this] { SavePngFile(FPreview, FSaveName); }))
    FStatus->setText(QString::fromStdString("Saved " + FSaveName));
  else
    FStatus->clear();
}

} // namespace quorvel
