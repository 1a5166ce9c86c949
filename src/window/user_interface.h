#pragma once

#include "preview/atari_preview.h"

#include <functional>
#include <string>

namespace quorvel {

// How the form reaches its user. The window shows real dialogs; tests script them.
class TUserInterface {
public:
  virtual ~TUserInterface() = default;
  // A modal message box with the error icon and an OK button; returns once it is closed.
  virtual void MessageBox(const std::string& Text, const std::string& Caption) = 0;
  // The box that shows an error which ended a handler.
  virtual void ShowError(const std::string& Text) = 0;
  // A modal question with the buttons Yes and No, No being the default: true for Yes.
  virtual bool Ask(const std::string& Question, const std::string& Caption) = 0;
  // The file-open dialog: true with the chosen file's name, false when cancelled.
  virtual bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                          std::string& FileName) = 0;
  // Brings the window's pictures up to date at once, during a long command.
  virtual void Repaint() {}
  // Shows the Atari preview with its figure; SaveName is where saving it writes the PNG file.
  virtual void ShowPreview(const TBitmap& /*Preview*/, const std::string& /*Figure*/,
                           const std::string& /*SaveName*/) {}
  // The preview with its choices. A user interface that offers none shows the default one.
  virtual void ShowAtariPreview(const TPreviewViews& Views);
  // Whether the preview shown last is still open, so that a new conversion may update it.
  virtual bool PreviewOpen() const { return false; }
  // Empties an open preview: the views were emptied and hold no conversion to show.
  virtual void ClearPreview() {}
};

class TWrittenFiles;

// Whether a save may write FileName: at once where nothing is there or the file is the one
// Written says this session wrote there last; otherwise only when the user answers Yes to
// "NAME exists: replace it?", asked with Caption, the command's name.
bool MayReplace(TUserInterface& Ui, const TWrittenFiles& Written, const std::string& FileName,
                const std::string& Caption);

// What a save answered No to says: "Kept test.bmp: nothing was written."
std::string KeptText(const std::string& FileName);

// Runs one event handler. An error that escapes it ends it at once and goes to the error box;
// nothing is rolled back. Answers whether the handler ran to its end.
bool Dispatch(TUserInterface& Ui, const std::function<void()>& Handler);

} // namespace quorvel
