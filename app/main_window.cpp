#include "main_window.h"

#include "files/file_services.h"
#include "image/picture_file.h"
#include "qt_ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

namespace quorvel {

namespace {

QColor ToQColor(TColor Color) {
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

void Place(QWidget* Widget, const TBounds& Bounds) {
  Widget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

// A text of any length in a fixed place: wrapped, selectable, and scrolled where it is longer
// than the place, so that all of it can be read. The area is named Name + "Area".
QLabel* MakeScrollingText(QWidget* Parent, const char* Name, const TBounds& Bounds,
                          Qt::Alignment Across) {
  auto* Scroll = new QScrollArea(Parent);
  Scroll->setObjectName(QString(Name) + "Area");
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidgetResizable(true);
  Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Read, not worked with: the Tab key passes it by.
  Scroll->setFocusPolicy(Qt::NoFocus);
  Place(Scroll, Bounds);
  auto* Text = new QLabel;
  Text->setObjectName(Name);
  Text->setWordWrap(true);
  Text->setAlignment(Qt::AlignTop | Across);
  Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Text->setTextFormat(Qt::PlainText);
  Scroll->setWidget(Text);
  Scroll->viewport()->setAutoFillBackground(false);
  Text->setAutoFillBackground(false);
  return Text;
}

// Where the system's font is wider than the room a control was given (Windows' fonts under
// Wine), its caption is drawn a little smaller rather than run under its neighbour.
void FitCaption(QAbstractButton* Button) {
  QFont Font = Button->font();
  while (Font.pointSizeF() > 6 && Button->sizeHint().width() > Button->width()) {
    Font.setPointSizeF(Font.pointSizeF() - 0.5);
    Button->setFont(Font);
  }
}

} // namespace

TMainWindow::TMainWindow(TUserInterface& Ui, const std::string& ProgramFolder)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      FUi(Ui, [this] { RepaintNow(); }), FForm(std::make_unique<TForm1>(FUi, ProgramFolder)) {
  TState& S = FForm->State;
  setObjectName("Form1");
  setFixedSize(S.FormBounds.Width, S.FormBounds.Height);
  move(S.FormBounds.Left, S.FormBounds.Top);

  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, ToQColor(clBtnFace));
  Colors.setColor(QPalette::Button, ToQColor(clBtnFace));
  setPalette(Colors);
  setAutoFillBackground(true);
  QFont Font("MS Sans Serif");
  Font.setPointSize(8);
  Font.setStyleHint(QFont::SansSerif);
  setFont(Font);

  // Created in the form's order: the bevels lie behind the images.
  for (const TBevel* Bevel : {&S.Bevel3, &S.Bevel2, &S.Bevel1}) {
    auto* Frame = new QFrame(this);
    Frame->setObjectName(QString::fromStdString(Bevel->Name));
    Frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Place(Frame, Bevel->Bounds);
  }
  const auto After = [this] { Sync(); };
  for (TImage* Image : {&S.Image1, &S.Image2, &S.Image3, &S.Image4, &S.Image5, &S.Image6})
    FImages.push_back(new TImagePeer(*Image, After, this));

  FButtons.resize(10);
  FRadioGroups.resize(3);
  FButtons[0] = MakeButton(S.Button1);
  FButtons[1] = MakeButton(S.Button2);
  FRadioGroups[0] = MakeRadioGroup(S.RadioGroup1);
  FRadioGroups[1] = MakeRadioGroup(S.RadioGroup2);
  FButtons[2] = MakeButton(S.Button3);
  FButtons[3] = MakeButton(S.Button4);
  FButtons[5] = MakeButton(S.ButtonPreview);
  FButtons[4] = MakeButton(S.Button5);
  FRadioGroups[2] = MakeRadioGroup(S.RadioGroup3);
  FButtons[6] = MakeButton(S.ButtonExport);
  // Room for three lines; a note of lost pixels may take a fourth, which scrolls.
  FExportNote = MakeScrollingText(this, "ExportNote", {548, 341, 380, 44}, Qt::AlignHCenter);
  // The row above the buttons has no room left: the choice sits in the free corner left of
  // "Export for Atari", and its tip says which buttons it is for.
  FPlayers = new QCheckBox("Players for extra colours", this);
  FPlayers->setObjectName("PlayersForExtraColors");
  FPlayers->setGeometry(541, 304, 149, 33);
  // Its whole caption in the room there.
  FPlayers->setStyleSheet("QCheckBox { spacing: 2px; }");
  FitCaption(FPlayers);
  FPlayers->setToolTip("\"Analyze BMP\", \"Analyze ROWs\" and \"Analyze LINEs\" move the colours "
                       "a row cannot show to players and missiles under it; \"Fit to Atari\" "
                       "gives rows more colours on them");
  connect(FPlayers, &QCheckBox::toggled, this,
          [this](bool On) { FForm->PlayersForExtraColors = On; });
  QWidget* Previous = nullptr;
  for (QWidget* Control : std::initializer_list<QWidget*>{
           FButtons[0], FButtons[1], FRadioGroups[0], FRadioGroups[1], FButtons[2], FPlayers,
           FButtons[3], FButtons[5], FButtons[4], FRadioGroups[2], FButtons[6]}) {
    if (Previous)
      setTabOrder(Previous, Control);
    Previous = Control;
  }
  MakeWatch();
  MakeStatus();
  MakeFit();
  MakeShortcuts();
  setAcceptDrops(true);
  Sync();
}

TMainWindow::~TMainWindow() = default;

QPushButton* TMainWindow::MakeButton(TButton& Model) {
  auto* Button = new QPushButton(QString::fromStdString(Model.Caption), this);
  Button->setObjectName(QString::fromStdString(Model.Name));
  Place(Button, Model.Bounds);
  connect(Button, &QPushButton::clicked, this, [this, &Model] {
    Model.Click();
    Sync();
    // An open preview follows every conversion.
    const TState& S = FForm->State;
    if (&Model == &S.Button1 || &Model == &S.Button3 || &Model == &S.ButtonFit ||
        &Model == &S.ButtonLines)
      RefreshPreview();
  });
  return Button;
}

QGroupBox* TMainWindow::MakeRadioGroup(TRadioGroup& Model) {
  auto* Box = new QGroupBox(QString::fromStdString(Model.Caption), this);
  Box->setObjectName(QString::fromStdString(Model.Name));
  Box->setToolTip(QString::fromStdString(Model.Hint));
  Place(Box, Model.Bounds);
  auto* Group = new QButtonGroup(Box);
  for (int I = 0; I < int(Model.Items.size()); ++I) {
    auto* Radio = new QRadioButton(QString::fromStdString(Model.Items[std::size_t(I)]), Box);
    Radio->setGeometry(8, 15 + 15 * I, Model.Bounds.Width - 12, 15);
    Radio->setChecked(I == Model.ItemIndex);
    Group->addButton(Radio, I);
  }
  connect(Group, &QButtonGroup::idClicked, this, [&Model](int Id) { Model.ItemIndex = Id; });
  return Box;
}

void TMainWindow::Sync() {
  TState& S = FForm->State;
  setWindowTitle(QString::fromStdString(S.Caption));
  const std::array<TButton*, 10> Buttons{
      &S.Button1,       &S.Button2,      &S.Button3,   &S.Button4,       &S.Button5,
      &S.ButtonPreview, &S.ButtonExport, &S.ButtonFit, &S.ButtonSaveFit, &S.ButtonLines};
  for (std::size_t I = 0; I < Buttons.size(); ++I)
    FButtons[I]->setEnabled(Buttons[I]->Enabled);
  FExportNote->setText(QString::fromStdString(S.ExportNote));
  if (FWatchLabel)
    ShowWatchState();
  if (FStatus)
    FStatus->setText(QString::fromStdString(S.StatusText));
  if (FFitNote)
    FFitNote->setText(QString::fromStdString(S.FitNote));
  for (TImagePeer* Peer : FImages)
    Peer->Sync();
}

void TMainWindow::RepaintNow() {
  Sync();
  repaint();
}

// In the free corner below the colour map, under "Export for Atari" and its note.
constexpr TBounds WatchBounds{568, 392, 96, 33};
constexpr TBounds WatchLabelBounds{672, 392, 256, 33};

void TMainWindow::MakeWatch() {
  FWatchButton = new QPushButton("Watch", this);
  FWatchButton->setObjectName("WatchButton");
  FWatchButton->setCheckable(true);
  Place(FWatchButton, WatchBounds);
  FWatchLabel = new QLabel(this);
  FWatchLabel->setObjectName("WatchLabel");
  FWatchLabel->setWordWrap(true);
  Place(FWatchLabel, WatchLabelBounds);
  FWatchTimer = new QTimer(this);
  FWatchTimer->setInterval(int(TFileWatch::PollInterval.count()));
  connect(FWatchTimer, &QTimer::timeout, this, [this] { PollWatch(); });
  connect(FWatchButton, &QPushButton::toggled, this, [this](bool On) {
    FWatch.reset();
    // From now on the status text says what the watch does, and takes every message.
    FForm->State.Watching = On;
    FForm->State.StatusText.clear();
    if (On) {
      // The picture as it is now counts as converted; the next save converts it again.
      const std::string& FileName = FForm->State.OpenDialog1.FileName;
      if (!FileName.empty())
        FWatch.emplace(FileName, FWatchClock(), PictureReadable);
      FWatchTimer->start();
    } else {
      FWatchTimer->stop();
    }
    Sync();
  });
  setTabOrder(FButtons[6], FWatchButton);
  ShowWatchState();
}

// Below "Watch", in the same free corner: the fit, its two choices, its note, and the button
// that saves the fitted picture.
void TMainWindow::MakeFit() {
  TState& S = FForm->State;
  FButtons[7] = MakeButton(S.ButtonFit);
  FButtons[8] = MakeButton(S.ButtonSaveFit);
  FFitDither = new QComboBox(this);
  FFitDither->setObjectName("FitDither");
  for (const TDitherWords& Words : DitherWords)
    FFitDither->addItem(Words.Label);
  FFitDither->setGeometry(672, 432, 124, 24);
  FFitDither->setToolTip("How the fit mixes the colours the Atari has: not at all, in a fixed "
                         "pattern, or by spreading each pixel's error to its neighbours");
  FFitPalette = new QComboBox(this);
  FFitPalette->setObjectName("FitPalette");
  for (const TPaletteChoice Palette : FitPalettes)
    FFitPalette->addItem(PaletteWordsOf(Palette).Label);
  FFitPalette->setGeometry(804, 432, 124, 24);
  FFitPalette->setToolTip("The colours the fit matches the picture against");
  connect(FFitDither, &QComboBox::currentIndexChanged, this, [this](int Index) {
    FForm->FitChoice.Dither = DitherWords[std::size_t(std::max(0, Index))].Choice;
  });
  connect(FFitPalette, &QComboBox::currentIndexChanged, this, [this](int Index) {
    FForm->FitChoice.Palette = FitPalettes[std::size_t(std::max(0, Index))];
  });
  // Both figures and which fit was kept take more lines than there is room for: it scrolls.
  FFitNote = MakeScrollingText(this, "FitNote", {688, 466, 240, 48}, Qt::AlignLeft);
  // Under the note, beside "Analyze LINEs": the fit for the line-by-line conversion.
  FFitLines = new QCheckBox("Fit line by line", this);
  FFitLines->setObjectName("FitLines");
  FFitLines->setGeometry(688, 514, 200, 24);
  FFitLines->setToolTip("The fit chooses colours for every line, as \"Analyze LINEs\" converts "
                        "them, and writes the line-by-line conversion's files");
  connect(FFitLines, &QCheckBox::toggled, this, [this](bool On) { FForm->FitByLines = On; });
  setTabOrder(FWatchButton, FButtons[7]);
  setTabOrder(FButtons[7], FFitDither);
  setTabOrder(FFitDither, FFitPalette);
  setTabOrder(FFitPalette, FFitLines);
  setTabOrder(FFitLines, FButtons[8]);
  FButtons[9] = MakeButton(S.ButtonLines);
  setTabOrder(FButtons[8], FButtons[9]);
}

void TMainWindow::RefreshPreview() {
  TState& S = FForm->State;
  if (!FUi.PreviewOpen())
    return;
  // A conversion that left nothing to show (a cancel, a refused picture) empties the preview
  // rather than leave the last picture's there under the new one's name.
  if (!S.ButtonPreview.Enabled) {
    FUi.ClearPreview();
    return;
  }
  S.ButtonPreview.Click();
  Sync();
}

// Beside "Watch": the picture it watches, while it is on.
void TMainWindow::ShowWatchState() {
  const std::string& File = FForm->State.OpenDialog1.FileName;
  std::string Text;
  if (!FWatchButton->isChecked())
    Text.clear();
  else if (File.empty())
    Text = "Watching the next picture analysed";
  else
    Text = "Watching " + ExtractFileName(File);
  FWatchLabel->setText(QString::fromStdString(Text));
}

// The free space under "Save unused colors", inside the frame of the unused pixels: the
// status text has room there for a dozen lines, and scrolls where it is longer still.
constexpr TBounds StatusBounds{391, 341, 145, 200};

void TMainWindow::MakeStatus() {
  FStatus = MakeScrollingText(this, "Status", StatusBounds, Qt::AlignLeft);
}

void TMainWindow::MakeShortcuts() {
  struct TShortcut {
    QAbstractButton* Button;
    QKeySequence Keys;
    const char* Extra;
  };
  const TShortcut Shortcuts[] = {
      {FButtons[0], QKeySequence::Open, "; F5 analyses the same picture again"},
      {FButtons[1], Qt::CTRL | Qt::Key_U, ""},
      {FButtons[2], Qt::CTRL | Qt::Key_R, ""},
      {FButtons[3], QKeySequence::Save, ""},
      {FButtons[4], Qt::CTRL | Qt::Key_M, ""},
      {FButtons[5], QKeySequence::Print, ""},
      {FButtons[6], Qt::CTRL | Qt::Key_E, ""},
      {FWatchButton, Qt::CTRL | Qt::Key_W, ": analyses the picture again whenever it is saved"},
      {FButtons[7], Qt::CTRL | Qt::Key_F,
       ": makes the picture into the closest one the Atari shows exactly and converts it row by "
       "row; analysing the original again (F5) brings it back"},
      {FButtons[9], Qt::CTRL | Qt::Key_L,
       ": converts the picture line by line, every line its own colour registers"},
  };
  for (const TShortcut& Shortcut : Shortcuts) {
    auto* Keys = new QShortcut(Shortcut.Keys, this);
    QAbstractButton* Button = Shortcut.Button;
    connect(Keys, &QShortcut::activated, Button, [Button] { Button->click(); });
    Button->setToolTip(Button->text() + " (" + Shortcut.Keys.toString(QKeySequence::NativeText) +
                       ")" + Shortcut.Extra);
  }
  connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, [this] { AnalyzeAgain(); });
  connect(new QShortcut(Qt::CTRL | Qt::Key_Q, this), &QShortcut::activated, this,
          [this] { close(); });
}

bool TMainWindow::AnalyzeFile(const std::string& FileName) {
  const bool Ran = FForm->AnalyzeFile(FileName);
  Sync();
  RefreshPreview();
  ShowWatchState();
  return Ran;
}

void TMainWindow::AnalyzeAgain() {
  const std::string FileName = FForm->State.OpenDialog1.FileName;
  if (FileName.empty())
    FButtons[0]->click();
  else
    AnalyzeFile(FileName);
}

void TMainWindow::PollWatch() {
  // While a box or the dialog is open a command is still running: it must end first.
  if (!FWatchButton->isChecked() || QApplication::activeModalWidget() != nullptr)
    return;
  const std::string FileName = FForm->State.OpenDialog1.FileName;
  if (FileName.empty())
    return;
  // A picture chosen since the last look is watched from now on, as it is now.
  if (!FWatch || FWatch->FileName() != FileName) {
    FWatch.emplace(FileName, FWatchClock(), PictureReadable);
    ShowWatchState();
    return;
  }
  if (FWatch->Poll(FWatchClock())) {
    // After a fit the save is fitted again, with the same choices; otherwise analysed.
    FForm->PictureSaved(FileName);
    Sync();
    RefreshPreview();
    ShowWatchState();
  }
}

std::optional<std::string> TMainWindow::DroppedFile(const QMimeData* Data) {
  if (Data == nullptr || !Data->hasUrls() || Data->urls().size() != 1 ||
      !Data->urls().first().isLocalFile())
    return std::nullopt;
  return FromQtPath(Data->urls().first().toLocalFile());
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* Event) {
  if (DroppedFile(Event->mimeData()))
    Event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* Event) {
  const std::optional<std::string> FileName = DroppedFile(Event->mimeData());
  if (!FileName)
    return;
  Event->acceptProposedAction();
  // After the drop has ended: the analysis may open boxes, which must not hold the program
  // the file was dragged from.
  QTimer::singleShot(0, this, [this, File = *FileName] { AnalyzeFile(File); });
}

void TMainWindow::closeEvent(QCloseEvent* Event) {
  Event->accept();
}

} // namespace quorvel
