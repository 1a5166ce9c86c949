// Holds a picture of the window on Windows against one of the Linux window after the same
// analysis: the six views show the program's own bitmaps, so they must be alike pixel for pixel
// whatever system draws the controls around them. The controls' text is drawn with each
// system's fonts: how much of the rest differs is only reported.
// Usage: quorvel_compare_window LINUX.png WINDOWS.png

#include "window/working_state.h"

#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LINUX.png WINDOWS.png\n", argv[0]);
    return 2;
  }
  const QImage Linux =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const QImage Windows =
      QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
  if (Linux.isNull() || Windows.isNull()) {
    std::fprintf(stderr, "Cannot read \"%s\"\n", Linux.isNull() ? argv[1] : argv[2]);
    return 2;
  }
  if (Linux.size() != Windows.size()) {
    std::printf("The window is %dx%d on Linux, %dx%d on Windows\n", Linux.width(), Linux.height(),
                Windows.width(), Windows.height());
    return 1;
  }

  const quorvel::TState S;
  QImage InViews(Linux.size(), QImage::Format_Mono);
  InViews.fill(0);
  int Failed = 0;
  for (const quorvel::TImage* View :
       {&S.Image1, &S.Image2, &S.Image3, &S.Image4, &S.Image5, &S.Image6}) {
    const quorvel::TBounds& B = View->Bounds;
    long Differ = 0;
    for (int Y = B.Top; Y < B.Top + B.Height; ++Y)
      for (int X = B.Left; X < B.Left + B.Width; ++X) {
        InViews.setPixel(X, Y, 1);
        Differ += Linux.pixel(X, Y) != Windows.pixel(X, Y);
      }
    if (Differ == 0) {
      std::printf("%s alike\n", View->Name.c_str());
    } else {
      std::printf("%s: %ld of its %d pixels differ\n", View->Name.c_str(), Differ,
                  B.Width * B.Height);
      ++Failed;
    }
  }
  long Rest = 0, RestDiffer = 0;
  for (int Y = 0; Y < Linux.height(); ++Y)
    for (int X = 0; X < Linux.width(); ++X)
      if (InViews.pixelIndex(X, Y) == 0) {
        ++Rest;
        RestDiffer += Linux.pixel(X, Y) != Windows.pixel(X, Y);
      }
  std::printf("Around the views %ld of %ld pixels differ (the controls' fonts and frames)\n",
              RestDiffer, Rest);
  return Failed == 0 ? 0 : 1;
}
