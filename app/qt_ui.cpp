#include "qt_ui.h"

#include "preview_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace quorvel {

QStringList ToQtFilters(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  QStringList Filters;
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    const QString Patterns = QString(Parts[I + 1]).replace(';', ' ');
    Filters << (Parts[I].contains("(" + Patterns + ")") ? Parts[I]
                                                        : Parts[I] + " (" + Patterns + ")");
  }
  return Filters;
}

void TQtUi::MessageBox(const std::string& Text, const std::string& Caption) {
  QMessageBox::critical(FParent, QString::fromStdString(Caption), QString::fromStdString(Text));
}

void TQtUi::ShowError(const std::string& Text) {
  QMessageBox::critical(FParent, QApplication::applicationDisplayName(),
                        QString::fromStdString(Text));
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
  FileName = Dialog.selectedFiles().first().toStdString();
  return true;
}

TQtUi::~TQtUi() {
  if (FPreview && !FPreview->parent())
    delete FPreview.data();
}

TPreviewWindow* TQtUi::PreviewWindow() const {
  return FPreview.data();
}

void TQtUi::ShowPreview(const TBitmap& Preview, const std::string& Figure,
                        const std::string& SaveName) {
  ShowPreviewWindow([&](TPreviewWindow& Window) { Window.SetPreview(Preview, Figure, SaveName); });
}

void TQtUi::ShowAtariPreview(const TPreviewViews& Views) {
  ShowPreviewWindow([&](TPreviewWindow& Window) { Window.SetViews(Views); });
}

void TQtUi::ShowPreviewWindow(const std::function<void(TPreviewWindow&)>& Fill) {
  if (!FPreview)
    FPreview = new TPreviewWindow(*this, FParent);
  Fill(*FPreview);
  FPreview->show();
  FPreview->raise();
  FPreview->activateWindow();
}

} // namespace quorvel
