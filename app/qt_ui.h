#pragma once

#include "platform/user_interface.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace quorvel {

// Message boxes, the error box and the file dialog as Qt's modal dialogs over the window.
class TQtUi : public TUserInterface {
public:
  explicit TQtUi(QWidget* Parent = nullptr) : FParent(Parent) {}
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

private:
  QWidget* FParent;
  std::function<void()> FRepaint;
};

// "Windows Bitmap (*.bmp)|*.bmp" as Qt writes a name filter: "Windows Bitmap (*.bmp)".
QStringList ToQtFilters(const std::string& Filter);

} // namespace quorvel
