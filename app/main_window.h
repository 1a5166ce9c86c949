#pragma once

#include "files/file_watch.h"
#include "image_peer.h"
#include "up_to_date_ui.h"
#include "window/form1.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMimeData;
class QTimer;

namespace quorvel {

class TUserInterface;

// The main window: Qt peers for the form's controls, laid out as the form is designed. After
// every event the peers take over what the handlers changed in the models, and before any box
// or dialog opens they are brought up to date too.
//
// Beyond the design: a picture file dropped on the window is analysed as if the dialog had
// returned it, F5 analyses the same file again, and the "Watch" toggle analyses it again
// whenever it is saved; "Fit to Atari" makes any picture into the closest one the Atari shows
// exactly; the usual shortcuts reach every command.
class TMainWindow : public QWidget {
public:
  TMainWindow(TUserInterface& Ui, const std::string& ProgramFolder);
  ~TMainWindow() override;

  TForm1& Form() { return *FForm; }
  TImagePeer* ImagePeer(int Number) { return FImages.at(std::size_t(Number - 1)); }
  QPushButton* ButtonPeer(int Number) { return FButtons.at(std::size_t(Number - 1)); }
  QGroupBox* RadioGroupPeer(int Number) { return FRadioGroups.at(std::size_t(Number - 1)); }
  QPushButton* WatchButton() { return FWatchButton; }
  QLabel* WatchLabel() { return FWatchLabel; }
  // The status text: what the last command did, whole.
  QLabel* StatusLabel() { return FStatus; }

  // "Analyze BMP" with FileName given, as a drop does; an open preview follows the result.
  bool AnalyzeFile(const std::string& FileName);
  // The same file again, or the dialog when no file has been chosen yet.
  void AnalyzeAgain();
  // One look at the watched file, at the watch clock's time; a timer calls it while "Watch"
  // is on. Tests call it with a clock of their own.
  void PollWatch();
  void SetWatchClock(std::function<TFileWatch::TTime()> Clock) { FWatchClock = std::move(Clock); }
  // The one picture file a drop carries, if that is what it carries.
  static std::optional<std::string> DroppedFile(const QMimeData* Data);
  QPushButton* ExportButton() { return FButtons.at(6); }
  QLabel* ExportNote() { return FExportNote; }
  QPushButton* FitButton() { return FButtons.at(7); }
  QPushButton* SaveFitButton() { return FButtons.at(8); }
  QPushButton* LinesButton() { return FButtons.at(9); }
  QComboBox* FitDither() { return FFitDither; }
  QComboBox* FitPalette() { return FFitPalette; }
  QLabel* FitNote() { return FFitNote; }
  QCheckBox* FitLines() { return FFitLines; }
  QCheckBox* Players() { return FPlayers; }

  // Brings every peer up to date with its model.
  void Sync();
  // Sync and paint at once, without returning to the event loop.
  void RepaintNow();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  QPushButton* MakeButton(TButton& Model);
  QGroupBox* MakeRadioGroup(TRadioGroup& Model);
  void MakeWatch();
  void MakeStatus();
  void MakeFit();
  // An open preview follows every conversion.
  void RefreshPreview();
  void MakeShortcuts();
  void ShowWatchState();

  TUpToDateUi FUi;
  std::unique_ptr<TForm1> FForm;
  std::vector<TImagePeer*> FImages;
  std::vector<QPushButton*> FButtons;
  std::vector<QGroupBox*> FRadioGroups;
  QPushButton* FWatchButton = nullptr;
  QLabel* FWatchLabel = nullptr;
  QLabel* FStatus = nullptr;
  QTimer* FWatchTimer = nullptr;
  std::optional<TFileWatch> FWatch;
  std::function<TFileWatch::TTime()> FWatchClock = [] { return TFileWatch::TTime::clock::now(); };
  // What "Export for Atari" last wrote, under its button.
  QLabel* FExportNote = nullptr;
  QComboBox* FFitDither = nullptr;
  QComboBox* FFitPalette = nullptr;
  QLabel* FFitNote = nullptr;
  QCheckBox* FFitLines = nullptr;
  QCheckBox* FPlayers = nullptr;
};

} // namespace quorvel
