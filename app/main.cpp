#include "files/file_writer.h"
#include "main_window.h"
#include "qt_ui.h"
#include "window/scripted_ui.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cstdio>

namespace {

// Where every named control of the window is, one "Name Left Top Width Height" line each, sorted:
// two systems' windows hold their controls in the same places when these lines are alike.
bool SaveLayout(const QWidget& Window, const QString& FileName) {
  QStringList Lines;
  for (const QWidget* Widget : Window.findChildren<QWidget*>()) {
    // Names beginning "qt_" are Qt's own parts of a control.
    if (Widget->objectName().isEmpty() || Widget->objectName().startsWith("qt_") ||
        !Widget->isVisibleTo(&Window))
      continue;
    const QPoint At = Widget->mapTo(&Window, QPoint(0, 0));
    Lines << QString("%1 %2 %3 %4 %5")
                 .arg(Widget->objectName())
                 .arg(At.x())
                 .arg(At.y())
                 .arg(Widget->width())
                 .arg(Widget->height());
  }
  Lines.sort();
  QFile File(FileName);
  return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         File.write((Lines.join('\n') + '\n').toUtf8()) >= 0 && File.flush();
}

// For pictures of the window, and left out of any help: "--screenshot FILE" saves the window
// as it first shows and ends the program, after "Analyze BMP" with PICTURE chosen where
// "--open PICTURE" is given, with "Watch" on where "--watch" is given, and the places of its
// controls where "--layout FILE" is given. Nobody is there to answer a box, so boxes go to
// stderr.
int SaveScreenshot(const QString& FileName, const QString& Picture, bool Watch,
                   const QString& LayoutFile) {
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
  if (!LayoutFile.isEmpty() && !SaveLayout(Window, LayoutFile)) {
    std::fprintf(stderr, "Cannot write \"%s\"\n", qPrintable(LayoutFile));
    return 1;
  }
  return Ui.Errors.empty() ? 0 : 1;
}

QString OptionValue(const QStringList& Arguments, const QString& Name) {
  const qsizetype At = Arguments.indexOf(Name);
  return At >= 0 && At + 1 < Arguments.size() ? Arguments[At + 1] : QString();
}

// Analysing a picture makes its folder the current one: the files asked for are named from
// where the program started.
QString OutputPath(const QString& FileName) {
  return FileName.isEmpty() ? FileName : QFileInfo(FileName).absoluteFilePath();
}

} // namespace

int main(int argc, char* argv[]) {
  // A file-size limit then fails a write with the error box instead of ending the program.
  quorvel::IgnoreFileSizeSignal();
  QApplication App(argc, argv);
  quorvel::ConfigureApplication();
  const QStringList Arguments = QCoreApplication::arguments();
  if (Arguments.contains("--screenshot"))
    return SaveScreenshot(OutputPath(OptionValue(Arguments, "--screenshot")),
                          OptionValue(Arguments, "--open"), Arguments.contains("--watch"),
                          OutputPath(OptionValue(Arguments, "--layout")));

  quorvel::TQtUi Ui;
  quorvel::TMainWindow Window(Ui, quorvel::FromQtPath(QCoreApplication::applicationDirPath()));
  Ui.SetParent(&Window);
  Window.show();
  return App.exec();
}
