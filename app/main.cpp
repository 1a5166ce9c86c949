#include "main_window.h"
#include "qt_ui.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setApplicationDisplayName("Quorvel Creator");
  quorvel::TQtUi Ui;
  quorvel::TMainWindow Window(Ui, QCoreApplication::applicationDirPath().toStdString());
  Ui.SetParent(&Window);
  Ui.SetRepaint([&Window] { Window.RepaintNow(); });
  Window.show();
  return App.exec();
}
