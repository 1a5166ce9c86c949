#pragma once

#include "image/bitmap.h"
#include "window/user_interface.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A user interface for tests: the file dialog gives the queued answers in turn (an empty
// answer cancels), and every box shown is recorded.
class TScriptedUi : public TUserInterface {
public:
  struct TMessage {
    std::string Text;
    std::string Caption;
  };
  struct TPreview {
    TBitmap Picture;
    std::string Figure;
    std::string SaveName;
    // Where the preview came with its choices: the figure as the Atari shows the picture, and
    // the drawing of every choice.
    std::string AtariFigure;
    std::function<TBitmap(TPreviewChoice)> Draw;
    // The picture file the preview names, and where its lost pixels are.
    std::string Source;
    std::vector<std::string> Lost;
    // The palette it opens in.
    TPaletteChoice Palette = TPaletteChoice::Program;
  };

  std::deque<std::optional<std::string>> Answers;
  // The answers to the questions, in turn; a question left without one is answered No.
  std::deque<bool> Replies;
  std::vector<TMessage> Questions;
  std::vector<TMessage> Messages;
  std::vector<std::string> Errors;
  int Repaints = 0;
  std::vector<TPreview> Previews;
  // Set by showing a preview; a test clears it to close the preview.
  bool PreviewShown = false;
  // How often the open preview was emptied.
  int PreviewsCleared = 0;
  std::string LastFilter;
  std::string LastInitialDir;

  void MessageBox(const std::string& Text, const std::string& Caption) override {
    Messages.push_back({Text, Caption});
  }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  bool Ask(const std::string& Question, const std::string& Caption) override {
    Questions.push_back({Question, Caption});
    if (Replies.empty())
      return false;
    const bool Yes = Replies.front();
    Replies.pop_front();
    return Yes;
  }
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override {
    LastFilter = Filter;
    LastInitialDir = InitialDir;
    if (Answers.empty() || !Answers.front()) {
      if (!Answers.empty())
        Answers.pop_front();
      return false;
    }
    FileName = *Answers.front();
    Answers.pop_front();
    return true;
  }
  void Repaint() override { ++Repaints; }
  void ShowPreview(const TBitmap& Preview, const std::string& Figure,
                   const std::string& SaveName) override {
    Previews.push_back({Preview, Figure, SaveName, "", nullptr, "", {}, TPaletteChoice::Program});
    PreviewShown = true;
  }
  void ShowAtariPreview(const TPreviewViews& Views) override {
    Previews.push_back({Views.Draw(TPreviewChoice{}), Views.Figure, Views.SaveName,
                        Views.AtariFigure, Views.Draw, Views.Source, Views.Lost, Views.Palette});
    PreviewShown = true;
  }
  bool PreviewOpen() const override { return PreviewShown; }
  void ClearPreview() override { ++PreviewsCleared; }
};

} // namespace quorvel
