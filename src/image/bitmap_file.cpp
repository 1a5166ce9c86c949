#include "image/bitmap_file.h"

#include "files/errors.h"
#include "files/file_services.h"
#include "files/file_writer.h"
#include "image/picture_limits.h"
#include "image/read_handle.h"

#include <filesystem>
#include <memory>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel {

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;    // OS/2 1.x
constexpr std::uint32_t InfoHeaderSize = 40;    // the classic Windows header
constexpr std::uint32_t Os2InfoHeaderSize = 64; // OS/2 2.x

// The compression field, under the names Windows gives it.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// The most that the headers, colour masks and colour table can take together: the loader reads
// this much first and decides from it and the file's size whether to read the pixel data.
constexpr std::size_t HeadBytes = FileHeaderSize + 124 + 16 + 256 * 4;
// A file that is not a regular file (a pipe, a device) has no size to decide from; it is read
// whole, but no further than this.
constexpr std::size_t MaxStreamSize = std::size_t(1) << 30;
// The most pixel data read at once: a few reads for a picture of the screen's size, into a
// buffer small enough to stay in the cache.
constexpr std::uint64_t BlockBytes = std::uint64_t(1) << 16;

std::string Hex(std::uint32_t Value) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%X", unsigned(Value));
  return Text;
}

// The picture file, read where the decoder asks. A regular file is read in place, so that only
// the parts its headers call for are ever read; anything else is read whole at once.
class TInput {
public:
  TInput(const std::string& FileName, std::FILE* File) : FFileName(FileName), FFile(File) {
    if (RegularFileSize(FFile, &FSize))
      return;
    FStream = true;
    ReadStream();
  }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  std::uint64_t Size() const { return FSize; }

  // Reads up to Count bytes from Offset on; fewer only where the file ends.
  std::size_t ReadAt(std::uint64_t Offset, std::uint8_t* To, std::size_t Count) {
    if (Offset >= FSize)
      return 0;
    Count = std::size_t(std::min<std::uint64_t>(Count, FSize - Offset));
    if (FStream) {
      std::memcpy(To, FWhole.data() + Offset, Count);
      return Count;
    }
    errno = 0;
    if (Offset != FPosition && !SeekFileHandle(FFile, Offset))
      Fail(errno);
    const std::size_t Got = std::fread(To, 1, Count, FFile);
    FPosition = Offset + Got;
    if (Got < Count && std::ferror(FFile))
      Fail(errno);
    return Got;
  }

private:
  [[noreturn]] void Fail(int Error) const {
    throw EInOutError(FFileName, SystemErrorText(Error == 0 ? EIO : Error, false));
  }

  // The headers come first, so that what is no bitmap is refused without reading on.
  void ReadStream() {
    std::vector<std::uint8_t> Chunk(std::size_t(1) << 16);
    for (;;) {
      errno = 0;
      const std::size_t Want = FWhole.size() < HeadBytes ? HeadBytes - FWhole.size() : Chunk.size();
      const std::size_t Got = std::fread(Chunk.data(), 1, Want, FFile);
      FWhole.insert(FWhole.end(), Chunk.begin(), Chunk.begin() + std::ptrdiff_t(Got));
      FSize = FWhole.size();
      if (Got < Want) {
        if (std::ferror(FFile))
          Fail(errno);
        return;
      }
      if (FWhole.size() >= 2 && (FWhole[0] != 'B' || FWhole[1] != 'M'))
        return;
      if (FWhole.size() > MaxStreamSize)
        throw EInvalidGraphic(FFileName, "file is too large for a bitmap (over 1 GiB)");
    }
  }

  const std::string& FFileName;
  std::FILE* FFile = nullptr;
  bool FStream = false;
  TBytes FWhole;
  std::uint64_t FSize = 0;
  std::uint64_t FPosition = 0;
};

// Run-length coded data, taken command by command as the decoder asks for it.
class TByteStream {
public:
  TByteStream(TInput& Input, std::uint64_t Offset) : FInput(Input), FOffset(Offset) {}

  // Copies the next Count bytes to To; false where the file ends first.
  bool Take(std::uint8_t* To, std::size_t Count) {
    while (Count > 0) {
      if (FAt == FLength) {
        FLength = FInput.ReadAt(FOffset, FBuffer.data(), FBuffer.size());
        FOffset += FLength;
        FAt = 0;
        if (FLength == 0)
          return false;
      }
      const std::size_t Part = std::min(Count, FLength - FAt);
      std::memcpy(To, FBuffer.data() + FAt, Part);
      FAt += Part;
      To += Part;
      Count -= Part;
    }
    return true;
  }

private:
  TInput& FInput;
  std::uint64_t FOffset;
  std::array<std::uint8_t, 1 << 16> FBuffer;
  std::size_t FAt = 0, FLength = 0;
};

std::uint16_t U16(const TBytes& B, std::size_t At) {
  return std::uint16_t(B[At] | B[At + 1] << 8);
}

std::uint32_t U32(const TBytes& B, std::size_t At) {
  return std::uint32_t(B[At]) | std::uint32_t(B[At + 1]) << 8 | std::uint32_t(B[At + 2]) << 16 |
         std::uint32_t(B[At + 3]) << 24;
}

std::int32_t I32(const TBytes& B, std::size_t At) {
  return std::int32_t(U32(B, At));
}

TColor Rgb(std::uint32_t R, std::uint32_t G, std::uint32_t B) {
  return R | G << 8 | B << 16;
}

// One colour channel of a 16- or 32-bit pixel: where its bits are and how to widen them to 8.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;

  std::uint32_t Level(std::uint32_t Pixel) const {
    const std::uint64_t Value = (Pixel & Mask) >> Shift;
    // Rounded scaling, so that the channel's full value is 255 (a plain shift of 5 bits gives
    // 248) and an 8-bit channel comes through unchanged.
    return std::uint32_t((Value * 255 + Max / 2) / Max);
  }
};

struct THeader {
  std::int64_t Width = 0;
  std::int64_t Height = 0; // always positive; TopDown tells the row order
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = BI_RGB;
  std::vector<TColor> Palette;
  TChannel Red, Green, Blue;
  std::size_t PixelOffset = 0;
};

class TReader {
public:
  TReader(const std::string& FileName, TInput& Input) : FFileName(FileName), FInput(Input) {
    FBytes.resize(std::size_t(std::min<std::uint64_t>(Input.Size(), HeadBytes)));
    FBytes.resize(Input.ReadAt(0, FBytes.data(), FBytes.size()));
  }

  TBitmap Read() {
    ReadHeader();
    if (FHeader.Compression == BI_RLE8 || FHeader.Compression == BI_RLE4)
      return ReadRle();
    return ReadRows();
  }

private:
  [[noreturn]] void Fail(const std::string& Reason) const {
    throw EInvalidGraphic(FFileName, Reason);
  }

  std::string Count(std::size_t Have, std::size_t Need) const {
    return std::to_string(Have) + " of " + std::to_string(Need) + " bytes";
  }

  void ReadHeader();
  TChannel ReadChannel(std::uint32_t Mask, const char* Name) const;
  TColor PaletteColor(unsigned Index, std::int64_t Y) const;
  TBitmap ReadRows();
  TBitmap ReadRle();

  const std::string& FFileName;
  TInput& FInput;
  // The start of the file, as far as the headers can reach.
  TBytes FBytes;
  THeader FHeader;
};

void TReader::ReadHeader() {
  // Every check below that compares with Size also keeps the reads within FBytes, which holds
  // all of the file up to HeadBytes.
  const std::uint64_t Size = FInput.Size();
  if (FBytes.size() < std::min<std::uint64_t>(Size, HeadBytes))
    Fail("the file ends before its headers: it was cut while being read");
  if (Size == 0)
    Fail("the file is empty");
  if (Size < 2 || FBytes[0] != 'B' || FBytes[1] != 'M')
    Fail("no \"BM\" signature; not a Windows bitmap");
  if (Size < FileHeaderSize + 4)
    Fail("file header truncated: " + Count(Size, FileHeaderSize + 4));

  const std::uint32_t HeaderSize = U32(FBytes, 14);
  const bool Core = HeaderSize == CoreHeaderSize;
  if (!Core && HeaderSize != InfoHeaderSize && HeaderSize != 52 && HeaderSize != 56 &&
      HeaderSize != Os2InfoHeaderSize && HeaderSize != 108 && HeaderSize != 124)
    Fail("unknown info header size " + std::to_string(HeaderSize));
  if (Size < FileHeaderSize + HeaderSize)
    Fail("info header truncated: " + Count(Size - FileHeaderSize, HeaderSize));

  THeader& H = FHeader;
  int Planes;
  std::uint32_t ColorsUsed = 0;
  if (Core) {
    H.Width = U16(FBytes, 18);
    H.Height = U16(FBytes, 20);
    Planes = U16(FBytes, 22);
    H.BitCount = U16(FBytes, 24);
  } else {
    H.Width = I32(FBytes, 18);
    H.Height = I32(FBytes, 22);
    Planes = U16(FBytes, 26);
    H.BitCount = U16(FBytes, 28);
    H.Compression = U32(FBytes, 30);
    ColorsUsed = U32(FBytes, 46);
  }
  if (H.Height < 0) {
    H.TopDown = true;
    H.Height = -H.Height;
  }
  const std::string Dimensions = std::to_string(H.Width) + " x " + std::to_string(H.Height);
  if (H.Width <= 0 || H.Height == 0)
    Fail("no pixels: " + Dimensions);
  // Before anything else is read or allocated.
  CheckPictureSize(TPictureFormat::Bitmap, FFileName, H.Width, H.Height);
  if (Planes != 1)
    Fail(std::to_string(Planes) + " colour planes; only 1 is possible");

  const int Bits = H.BitCount;
  const std::uint32_t C = H.Compression;
  bool Known;
  if (Core)
    Known = Bits == 1 || Bits == 4 || Bits == 8 || Bits == 24;
  else if (C == BI_RGB)
    Known = Bits == 1 || Bits == 4 || Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32;
  else if (C == BI_RLE8)
    Known = Bits == 8;
  else if (C == BI_RLE4)
    Known = Bits == 4;
  else if (C == BI_BITFIELDS || C == BI_ALPHABITFIELDS)
    // On OS/2 these values stand for Huffman and RLE24 coding, which nothing writes any more.
    Known = HeaderSize != Os2InfoHeaderSize && (Bits == 16 || Bits == 32);
  else
    Known = false;
  if (!Known)
    Fail(std::to_string(Bits) + " bits per pixel with compression " + std::to_string(C) +
         " is not a supported kind of bitmap");
  if (H.TopDown && (C == BI_RLE8 || C == BI_RLE4))
    Fail("a top-down bitmap cannot be RLE-compressed");

  std::size_t End = FileHeaderSize + HeaderSize;
  if (C == BI_BITFIELDS || C == BI_ALPHABITFIELDS) {
    std::size_t MaskAt = FileHeaderSize + InfoHeaderSize;
    if (HeaderSize == InfoHeaderSize) {
      // The classic header is followed by the masks; the later headers hold them.
      const std::size_t MaskBytes = C == BI_ALPHABITFIELDS ? 16 : 12;
      if (Size < End + MaskBytes)
        Fail("colour masks truncated: " + Count(Size - End, MaskBytes));
      End += MaskBytes;
    }
    H.Red = ReadChannel(U32(FBytes, MaskAt), "red");
    H.Green = ReadChannel(U32(FBytes, MaskAt + 4), "green");
    H.Blue = ReadChannel(U32(FBytes, MaskAt + 8), "blue");
  } else if (Bits == 16) {
    H.Red = ReadChannel(0x7C00, "red");
    H.Green = ReadChannel(0x03E0, "green");
    H.Blue = ReadChannel(0x001F, "blue");
  } else if (Bits == 32) {
    H.Red = ReadChannel(0xFF0000, "red");
    H.Green = ReadChannel(0x00FF00, "green");
    H.Blue = ReadChannel(0x0000FF, "blue");
  }

  if (Bits <= 8) {
    // Above 8 bits a colour table is only a hint for display on palette screens; we skip it.
    const std::uint32_t Full = 1u << Bits;
    if (ColorsUsed > Full)
      Fail("colour table of " + std::to_string(ColorsUsed) + " entries is too large for " +
           std::to_string(Bits) + " bits per pixel");
    const std::uint32_t Entries = ColorsUsed == 0 ? Full : ColorsUsed;
    const std::size_t EntrySize = Core ? 3 : 4;
    const std::size_t TableBytes = Entries * EntrySize;
    if (Size < End + TableBytes)
      Fail("colour table truncated: " + Count(Size - End, TableBytes));
    for (std::uint32_t I = 0; I < Entries; ++I) {
      const std::size_t At = End + I * EntrySize;
      H.Palette.push_back(Rgb(FBytes[At + 2], FBytes[At + 1], FBytes[At]));
    }
    End += TableBytes;
  }

  const std::uint32_t Offset = U32(FBytes, 10);
  if (Offset >= Size)
    Fail("pixel data offset " + std::to_string(Offset) + " is past the end of the file (" +
         std::to_string(Size) + " bytes)");
  if (Offset < End)
    Fail("pixel data offset " + std::to_string(Offset) + " lies inside the headers (" +
         std::to_string(End) + " bytes)");
  H.PixelOffset = Offset;
}

TChannel TReader::ReadChannel(std::uint32_t Mask, const char* Name) const {
  TChannel Channel;
  Channel.Mask = Mask;
  if (Mask != 0)
    while ((Mask >> Channel.Shift & 1) == 0)
      ++Channel.Shift;
  Channel.Max = Mask >> Channel.Shift;
  const bool Contiguous = Mask != 0 && (Channel.Max & (Channel.Max + 1)) == 0;
  const bool Fits = FHeader.BitCount == 32 || Mask <= 0xFFFF;
  if (!Contiguous || !Fits)
    Fail(std::string(Name) + " mask " + Hex(Mask) + " is not a run of bits within the pixel");
  return Channel;
}

TColor TReader::PaletteColor(unsigned Index, std::int64_t Y) const {
  if (Index >= FHeader.Palette.size())
    Fail("colour index " + std::to_string(Index) + " on line " + std::to_string(Y) +
         " is outside the colour table of " + std::to_string(FHeader.Palette.size()) + " entries");
  return FHeader.Palette[Index];
}

TBitmap TReader::ReadRows() {
  const THeader& H = FHeader;
  const std::uint64_t Stride = ((std::uint64_t(H.Width) * H.BitCount + 31) / 32) * 4;
  const std::uint64_t Need = Stride * std::uint64_t(H.Height);
  const std::uint64_t Have = FInput.Size() - H.PixelOffset;
  if (Have < Need)
    Fail("pixel data truncated: " + Count(Have, Need));

  // In blocks of whole lines rather than line by line, each line a read of its own; the
  // file's pixel data is never held whole beside the picture.
  TBitmap Bitmap(int(H.Width), int(H.Height));
  const std::int64_t BlockLines =
      std::int64_t(std::clamp<std::uint64_t>(BlockBytes / Stride, 1, std::uint64_t(H.Height)));
  // Every byte of it is read before it is used.
  const auto Block =
      std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(BlockLines * Stride));
  for (std::int64_t Row = 0; Row < H.Height; ++Row) {
    const std::int64_t Y = H.TopDown ? Row : H.Height - 1 - Row;
    const std::int64_t InBlock = Row % BlockLines;
    if (InBlock == 0) {
      const std::uint64_t Want = std::uint64_t(std::min(BlockLines, H.Height - Row)) * Stride;
      if (FInput.ReadAt(H.PixelOffset + Row * Stride, Block.get(), Want) < Want)
        Fail("pixel data truncated: the file was cut while being read");
    }
    const std::uint8_t* P = Block.get() + InBlock * Stride;
    for (std::int64_t X = 0; X < H.Width; ++X) {
      TColor Color;
      switch (H.BitCount) {
      case 1:
        Color = PaletteColor((P[X >> 3] >> (7 - (X & 7))) & 1, Y);
        break;
      case 4:
        Color = PaletteColor((P[X >> 1] >> ((X & 1) ? 0 : 4)) & 15, Y);
        break;
      case 8:
        Color = PaletteColor(P[X], Y);
        break;
      case 24:
        Color = Rgb(P[3 * X + 2], P[3 * X + 1], P[3 * X]);
        break;
      default: {
        const std::uint8_t* Q = P + X * (H.BitCount / 8);
        const std::uint32_t Pixel = H.BitCount == 16
                                        ? std::uint32_t(Q[0] | Q[1] << 8)
                                        : std::uint32_t(Q[0]) | std::uint32_t(Q[1]) << 8 |
                                              std::uint32_t(Q[2]) << 16 | std::uint32_t(Q[3]) << 24;
        Color = Rgb(H.Red.Level(Pixel), H.Green.Level(Pixel), H.Blue.Level(Pixel));
      }
      }
      Bitmap.SetPixel(int(X), int(Y), Color);
    }
  }
  return Bitmap;
}

// A run-length coded picture is a stream of commands, each starting with a byte pair:
// (n > 0, c) draws n pixels of c (RLE4: the two nibbles of c in turn); (0, 0) ends the line;
// (0, 1) ends the picture; (0, 2, dx, dy) moves right dx and up dy; (0, n >= 3) is followed by
// n literal pixels, padded to an even number of bytes. Pixels the stream skips keep colour 0.
// Common writers code whole words of pixels, so a line's last run can pass the right edge by a
// pixel or more: what lies beyond the edge is dropped, as other readers do.
TBitmap TReader::ReadRle() {
  const THeader& H = FHeader;
  const bool Rle4 = H.Compression == BI_RLE4;
  TBitmap Bitmap(int(H.Width), int(H.Height));
  const TColor Background = H.Palette[0];
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      Bitmap.SetPixel(X, Y, Background);

  TByteStream Stream(FInput, H.PixelOffset);
  // Line counts from the bottom, as the file stores the lines.
  std::int64_t X = 0, Line = 0;
  auto PictureLine = [&] { return H.Height - 1 - Line; };
  auto Ended = [&] { Fail("RLE data ends before its end-of-bitmap marker"); };
  auto Draw = [&](std::int64_t Pixels, auto Index) {
    const std::int64_t Shown = std::min(Pixels, H.Width - X);
    for (std::int64_t I = 0; I < Shown; ++I)
      Bitmap.SetPixel(int(X + I), int(PictureLine()), PaletteColor(Index(I), PictureLine()));
    X += Shown;
  };

  std::array<std::uint8_t, 256> Data;
  while (Line < H.Height) {
    if (!Stream.Take(Data.data(), 2)) {
      // A stream that drew the very last pixel needs no end marker.
      if (Line == H.Height - 1 && X == H.Width)
        break;
      Ended();
    }
    const std::uint8_t N = Data[0], Value = Data[1];
    if (N > 0) {
      Draw(N, [&](std::int64_t I) -> unsigned {
        if (!Rle4)
          return Value;
        return (I & 1) ? Value & 15 : Value >> 4;
      });
    } else if (Value == 0) {
      X = 0;
      ++Line;
    } else if (Value == 1) {
      break;
    } else if (Value == 2) {
      if (!Stream.Take(Data.data(), 2))
        Ended();
      const std::uint8_t DX = Data[0], DY = Data[1];
      if (DX > H.Width - X || DY >= H.Height - Line)
        Fail("RLE move by " + std::to_string(DX) + ", " + std::to_string(DY) +
             " leaves the picture at line " + std::to_string(PictureLine()));
      X += DX;
      Line += DY;
    } else {
      const std::size_t DataBytes = Rle4 ? (Value + 1) / 2 : Value;
      const std::size_t Padded = DataBytes + (DataBytes & 1);
      if (!Stream.Take(Data.data(), Padded))
        Ended();
      Draw(Value, [&](std::int64_t I) -> unsigned {
        if (!Rle4)
          return Data[I];
        return (I & 1) ? Data[I / 2] & 15 : Data[I / 2] >> 4;
      });
    }
  }
  return Bitmap;
}

void Put16(TBytes& B, std::uint32_t Value) {
  B.push_back(std::uint8_t(Value));
  B.push_back(std::uint8_t(Value >> 8));
}

void Put32(TBytes& B, std::uint32_t Value) {
  Put16(B, Value & 0xFFFF);
  Put16(B, Value >> 16);
}

} // namespace

TBitmap ReadBitmapFile(std::FILE* File, const std::string& FileName) {
  TInput Input(FileName, File);
  return TReader(FileName, Input).Read();
}

TBitmap LoadBitmapFile(const std::string& FileName) {
  return ReadBitmapFile(OpenForReading(FileName).get(), FileName);
}

void SaveBitmapFile(const TBitmap& Bitmap, const std::string& FileName) {
  const std::int64_t Width = Bitmap.Width(), Height = Bitmap.Height();
  const std::size_t Stride = std::size_t(Width * 3 + 3) & ~std::size_t(3);
  TBytes Header;
  if (!Bitmap.Empty()) {
    // Refuse what the loader would refuse, so that every saved picture loads again.
    if (!PictureSizeAllowed(Width, Height))
      throw EInOutError(FileName, "Picture of " + std::to_string(Width) + " x " +
                                      std::to_string(Height) + " pixels is too large to save");
    const std::uint32_t HeadersSize = FileHeaderSize + InfoHeaderSize;
    const std::uint32_t ImageSize = std::uint32_t(Stride * Height);
    Header.push_back('B');
    Header.push_back('M');
    Put32(Header, HeadersSize + ImageSize);
    Put32(Header, 0); // reserved
    Put32(Header, HeadersSize);
    Put32(Header, InfoHeaderSize);
    Put32(Header, std::uint32_t(Width));
    Put32(Header, std::uint32_t(Height)); // positive: bottom-up
    Put16(Header, 1);                     // planes
    Put16(Header, 24);
    Put32(Header, BI_RGB);
    Put32(Header, ImageSize);
    Put32(Header, 0); // no resolution preference
    Put32(Header, 0);
    Put32(Header, 0); // no colour table
    Put32(Header, 0);
  }

  TBytes Bytes = std::move(Header);
  TBytes Row(Stride, 0);
  for (std::int64_t Y = Height - 1; !Bytes.empty() && Y >= 0; --Y) {
    for (std::int64_t X = 0; X < Width; ++X) {
      const TColor Color = Bitmap.Pixel(int(X), int(Y));
      Row[3 * X] = std::uint8_t(Color >> 16);
      Row[3 * X + 1] = std::uint8_t(Color >> 8);
      Row[3 * X + 2] = std::uint8_t(Color);
    }
    Bytes.insert(Bytes.end(), Row.begin(), Row.end());
  }
  WriteWholeFile(FileName, Bytes.data(), Bytes.size());
}

} // namespace quorvel
