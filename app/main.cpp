#include "main_window.h"
#include "files/file_writer.h"
#include "qt_ui.h"
#include "window/scripted_ui.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

namespace {

// For pictures of the window, and left out of any help: "--screenshot FILE" saves the window
// as it first shows and ends the program, after "Analyze BMP" with PICTURE chosen where
// "--open PICTURE" is given, with "Watch" on where "--watch" is given. Nobody is there to
// answer a box, so boxes go to stderr.
int SaveScreenshot(const QString& FileName, const QString& Picture, bool Watch) {
  quorvel::TScriptedUi Ui;
  quorvel::TMainWindow Window(Ui, quorvel::FromQtPath(QCoreApplication::applicationDirPath()));
  Window.show();
  if (!Picture.isEmpty()) {
    Ui.Answers.push_back(Picture.toStdString());
    Window.ButtonPeer(1)->click();
  }
  if (Watch)
    Window.WatchButton()->click();
  QApplication::processEvents();
  for (const auto& Message : Ui.Messages)
    std::fprintf(stderr, "%s: %s\n", Message.Caption.c_str(), Message.Text.c_str());
  for (const std::string& Error : Ui.Errors)
    std::fprintf(stderr, "%s\n", Error.c_str());
  if (!Window.grab().save(FileName)) {
    std::fprintf(stderr, "Cannot write \"%s\"\n", qPrintable(FileName));
    return 1;
  }
  return Ui.Errors.empty() ? 0 : 1;
}

QString OptionValue(const QStringList& Arguments, const QString& Name) {
  const qsizetype At = Arguments.indexOf(Name);
  return At >= 0 && At + 1 < Arguments.size() ? Arguments[At + 1] : QString();
}

} // namespace

int main(int argc, char* argv[]) {
  // A file-size limit then fails a write with the error box instead of ending the program.
  quorvel::IgnoreFileSizeSignal();
  QApplication App(argc, argv);
  quorvel::ConfigureApplication();
  const QStringList Arguments = QCoreApplication::arguments();
  if (Arguments.contains("--screenshot"))
    return SaveScreenshot(OptionValue(Arguments, "--screenshot"), OptionValue(Arguments, "--open"),
                          Arguments.contains("--watch"));

  quorvel::TQtUi Ui;
  quorvel::TMainWindow Window(Ui, quorvel::FromQtPath(QCoreApplication::applicationDirPath()));
  Ui.SetParent(&Window);
  Window.show();
  return App.exec();
}
