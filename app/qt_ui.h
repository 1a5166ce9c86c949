#pragma once

#include "window/user_interface.h"

#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>

class QWidget;

namespace quorvel {

class TPreviewWindow;

// Message boxes, the error box and the file dialog as Qt's modal dialogs over the window.
class TQtUi : public TUserInterface {
public:
  explicit TQtUi(QWidget* Parent = nullptr) : FParent(Parent) {}
  ~TQtUi() override;
  void SetParent(QWidget* Parent) { FParent = Parent; }

  void MessageBox(const std::string& Text, const std::string& Caption) override;
  void ShowError(const std::string& Text) override;
  bool Ask(const std::string& Question, const std::string& Caption) override;
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override;
  // One preview window, brought up again with the new preview each time. It first opens
  // beside the main window, or centred on it where the screen has no room beside it; after
  // that it stays where the user puts it.
  void ShowPreview(const TBitmap& Preview, const std::string& Figure,
                   const std::string& SaveName) override;
  void ShowAtariPreview(const TPreviewViews& Views) override;
  bool PreviewOpen() const override;
  void ClearPreview() override;
  TPreviewWindow* PreviewWindow() const;

private:
  void ShowPreviewWindow(const std::function<void(TPreviewWindow&)>& Fill);

  QWidget* FParent;
  // Owned by FParent when there is one, so it closes with the main window.
  QPointer<TPreviewWindow> FPreview;
};

// "Windows Bitmap (*.bmp)|*.bmp" as Qt writes a name filter: "Windows Bitmap (*.bmp)".
QStringList ToQtFilters(const std::string& Filter);

// A file name Qt gives (dialogs, drops) as the program's files take it: UTF-8, and with the
// system's own separators, so that on Windows a path shown or written reads C:\folder\name as
// the command line's do, not C:/folder/name.
std::string FromQtPath(const QString& Path);

// The name the application goes by, also the title of the error box.
inline constexpr const char* ApplicationName = "Quorvel Creator";

// Sets the application up for the window. It gives no display name on purpose: the toolkit
// would append one to every window's and box's title, which must be exactly its caption.
void ConfigureApplication();

// Where a window of Size opens next to a main window whose frame is Main: to its right, or
// else to its left, where the screen's Room holds it; centred on the main window otherwise.
QPoint PlaceBeside(QRect Main, QSize Size, QRect Room);

} // namespace quorvel
