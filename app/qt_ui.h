#pragma once

#include "platform/user_interface.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace quorvel {

class TPreviewWindow;

// Message boxes, the error box and the file dialog as Qt's modal dialogs over the window.
class TQtUi : public TUserInterface {
public:
  explicit TQtUi(QWidget* Parent = nullptr) : FParent(Parent) {}
  ~TQtUi() override;
  void SetParent(QWidget* Parent) { FParent = Parent; }
  void SetRepaint(std::function<void()> Repaint) { FRepaint = std::move(Repaint); }

  void MessageBox(const std::string& Text, const std::string& Caption) override;
  void ShowError(const std::string& Text) override;
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override;
  void Repaint() override {
    if (FRepaint)
      FRepaint();
  }
  // One preview window, brought up again with the new preview each time.
  void ShowPreview(const TBitmap& Preview, const std::string& Figure,
                   const std::string& SaveName) override;
  void ShowAtariPreview(const TPreviewViews& Views) override;
  TPreviewWindow* PreviewWindow() const;

private:
  void ShowPreviewWindow(const std::function<void(TPreviewWindow&)>& Fill);

  QWidget* FParent;
  std::function<void()> FRepaint;
  // Owned by FParent when there is one, so it closes with the main window.
  QPointer<TPreviewWindow> FPreview;
};

// "Windows Bitmap (*.bmp)|*.bmp" as Qt writes a name filter: "Windows Bitmap (*.bmp)".
QStringList ToQtFilters(const std::string& Filter);

} // namespace quorvel
