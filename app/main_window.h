#pragma once

#include "form/form1.h"
#include "image_peer.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QPushButton;
class QButtonGroup;
class QGroupBox;
class QLabel;

namespace quorvel {

class TUserInterface;

// The main window: Qt peers for the form's controls, laid out as the form is designed. After
// every event the peers take over what the handlers changed in the models.
class TMainWindow : public QWidget {
public:
  TMainWindow(TUserInterface& Ui, const std::string& ProgramFolder);
  ~TMainWindow() override;

  TForm1& Form() { return *FForm; }
  TImagePeer* ImagePeer(int Number) { return FImages.at(std::size_t(Number - 1)); }
  QPushButton* ButtonPeer(int Number) { return FButtons.at(std::size_t(Number - 1)); }
  QGroupBox* RadioGroupPeer(int Number) { return FRadioGroups.at(std::size_t(Number - 1)); }
  QPushButton* ExportButton() { return FButtons.at(6); }
  QLabel* ExportNote() { return FExportNote; }

  // Brings every peer up to date with its model.
  void Sync();
  // Sync and paint at once, without returning to the event loop.
  void RepaintNow();

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  QPushButton* MakeButton(TButton& Model);
  QGroupBox* MakeRadioGroup(TRadioGroup& Model);

  std::unique_ptr<TForm1> FForm;
  std::vector<TImagePeer*> FImages;
  std::vector<QPushButton*> FButtons;
  std::vector<QGroupBox*> FRadioGroups;
  // What "Export for Atari" last wrote, under its button.
  QLabel* FExportNote = nullptr;
};

} // namespace quorvel
