#pragma once

#include "state/working_state.h"

#include <functional>
#include <string>

namespace quorvel {

class TUserInterface;

// The main window's behaviour, without the window: its controls are the models in State, and
// its handlers are what the window's controls and the command line call. Every handler runs
// through Dispatch, so an error ends it at once and reaches the user as an error box.
class TForm1 {
public:
  TForm1(TUserInterface& Ui, std::string ProgramFolder);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  TState State;

  void FormCreate();
  void FormClose() {}
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void Image2Click();
  void Image2MouseMove(int X, int Y);
  void Image4Click();
  void Image4MouseDown(TMouseButton Button);
  void Image4MouseMove(int X, int Y);

  // Runs Handler as an event handler; answers whether it ran to its end.
  bool Run(const std::function<void()>& Handler);

private:
  TUserInterface& FUi;
  std::string FProgramFolder;
};

} // namespace quorvel
