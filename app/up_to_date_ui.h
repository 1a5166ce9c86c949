#pragma once

#include "window/user_interface.h"

#include <functional>

namespace quorvel {

// Hands everything on to the user interface it wraps, but first brings the window up to date:
// a box or dialog that a command opens part-way shows over the window as the command has left
// it at that moment (the new picture, the views it has reset), not as it was before.
class TUpToDateUi : public TUserInterface {
public:
  TUpToDateUi(TUserInterface& Ui, std::function<void()> Update)
      : FUi(Ui), FUpdate(std::move(Update)) {}

  void MessageBox(const std::string& Text, const std::string& Caption) override {
    FUpdate();
    FUi.MessageBox(Text, Caption);
  }
  void ShowError(const std::string& Text) override {
    FUpdate();
    FUi.ShowError(Text);
  }
  bool Ask(const std::string& Question, const std::string& Caption) override {
    FUpdate();
    return FUi.Ask(Question, Caption);
  }
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override {
    FUpdate();
    return FUi.ChooseFile(Filter, InitialDir, FileName);
  }
  void Repaint() override {
    FUpdate();
    FUi.Repaint();
  }
  void ShowPreview(const TBitmap& Preview, const std::string& Figure,
                   const std::string& SaveName) override {
    FUpdate();
    FUi.ShowPreview(Preview, Figure, SaveName);
  }
  void ShowAtariPreview(const TPreviewViews& Views) override {
    FUpdate();
    FUi.ShowAtariPreview(Views);
  }
  bool PreviewOpen() const override { return FUi.PreviewOpen(); }
  void ClearPreview() override { FUi.ClearPreview(); }

private:
  TUserInterface& FUi;
  std::function<void()> FUpdate;
};

} // namespace quorvel
