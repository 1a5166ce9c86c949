#pragma once

#include "image/bitmap.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

class TUserInterface;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TCursor { crDefault, crHandPoint, crCross };

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// The model of a picture control. It keeps its own copy of the picture it is given, so painting
// on either afterwards leaves the other alone; the window only draws it and forwards the mouse.
class TImage {
public:
  TImage(std::string Name, TBounds Bounds) : Name(std::move(Name)), Bounds(Bounds) {}

  const std::string Name;
  const TBounds Bounds;
  bool Enabled = true;
  std::string Hint;
  TCursor Cursor = TCursor::crDefault;

  const TBitmap& Picture() const { return FPicture; }
  void SetPicture(const TBitmap& Bitmap) {
    FPicture = Bitmap;
    ++FRevision;
  }
  // Painting on an image that holds no picture first gives it one of the control's size.
  TCanvas& Canvas();
  // Changes whenever the picture may have changed, so a window redraws only what did.
  unsigned Revision() const { return FRevision; }

  std::function<void(int X, int Y)> OnMouseMove;
  std::function<void(TMouseButton Button)> OnMouseDown;
  std::function<void()> OnClick;

  // Mouse input from the window or a test. A disabled image ignores all of it; a click is a
  // left button pressed and released over the image, so a right button never clicks.
  void MouseMove(int X, int Y);
  // The second press of a double click reaches OnMouseDown but clicks nothing.
  void MouseDown(TMouseButton Button, bool DoubleClick = false);
  void MouseUp(TMouseButton Button, bool Inside);

private:
  TBitmap FPicture;
  bool FLeftDown = false;
  unsigned FRevision = 0;
};

class TButton {
public:
  TButton(std::string Name, TBounds Bounds, std::string Caption)
      : Name(std::move(Name)), Bounds(Bounds), Caption(std::move(Caption)) {}

  const std::string Name;
  const TBounds Bounds;
  const std::string Caption;
  bool Enabled = true;
  std::function<void()> OnClick;

  void Click() {
    if (Enabled && OnClick)
      OnClick();
  }
};

// The labels of a choice's table (entries of a Choice and its Label), in the table's order: a
// radio group's items.
template <class TTable> std::vector<std::string> Labels(const TTable& Table) {
  std::vector<std::string> Items;
  for (const auto& Entry : Table)
    Items.push_back(Entry.Label);
  return Items;
}

class TRadioGroup {
public:
  TRadioGroup(std::string Name, TBounds Bounds, std::string Caption, std::vector<std::string> Items)
      : Name(std::move(Name)), Bounds(Bounds), Caption(std::move(Caption)),
        Items(std::move(Items)) {}

  const std::string Name;
  const TBounds Bounds;
  const std::string Caption;
  const std::vector<std::string> Items;
  int ItemIndex = 0;
  // Shown when the mouse rests on the group.
  std::string Hint;
};

struct TBevel {
  std::string Name;
  TBounds Bounds;
};

// The file-open dialog. It keeps the last confirmed name when a later use is cancelled, and a
// confirmed name makes that file's folder the current folder, where bare file names then land.
class TOpenDialog {
public:
  std::string Filter;
  std::string InitialDir;
  std::string FileName;

  bool Execute(TUserInterface& Ui);
  // What confirming Chosen in the dialog does, for a file chosen another way (dropped on the
  // window, analysed again).
  void Accept(const std::string& Chosen);
};

} // namespace quorvel
