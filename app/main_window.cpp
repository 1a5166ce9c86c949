#include "main_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace quorvel {

namespace {

QColor ToQColor(TColor Color) {
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

void Place(QWidget* Widget, const TBounds& Bounds) {
  Widget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

} // namespace

TMainWindow::TMainWindow(TUserInterface& Ui, const std::string& ProgramFolder)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      FForm(std::make_unique<TForm1>(Ui, ProgramFolder)) {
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

  FButtons.resize(7);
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
  FExportNote = new QLabel(this);
  FExportNote->setObjectName("ExportNote");
  FExportNote->setWordWrap(true);
  FExportNote->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  FExportNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FExportNote->setGeometry(548, 341, 380, 44);
  QWidget* Previous = nullptr;
  for (QWidget* Control : std::initializer_list<QWidget*>{
           FButtons[0], FButtons[1], FRadioGroups[0], FRadioGroups[1], FButtons[2], FButtons[3],
           FButtons[5], FButtons[4], FRadioGroups[2], FButtons[6]}) {
    if (Previous)
      setTabOrder(Previous, Control);
    Previous = Control;
  }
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
  });
  return Button;
}

QGroupBox* TMainWindow::MakeRadioGroup(TRadioGroup& Model) {
  auto* Box = new QGroupBox(QString::fromStdString(Model.Caption), this);
  Box->setObjectName(QString::fromStdString(Model.Name));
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
  const std::array<TButton*, 7> Buttons{&S.Button1, &S.Button2,       &S.Button3,     &S.Button4,
                                        &S.Button5, &S.ButtonPreview, &S.ButtonExport};
  for (std::size_t I = 0; I < Buttons.size(); ++I)
    FButtons[I]->setEnabled(Buttons[I]->Enabled);
  FExportNote->setText(QString::fromStdString(S.ExportNote));
  for (TImagePeer* Peer : FImages)
    Peer->Sync();
}

void TMainWindow::RepaintNow() {
  Sync();
  repaint();
}

void TMainWindow::closeEvent(QCloseEvent* Event) {
  FForm->FormClose();
  Event->accept();
}

} // namespace quorvel
