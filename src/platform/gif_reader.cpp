#include "platform/errors.h"
#include "platform/file_services.h"
#include "platform/picture_file.h"
#include "platform/picture_limits.h"
#include "platform/read_handle.h"

#include <gif_lib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

struct TGifInput {
  std::FILE* File = nullptr;
  int ReadError = 0;  // the system's error when reading failed, 0 otherwise
  bool Short = false; // the file ended before a read was satisfied
};

int GifRead(GifFileType* Gif, GifByteType* Data, int Size) {
  auto* Input = static_cast<TGifInput*>(Gif->UserData);
  if (Size <= 0)
    return 0;
  errno = 0;
  const std::size_t Got = std::fread(Data, 1, std::size_t(Size), Input->File);
  if (Got < std::size_t(Size)) {
    if (std::ferror(Input->File))
      Input->ReadError = errno == 0 ? EIO : errno;
    else
      Input->Short = true;
  }
  return int(Got);
}

class TGifReader {
public:
  TGifReader(const std::string& FileName, TGifInput& Input) : FFileName(FileName), FInput(Input) {
    int Error = 0;
    FGif = DGifOpen(&FInput, GifRead, &Error);
    if (FGif == nullptr)
      Fail(Error);
  }
  ~TGifReader() {
    if (FGif != nullptr)
      DGifCloseFile(FGif, nullptr);
  }
  TGifReader(const TGifReader&) = delete;
  TGifReader& operator=(const TGifReader&) = delete;

  // The first picture of the file, on its logical screen. Later pictures of an animation are
  // not read at all.
  TBitmap Read() {
    const std::int64_t ScreenWidth = FGif->SWidth, ScreenHeight = FGif->SHeight;
    if (ScreenWidth <= 0 || ScreenHeight <= 0)
      Refuse("GIF screen of " + Size(ScreenWidth, ScreenHeight) + " holds no pixels");
    CheckPictureSize(FFileName, ScreenWidth, ScreenHeight);
    SkipToFirstImage();

    const GifImageDesc& Frame = FGif->Image;
    const std::int64_t Left = Frame.Left, Top = Frame.Top;
    const std::int64_t Width = Frame.Width, Height = Frame.Height;
    if (Width <= 0 || Height <= 0)
      Refuse("GIF picture of " + Size(Width, Height) + " holds no pixels");
    if (Left + Width > ScreenWidth || Top + Height > ScreenHeight)
      Refuse("GIF picture of " + Size(Width, Height) + " at (" + std::to_string(Left) + ", " +
             std::to_string(Top) + ") passes the edge of its screen of " +
             Size(ScreenWidth, ScreenHeight));
    CheckDataCanHold(Width, Height);
    const ColorMapObject* Colors = Frame.ColorMap != nullptr ? Frame.ColorMap : FGif->SColorMap;
    if (Colors == nullptr || Colors->ColorCount <= 0)
      Refuse("GIF picture has no colour table");

    TBitmap Bitmap{int(ScreenWidth), int(ScreenHeight)};
    if (Width < ScreenWidth || Height < ScreenHeight) {
      // Around a smaller first picture the screen shows its background colour; without one
      // the colour there is unknown.
      const ColorMapObject* Screen = FGif->SColorMap;
      if (Screen == nullptr || FGif->SBackGroundColor >= Screen->ColorCount)
        Refuse("GIF picture of " + Size(Width, Height) + " leaves part of its screen of " +
               Size(ScreenWidth, ScreenHeight) + " without a colour");
      const TColor Background = ToColor(Screen->Colors[FGif->SBackGroundColor]);
      for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
          Bitmap.SetPixel(X, Y, Background);
    }

    // An interlaced picture sends every 8th line from 0, every 8th from 4, every 4th from 2,
    // then every 2nd from 1.
    static const int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    const int Passes = Frame.Interlace ? 4 : 1;
    std::vector<GifPixelType> Line(std::size_t(Width), 0);
    for (int Pass = 0; Pass < Passes; ++Pass) {
      const int Start = Frame.Interlace ? Starts[Pass] : 0,
                Step = Frame.Interlace ? Steps[Pass] : 1;
      for (std::int64_t Y = Start; Y < Height; Y += Step) {
        if (DGifGetLine(FGif, Line.data(), int(Width)) != GIF_OK)
          Fail(FGif->Error);
        for (std::int64_t X = 0; X < Width; ++X) {
          const int Index = Line[std::size_t(X)];
          if (Index >= Colors->ColorCount)
            Refuse("GIF colour index " + std::to_string(Index) + " at (" + std::to_string(X) +
                   ", " + std::to_string(Y) + ") is beyond its colour table of " +
                   std::to_string(Colors->ColorCount) + " colours");
          Bitmap.SetPixel(int(Left + X), int(Top + Y), ToColor(Colors->Colors[Index]));
        }
      }
    }
    return Bitmap;
  }

private:
  static TColor ToColor(const GifColorType& C) {
    return TColor(C.Red) | TColor(C.Green) << 8 | TColor(C.Blue) << 16;
  }

  static std::string Size(std::int64_t Width, std::int64_t Height) {
    return std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
  }

  // Extensions before the first picture (comments, animation and transparency settings) are
  // read past: transparency is ignored as alpha is everywhere.
  void SkipToFirstImage() {
    for (;;) {
      GifRecordType Record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(FGif, &Record) != GIF_OK)
        Fail(FGif->Error);
      if (Record == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(FGif) != GIF_OK)
          Fail(FGif->Error);
        return;
      }
      if (Record == TERMINATE_RECORD_TYPE)
        Refuse("GIF file holds no picture");
      if (Record != EXTENSION_RECORD_TYPE)
        Refuse("GIF file holds a record of unknown kind");
      int Code = 0;
      GifByteType* Block = nullptr;
      if (DGifGetExtension(FGif, &Code, &Block) != GIF_OK)
        Fail(FGif->Error);
      while (Block != nullptr)
        if (DGifGetExtensionNext(FGif, &Block) != GIF_OK)
          Fail(FGif->Error);
    }
  }

  // A code of the compressed data takes at least 2 bits and stands for at most 4096 pixels, so
  // a short file cannot hold the picture its descriptor claims: it is refused before the
  // pixels are read.
  void CheckDataCanHold(std::int64_t Width, std::int64_t Height) const {
    struct stat Status;
    if (fstat(fileno(FInput.File), &Status) != 0 || !S_ISREG(Status.st_mode))
      return;
    const std::int64_t Bytes = std::int64_t(Status.st_size);
    if (Bytes * 4 * 4096 < Width * Height)
      Refuse("GIF file of " + std::to_string(Bytes) + " bytes is too small for the " +
             Size(Width, Height) + " it claims");
  }

  [[noreturn]] void Refuse(const std::string& Reason) const {
    throw EInvalidGraphic(FFileName, Reason);
  }

  [[noreturn]] void Fail(int Error) const {
    if (FInput.ReadError != 0)
      throw EInOutError(FFileName, SystemErrorText(FInput.ReadError, false));
    if (Error == D_GIF_ERR_NOT_ENOUGH_MEM)
      throw std::bad_alloc();
    // giflib names a file that ran out in several ways, or not at all.
    if (FInput.Short || Error == D_GIF_ERR_READ_FAILED || Error == D_GIF_ERR_EOF_TOO_SOON)
      Refuse("the GIF file ends before its first picture does");
    const char* Text = GifErrorString(Error);
    Refuse(std::string("damaged GIF file: ") + (Text != nullptr ? Text : "unknown error"));
  }

  std::string FFileName;
  TGifInput& FInput;
  GifFileType* FGif = nullptr;
};

} // namespace

TBitmap LoadGifFile(const std::string& FileName) {
  const TReadHandle File = OpenForReading(FileName);
  TGifInput Input;
  Input.File = File.get();
  return TGifReader(FileName, Input).Read();
}

} // namespace quorvel
