#include "files/errors.h"
#include "files/file_services.h"
#include "image/picture_file.h"
#include "image/picture_format.h"
#include "image/picture_limits.h"
#include "image/picture_lines.h"
#include "image/read_handle.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

struct TGifInput {
  std::FILE* File = nullptr;
  int ReadError = 0;  // the system's error when reading failed, 0 otherwise
  bool Short = false; // the file ended before a read was satisfied
  int LastByte = -1;  // the last byte read
};

int GifRead(GifFileType* Gif, GifByteType* Data, int Size) {
  auto* Input = static_cast<TGifInput*>(Gif->UserData);
  if (Size <= 0)
    return 0;
  errno = 0;
  const std::size_t Got = std::fread(Data, 1, std::size_t(Size), Input->File);
  if (Got > 0)
    Input->LastByte = Data[Got - 1];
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
  TBitmap Read(const TWantedSize* Wanted) {
    const std::int64_t ScreenWidth = FGif->SWidth, ScreenHeight = FGif->SHeight;
    if (ScreenWidth <= 0 || ScreenHeight <= 0)
      Refuse("its screen of " + Size(ScreenWidth, ScreenHeight) + " holds no pixels");
    CheckPictureSize(TPictureFormat::Gif, FFileName, ScreenWidth, ScreenHeight);
    SkipToFirstImage();

    const GifImageDesc& Frame = FGif->Image;
    const std::int64_t Left = Frame.Left, Top = Frame.Top;
    const std::int64_t Width = Frame.Width, Height = Frame.Height;
    if (Width <= 0 || Height <= 0)
      Refuse("its picture of " + Size(Width, Height) + " holds no pixels");
    if (Left + Width > ScreenWidth || Top + Height > ScreenHeight)
      Refuse("its picture of " + Size(Width, Height) + " at (" + std::to_string(Left) + ", " +
             std::to_string(Top) + ") passes the edge of its screen of " +
             Size(ScreenWidth, ScreenHeight));
    CheckDataCanHold(Width, Height);
    const ColorMapObject* Colors = Frame.ColorMap != nullptr ? Frame.ColorMap : FGif->SColorMap;
    if (Colors == nullptr || Colors->ColorCount <= 0)
      Refuse("its picture has no colour table");

    // Around a smaller first picture the screen shows its background colour; without one the
    // colour there is unknown.
    const bool Border = Width < ScreenWidth || Height < ScreenHeight;
    const ColorMapObject* Screen = FGif->SColorMap;
    if (Border && (Screen == nullptr || FGif->SBackGroundColor >= Screen->ColorCount))
      Refuse("its picture of " + Size(Width, Height) + " leaves part of its screen of " +
                 Size(ScreenWidth, ScreenHeight) + " without a colour",
             TRefusal::NotRead);

    // Every field is checked: only now are the screen's lines allocated, the only copy of its
    // pixels (or, reduced, only one of them).
    TPictureLines Lines({int(ScreenWidth), int(ScreenHeight)}, Wanted, !Frame.Interlace);
    const TColor Background = Border ? ToColor(Screen->Colors[FGif->SBackGroundColor]) : clBlack;
    std::vector<GifPixelType> Line(std::size_t(Width), 0);
    auto ReadLine = [&](std::int64_t Y) {
      if (DGifGetLine(FGif, Line.data(), int(Width)) != GIF_OK)
        Fail(FGif->Error, Width * Height);
      TColor* Pixels = Lines.Line(int(Top + Y)) + Left;
      for (std::int64_t X = 0; X < Width; ++X) {
        const int Index = Line[std::size_t(X)];
        if (Index >= Colors->ColorCount)
          Refuse("colour index " + std::to_string(Index) + " at (" + std::to_string(X) + ", " +
                 std::to_string(Y) + ") is beyond its colour table of " +
                 std::to_string(Colors->ColorCount) + " colours");
        Pixels[X] = ToColor(Colors->Colors[Index]);
      }
    };
    auto FillBorder = [&](int Y) {
      if (Border) {
        TColor* Pixels = Lines.Line(Y);
        std::fill(Pixels, Pixels + ScreenWidth, Background);
      }
    };

    if (!Frame.Interlace) {
      // Line by line from the top, the screen's lines around the picture too.
      for (std::int64_t Y = 0; Y < ScreenHeight; ++Y) {
        FillBorder(int(Y));
        if (Y >= Top && Y < Top + Height)
          ReadLine(Y - Top);
        Lines.Done(int(Y));
      }
      return Lines.Take();
    }
    // An interlaced picture sends every 8th line from 0, every 8th from 4, every 4th from 2,
    // then every 2nd from 1: the screen is held whole.
    for (std::int64_t Y = 0; Y < ScreenHeight; ++Y)
      FillBorder(int(Y));
    static const int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    for (int Pass = 0; Pass < 4; ++Pass)
      for (std::int64_t Y = Starts[Pass]; Y < Height; Y += Steps[Pass])
        ReadLine(Y);
    return Lines.Take();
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
        if (DGifGetImageDesc(FGif) != GIF_OK) {
          // giflib refuses a code size beyond 8 as if the file had ended; it is the last byte
          // it read.
          if (!FInput.Short && FInput.ReadError == 0 && FInput.LastByte > 8)
            Refuse(CodeSizeFault(FInput.LastByte));
          Fail(FGif->Error);
        }
        // giflib has read the descriptor, its colour table and the code size: the compressed
        // data starts one byte back.
        FDataStart = std::ftell(FInput.File) - 1;
        return;
      }
      if (Record == TERMINATE_RECORD_TYPE)
        Refuse("it holds no picture", TRefusal::NotRead);
      if (Record != EXTENSION_RECORD_TYPE)
        Refuse("it holds a record of unknown kind");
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
    std::uint64_t FileSize = 0;
    if (!RegularFileSize(FInput.File, &FileSize))
      return;
    const std::int64_t Bytes = std::int64_t(FileSize);
    if (Bytes * 4 * 4096 < Width * Height)
      Refuse("a file of " + std::to_string(Bytes) + " bytes is too small for the " +
             Size(Width, Height) + " it claims");
  }

  [[noreturn]] void Refuse(const std::string& Reason, TRefusal Refusal = TRefusal::Damaged) const {
    throw PictureRefusal(TPictureFormat::Gif, Refusal, FFileName, Reason);
  }

  [[noreturn]] void Fail(int Error, std::int64_t Pixels = 0) const {
    if (FInput.ReadError != 0)
      throw EInOutError(FFileName, SystemErrorText(FInput.ReadError, false));
    if (Error == D_GIF_ERR_NOT_ENOUGH_MEM)
      throw std::bad_alloc();
    // giflib names a file that ran out in several ways, or not at all; and it gives the same
    // names to compressed data it cannot decode. Only a read that came up short is a cut file:
    // any other fault of the compressed data is looked for and named.
    if (FInput.Short)
      Refuse("the file ends before its first picture does");
    if (Error == D_GIF_ERR_READ_FAILED || Error == D_GIF_ERR_EOF_TOO_SOON ||
        Error == D_GIF_ERR_IMAGE_DEFECT) {
      const std::string Fault = CompressedDataFault(Pixels);
      if (!Fault.empty())
        Refuse(Fault);
    }
    const char* Text = GifErrorString(Error);
    Refuse(Text != nullptr ? Text : "unknown error");
  }

  static std::string CodeSizeFault(int Bits) {
    return "its picture has an LZW code size of " + std::to_string(Bits) +
           " bits; a GIF picture has at most 8";
  }

  // Reads the first picture's compressed data again, as GIF's LZW codes, and says what is
  // wrong with it: a code size no GIF picture has, a code not yet defined, an end before the
  // picture's Pixels. Empty when it finds nothing wrong.
  std::string CompressedDataFault(std::int64_t Pixels) const {
    std::FILE* File = FInput.File;
    if (FDataStart < 0 || Pixels <= 0 || std::fseek(File, FDataStart, SEEK_SET) != 0)
      return {};
    const int MinSize = std::fgetc(File);
    if (MinSize < 0)
      return {};
    if (MinSize > 8)
      return CodeSizeFault(MinSize);
    // The data's bytes, sub-block by sub-block.
    int BlockLeft = 0;
    bool DataEnded = false;
    auto NextByte = [&]() -> int {
      while (BlockLeft == 0 && !DataEnded) {
        const int Length = std::fgetc(File);
        if (Length <= 0)
          DataEnded = true;
        else
          BlockLeft = Length;
      }
      if (DataEnded)
        return -1;
      --BlockLeft;
      const int Byte = std::fgetc(File);
      if (Byte < 0)
        DataEnded = true;
      return Byte;
    };
    const int Clear = 1 << MinSize, End = Clear + 1;
    std::vector<std::int32_t> Length(4096, 0);
    for (int Code = 0; Code < Clear; ++Code)
      Length[std::size_t(Code)] = 1;
    int Width = MinSize + 1, Next = Clear + 2, Previous = -1;
    std::uint32_t Bits = 0;
    int BitCount = 0;
    std::int64_t Done = 0;
    auto At = [&] {
      return " after " + std::to_string(Done) + " of its " + std::to_string(Pixels) + " pixels";
    };
    while (Done < Pixels) {
      while (BitCount < Width) {
        const int Byte = NextByte();
        if (Byte < 0)
          return "its picture's compressed data ends" + At();
        Bits |= std::uint32_t(Byte) << BitCount;
        BitCount += 8;
      }
      const int Code = int(Bits & ((1u << Width) - 1));
      Bits >>= Width;
      BitCount -= Width;
      if (Code == Clear) {
        Width = MinSize + 1;
        Next = Clear + 2;
        Previous = -1;
        continue;
      }
      if (Code == End)
        return "its picture's compressed data has its end code" + At();
      // A code is defined once the table holds it; the one being defined is the only code
      // beyond, and only when there is a code before it.
      if (Code > Next || (Code == Next && Previous < 0))
        return "its picture's compressed data holds the undefined LZW code " +
               std::to_string(Code) + At();
      const std::int32_t Count =
          Code == Next ? Length[std::size_t(Previous)] + 1 : Length[std::size_t(Code)];
      if (Previous >= 0 && Next < 4096) {
        Length[std::size_t(Next)] = Length[std::size_t(Previous)] + 1;
        ++Next;
        if (Next == 1 << Width && Width < 12)
          ++Width;
      }
      Done += Count;
      Previous = Code;
    }
    return {};
  }

  std::string FFileName;
  TGifInput& FInput;
  GifFileType* FGif = nullptr;
  long FDataStart = -1; // where the first picture's code size is, once giflib has read it
};

} // namespace

TBitmap ReadGifFile(std::FILE* File, const std::string& FileName, const TWantedSize* Wanted) {
  TGifInput Input;
  Input.File = File;
  return TGifReader(FileName, Input).Read(Wanted);
}

TBitmap LoadGifFile(const std::string& FileName) {
  return ReadGifFile(OpenForReading(FileName).get(), FileName);
}

} // namespace quorvel
