// preview-screenshot PICTURE SHOT.png: converts PICTURE as "Analyze BMP" does, opens the Atari
// preview of its data files and saves a picture of that window, drawn off screen. It makes the
// README's screenshot; it writes the picture's data files beside it as the window would.

#include "files/file_services.h"
#include "preview_window.h"
#include "window/form1.h"
#include "window/scripted_ui.h"

#include <QApplication>
#include <QPixmap>
#include <QString>

#include <iostream>

using namespace quorvel;

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "Usage: preview-screenshot PICTURE SHOT.png\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QApplication::setApplicationDisplayName("Quorvel Creator");
  // The file dialog moves the current folder to the picture's.
  const std::string Picture = ExpandFileName(argv[1]);
  const std::string Shot = ExpandFileName(argv[2]);

  TScriptedUi Ui;
  Ui.Answers.push_back(Picture);
  TForm1 Form(Ui, GetCurrentDir());
  TCommandResult Result = Form.AnalyzeBmp();
  if (Result.Completed())
    Result = Form.ShowAtariPreview();
  for (const auto& Message : Ui.Messages)
    std::cerr << Picture << ": " << Message.Text << "\n";
  if (!Result.Completed()) {
    if (Result.Stop == TStopReason::Failed)
      std::cerr << Picture << ": " << Result.Message << "\n";
    std::cerr << Picture << ": no preview\n";
    return 1;
  }

  TPreviewWindow Window(Ui);
  const TScriptedUi::TPreview& Preview = Ui.Previews.back();
  if (Preview.Draw)
    Window.SetViews({Preview.Draw,
                     Preview.Figure,
                     Preview.AtariFigure,
                     Preview.SaveName,
                     Preview.Lost,
                     {},
                     {},
                     Preview.Source,
                     {},
                     {}});
  else
    Window.SetPreview(Preview.Picture, Preview.Figure, Preview.SaveName);
  Window.show();
  if (!Window.grab().save(QString::fromStdString(Shot), "PNG")) {
    std::cerr << Shot << ": cannot be written\n";
    return 1;
  }
  std::cout << Shot << "\n";
  return 0;
}
