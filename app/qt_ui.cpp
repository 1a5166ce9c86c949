/*
 * Implements the user-interface calls with Qt's modal dialogs over the main window, and keeps one
 * preview window that ShowPreview and ShowAtariPreview both fill through ShowPreviewWindow. The
 * window is built on first use, placed by PlaceBeside, and then reused, so ClearPreview empties it
 * without closing it. FPreview is a QPointer, which reads null once the window is destroyed, so
 * the next preview then builds and places a new one.
 */
#include "qt_ui.h"

#include "preview_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

namespace quorvel {

// Parts alternate a description and a pattern list, so "Pictures|*.bmp;*.png" gives "Pictures
// (*.bmp *.png)". The I + 1 bound drops a trailing description that has no patterns.
QStringList ToQtFilters(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  QStringList Filters;
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    const QString Patterns = QString(Parts[I + 1]).replace(';', ' ');
    // A description that already names its patterns in parentheses is kept as it is, so "Windows
    // Bitmap (*.bmp)|*.bmp" does not become "Windows Bitmap (*.bmp) (*.bmp)".
    Filters << (Parts[I].contains("(" + Patterns + ")") ? Parts[I]
                                                        : Parts[I] + " (" + Patterns + ")");
  }
  return Filters;
}

void TQtUi::MessageBox(const std::string& Text, const std::string& Caption) {
  QMessageBox::critical(FParent, QString::fromStdString(Caption), QString::fromStdString(Text));
}

void TQtUi::ShowError(const std::string& Text) {
  QMessageBox::critical(FParent, ApplicationName, QString::fromStdString(Text));
}

bool TQtUi::Ask(const std::string& Question, const std::string& Caption) {
  // No is the default button, and only an explicit Yes returns true.
  return QMessageBox::question(FParent, QString::fromStdString(Caption),
                               QString::fromStdString(Question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool TQtUi::ChooseFile(const std::string& Filter, const std::string& InitialDir,
                       std::string& FileName) {
  QFileDialog Dialog(FParent);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name need not exist: loading it then says so.
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setNameFilters(ToQtFilters(Filter));
  Dialog.setDirectory(QString::fromStdString(InitialDir));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return false;
  FileName = FromQtPath(Dialog.selectedFiles().first());
  return true;
}

TQtUi::~TQtUi() {
  // Only a window without a parent is deleted here; Qt deletes a parented one along with its
  // parent.
  if (FPreview && !FPreview->parent())
    delete FPreview.data();
}

TPreviewWindow* TQtUi::PreviewWindow() const {
  return FPreview.data();
}

bool TQtUi::PreviewOpen() const {
  return FPreview && FPreview->isVisible();
}

void TQtUi::ClearPreview() {
  if (FPreview)
    FPreview->Clear();
}

void TQtUi::ShowPreview(const TBitmap& Preview, const std::string& Figure,
                        const std::string& SaveName) {
  ShowPreviewWindow([&](TPreviewWindow& Window) { Window.SetPreview(Preview, Figure, SaveName); });
}

void TQtUi::ShowAtariPreview(const TPreviewViews& Views) {
  ShowPreviewWindow([&](TPreviewWindow& Window) { Window.SetViews(Views); });
}

void TQtUi::ShowPreviewWindow(const std::function<void(TPreviewWindow&)>& Fill) {
  // First is read before the window is created, so placement runs only once and later calls leave
  // the window where the user moved it.
  const bool First = !FPreview;
  if (First)
    FPreview = new TPreviewWindow(*this, FParent);
  Fill(*FPreview);
  if (First && FParent) {
    // adjustSize gives the window its final size before PlaceBeside checks whether it fits.
    FPreview->adjustSize();
    const QScreen* Screen = FParent->screen();
    FPreview->move(PlaceBeside(FParent->frameGeometry(), FPreview->size(),
                               Screen ? Screen->availableGeometry() : QRect()));
  }
  // An open preview that follows a new conversion stays where it is and leaves the keyboard
  // where it was, in the painting program perhaps.
  const bool WasOpen = FPreview->isVisible();
  FPreview->show();
  FPreview->raise();
  if (!WasOpen)
    FPreview->activateWindow();
}

std::string FromQtPath(const QString& Path) {
  return QDir::toNativeSeparators(Path).toStdString();
}

void ConfigureApplication() {
  QApplication::setApplicationName(ApplicationName);
}

QPoint PlaceBeside(QRect Main, QSize Size, QRect Room) {
  constexpr int Gap = 8;
  // The right side is tried before the left, and a spot counts only if the whole window lies
  // inside Room. An empty Room, with no screen, contains nothing, so the window is centred.
  for (const QPoint At : {QPoint(Main.right() + 1 + Gap, Main.top()),
                          QPoint(Main.left() - Gap - Size.width(), Main.top())})
    if (Room.contains(QRect(At, Size)))
      return At;
  // For example, with Main at (100, 100) sized 400 x 300 and a window of 200 x 100, the result is
  // (200, 200).
  return {Main.left() + (Main.width() - Size.width()) / 2,
          Main.top() + (Main.height() - Size.height()) / 2};
}

} // namespace quorvel
