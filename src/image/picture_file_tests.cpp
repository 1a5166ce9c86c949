#include "image/picture_file.h"

#include "files/errors.h"
#include "image/bitmap_file.h"
#include "support/picture_writers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <vector>

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TGifKind;
using test::TPngChunk;
using test::TPngColor;
using test::TPngKind;
using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;

// Every colour in many places, neighbours different, an odd size so that packed and
// interlaced lines end part-way through a byte and a pass.
TBitmap Pattern(const std::vector<TColor>& Colors, int Width = 37, int Height = 21) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, Colors[std::size_t(X * 5 + Y * 3 + X / 7) % Colors.size()]);
  return Picture;
}

std::vector<TColor> ColorsFor(const TPngKind& Kind) {
  if (Kind.Color == TPngColor::Grey || Kind.Color == TPngColor::GreyAlpha)
    return test::GreyLevels(Kind.BitDepth, 12);
  if (Kind.Color == TPngColor::Palette)
    return test::SampleColors(std::min<std::size_t>(std::size_t(1) << Kind.BitDepth, 24));
  return test::SampleColors(20);
}

const TPngKind PngKinds[] = {
    {TPngColor::Grey, 1},
    {TPngColor::Grey, 2},
    {TPngColor::Grey, 4, true},
    {TPngColor::Grey, 8, false, true},
    {TPngColor::Grey, 16, false, false, true},
    {TPngColor::Grey, 16, true, true},
    {TPngColor::GreyAlpha, 8},
    {TPngColor::GreyAlpha, 16, true},
    {TPngColor::Rgb, 8},
    {TPngColor::Rgb, 8, true, true, true},
    {TPngColor::Rgb, 16},
    {TPngColor::Rgb, 16, false, true},
    {TPngColor::Rgba, 8},
    {TPngColor::Rgba, 8, true},
    {TPngColor::Rgba, 16, false, false, true},
    {TPngColor::Palette, 1},
    {TPngColor::Palette, 2, true},
    {TPngColor::Palette, 4, false, true},
    {TPngColor::Palette, 8},
    {TPngColor::Palette, 8, true, true, true},
};

const TGifKind GifKinds[] = {
    {},
    {true},
    {false, true},
    {false, false, true},
    {false, false, false, true},
    {true, true, true, true},
};

::testing::AssertionResult SamePixels(const TBitmap& Loaded, const TBitmap& Picture) {
  if (Loaded.Width() != Picture.Width() || Loaded.Height() != Picture.Height())
    return ::testing::AssertionFailure()
           << "loaded " << Loaded.Width() << " x " << Loaded.Height() << ", drawn "
           << Picture.Width() << " x " << Picture.Height();
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X)
      if (Loaded.Pixel(X, Y) != Picture.Pixel(X, Y))
        return ::testing::AssertionFailure()
               << std::hex << "(" << std::dec << X << ", " << Y << ") is $" << std::hex
               << Loaded.Pixel(X, Y) << ", drawn $" << Picture.Pixel(X, Y);
  return ::testing::AssertionSuccess();
}

TEST(PictureFile, PngOfEveryKindGivesTheDrawnColours) {
  TTempDir Dir;
  for (const TPngKind& Kind : PngKinds) {
    SCOPED_TRACE(test::Describe(Kind));
    const TBitmap Picture = Pattern(ColorsFor(Kind));
    const std::string File = Dir.File("picture.png");
    test::WritePngFile(File, Picture, Kind);
    const TBitmap Loaded = LoadPictureFile(File);
    EXPECT_TRUE(SamePixels(Loaded, Picture));
  }
}

TEST(PictureFile, GifOfEveryKindGivesItsFirstPicture) {
  TTempDir Dir;
  for (const TGifKind& Kind : GifKinds) {
    SCOPED_TRACE(test::Describe(Kind));
    const TBitmap Picture = Pattern(test::SampleColors(13));
    const std::string File = Dir.File("picture.gif");
    test::WriteGifFile(File, Picture, Kind);
    EXPECT_TRUE(SamePixels(LoadPictureFile(File), Picture));
  }
}

// A first picture smaller than its screen: the border shows the screen's background colour.
TEST(PictureFile, GifBorderHasTheBackgroundColour) {
  TTempDir Dir;
  TBitmap Picture(30, 20);
  const std::vector<TColor> Colors = test::SampleColors(5);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 30; ++X) {
      const bool Border = X < 3 || Y < 3 || X >= 27 || Y >= 17;
      Picture.SetPixel(X, Y, Border ? Colors[0] : Colors[1 + std::size_t(X + Y) % 4]);
    }
  for (const bool Interlaced : {false, true}) {
    TGifKind Kind;
    Kind.Inset = 3;
    Kind.Interlaced = Interlaced;
    SCOPED_TRACE(test::Describe(Kind));
    test::WriteGifFile(Dir.File("inset.gif"), Picture, Kind);
    EXPECT_TRUE(SamePixels(LoadPictureFile(Dir.File("inset.gif")), Picture));
  }
}

// The first bytes tell the kind: a file named for another kind loads all the same.
TEST(PictureFile, KindIsToldByContentNotByName) {
  TTempDir Dir;
  const TBitmap Picture = Pattern(test::SampleColors(6));
  test::WritePngFile(Dir.File("png.bmp"), Picture, {});
  test::WriteGifFile(Dir.File("gif.png"), Picture, {});
  SaveBitmapFile(Picture, Dir.File("bmp.gif"));
  for (const char* Name : {"png.bmp", "gif.png", "bmp.gif"}) {
    SCOPED_TRACE(Name);
    EXPECT_TRUE(SamePixels(LoadPictureFile(Dir.File(Name)), Picture));
  }
}

// A file of a kind no reader takes is refused naming its kind and the kinds that are read;
// anything else unknown is still refused as no bitmap.
TEST(PictureFile, OtherKindsAreNamedWithTheKindsRead) {
  const struct {
    const char* File;
    TBytes Head;
    const char* Refusal;
  } Cases[] = {
      {"photo.jxl", {0xFF, 0x0A, 0xFA, 0x7F, 0, 1, 0, 0}, "JPEG XL file not read"},
      {"photo.webp",
       {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '},
       "WebP file not read"},
      {"scan.tif", {'I', 'I', '*', 0, 8, 0, 0, 0}, "TIFF file not read"},
      {"scan.tiff", {'M', 'M', 0, '*', 0, 0, 0, 8}, "TIFF file not read"},
      {"art.psd", {'8', 'B', 'P', 'S', 0, 1, 0, 0}, "Photoshop file not read"},
      {"sprite.aseprite", {0x80, 0, 0, 0, 0xE0, 0xA5, 1, 0}, "Aseprite file not read"},
      {"phone.avif", {0, 0, 0, 28, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, "AVIF file not read"},
      {"notes.bmp",
       {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
       "Bitmap image is not valid"},
      // "BM" first: the bitmap reader judges it, whatever follows.
      {"cut.bmp", {'B', 'M', 0, 0, 0xE0, 0xA5, 0, 0}, "Bitmap image is not valid"},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    WriteBytes(Dir.File(Case.File), Case.Head);
    try {
      LoadPictureFile(Dir.File(Case.File));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& Error) {
      const std::string Text = Error.what();
      EXPECT_EQ(Text.rfind(std::string(Case.Refusal) + ": \"" + Dir.File(Case.File) + "\": ", 0),
                0u)
          << Text;
      EXPECT_EQ(Text.find(ReadFormatsText) != std::string::npos,
                std::string(Case.Refusal).find("not read") != std::string::npos)
          << Text;
    }
  }
}

struct TDamage {
  const char* Name;
  std::function<void(TBytes&)> Damage;
  const char* Reason;
};

std::size_t ChunkIndex(const std::vector<TPngChunk>& Chunks, const std::string& Type) {
  for (std::size_t I = 0; I < Chunks.size(); ++I)
    if (Chunks[I].Type == Type)
      return I;
  throw std::logic_error("no " + Type + " chunk");
}

// Rewrites the chunks with correct CRCs after Change.
std::function<void(TBytes&)> EditChunks(std::function<void(std::vector<TPngChunk>&)> Change) {
  return [Change](TBytes& Bytes) {
    std::vector<TPngChunk> Chunks = test::SplitPng(Bytes);
    Change(Chunks);
    Bytes = test::JoinPng(Chunks);
  };
}

void PutBig32(std::vector<unsigned char>& Data, std::size_t At, std::uint32_t Value) {
  for (int I = 0; I < 4; ++I)
    Data[At + std::size_t(I)] = static_cast<unsigned char>(Value >> (24 - 8 * I));
}

std::function<void(TBytes&)> Size(std::uint32_t Width, std::uint32_t Height) {
  return EditChunks([=](std::vector<TPngChunk>& Chunks) {
    PutBig32(Chunks[ChunkIndex(Chunks, "IHDR")].Data, 0, Width);
    PutBig32(Chunks[ChunkIndex(Chunks, "IHDR")].Data, 4, Height);
  });
}

std::function<void(TBytes&)> CutTo(std::size_t Size) {
  return [Size](TBytes& Bytes) { Bytes.resize(Size); };
}

std::function<void(TBytes&)> CutBy(std::size_t Size) {
  return [Size](TBytes& Bytes) { Bytes.resize(Bytes.size() - Size); };
}

// Where the chunk of the given type starts in the file (its length field).
std::size_t ChunkOffset(const TBytes& Bytes, const std::string& Type) {
  std::size_t At = 8;
  for (const TPngChunk& Chunk : test::SplitPng(Bytes)) {
    if (Chunk.Type == Type)
      return At;
    At += 12 + Chunk.Data.size();
  }
  throw std::logic_error("no " + Type + " chunk");
}

// The refusal names the file's kind first, then the file and the reason.
void ExpectRefused(const std::string& File, const std::string& Kind, const char* Reason) {
  try {
    LoadPictureFile(File);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& Error) {
    const std::string Text = Error.what();
    EXPECT_EQ(Text.rfind(Kind, 0), 0u) << Text;
    EXPECT_NE(Text.find(File), std::string::npos) << Text;
    EXPECT_NE(Text.find(Reason), std::string::npos) << Text;
  }
}

// Each case damages a copy of the good file, which must then be refused for its reason.
template <std::size_t N>
void ExpectEveryDamageRefused(const std::string& Good, const std::string& Bad,
                              const std::string& Kind, const TDamage (&Cases)[N]) {
  for (const TDamage& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBytes Bytes = ReadBytes(Good);
    Case.Damage(Bytes);
    WriteBytes(Bad, Bytes);
    ExpectRefused(Bad, Kind, Case.Reason);
  }
}

TEST(PictureFile, DamagedPngIsRefusedWithTheReason) {
  TTempDir Dir;
  const std::string Good = Dir.File("good.png"), Bad = Dir.File("bad.png");
  test::WritePngFile(Good, Pattern(test::SampleColors(20)), {});
  TPngKind Palette;
  Palette.Color = TPngColor::Palette;
  test::WritePngFile(Dir.File("palette.png"), Pattern(test::SampleColors(5)), Palette);
  const TBytes PaletteBytes = ReadBytes(Dir.File("palette.png"));

  const TDamage Cases[] = {
      {"cut after the signature's start", CutTo(6), "ends before"},
      {"cut in the header", CutTo(20), "ends before"},
      {"cut in the pixel data", [](TBytes& B) { B.resize(ChunkOffset(B, "IDAT") + 30); },
       "ends before"},
      {"cut after the pixel data, before the end chunk", CutBy(12), "ends before"},
      {"end chunk cut short", CutBy(2), "ends before"},
      {"header CRC wrong", [](TBytes& B) { B[29] ^= 0x40; }, "CRC"},
      {"pixel data CRC wrong",
       [](TBytes& B) {
         const auto Chunks = test::SplitPng(B);
         B[ChunkOffset(B, "IDAT") + 8 + Chunks[ChunkIndex(Chunks, "IDAT")].Data.size()] ^= 1;
       },
       "CRC"},
      {"pixel data damaged under a correct CRC", EditChunks([](std::vector<TPngChunk>& C) {
         auto& Data = C[ChunkIndex(C, "IDAT")].Data;
         for (std::size_t I = 2; I < Data.size(); I += 3)
           Data[I] ^= 0x5A;
       }),
       "PNG file damaged: "},
      {"fewer lines than the header claims", Size(37, 40), "PNG file damaged: "},
      {"no pixel data", EditChunks([](std::vector<TPngChunk>& C) {
         C.erase(C.begin() + std::ptrdiff_t(ChunkIndex(C, "IDAT")));
       }),
       "PNG file damaged: "},
      {"a width of zero", Size(0, 21), "PNG file damaged: "},
      {"not PNG after its first bytes", [](TBytes& B) { B[5] = 'x'; }, "PNG file damaged: "},
      // The ways a transfer damages a signature: each is still told from other kinds.
      {"signature's top bit lost", [](TBytes& B) { B[0] = 0x09; }, "signature is damaged"},
      {"signature's P changed", [](TBytes& B) { B[1] = 'Q'; }, "signature is damaged"},
      {"signature in lower case", [](TBytes& B) { B[3] = 'g'; }, "signature is damaged"},
      {"signature's control-Z lost", [](TBytes& B) { B[6] = ' '; }, "signature is damaged"},
      {"line end doubled by a text transfer", [](TBytes& B) { B.insert(B.begin() + 4, '\r'); },
       "signature is damaged"},
      {"line end cut by a text transfer", [](TBytes& B) { B.erase(B.begin() + 4); },
       "signature is damaged"},
      {"a text chunk that claims 2^31 - 1 bytes",
       [](TBytes& B) {
         const std::size_t At = ChunkOffset(B, "IDAT");
         const TBytes Claim = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'C', 'o', 'm'};
         B.insert(B.begin() + std::ptrdiff_t(At), Claim.begin(), Claim.end());
       },
       "PNG file damaged: "},
      {"wider than the limit", Size(20000, 21), "16384"},
      {"larger than the limit in all", Size(16384, 16384), "pixels in all"},
      {"far more pixels than its data can hold", Size(16384, 7000),
       "too small for the 16384 x 7000 pixels"},
  };
  ExpectEveryDamageRefused(Good, Bad, "PNG file ", Cases);

  // Indices the palette does not hold would otherwise show as black.
  TBytes Bytes = PaletteBytes;
  EditChunks([](std::vector<TPngChunk>& C) { C[ChunkIndex(C, "PLTE")].Data.resize(3 * 3); })(Bytes);
  WriteBytes(Bad, Bytes);
  ExpectRefused(Bad, "PNG file damaged: ", "beyond its palette of 3 colours");
}

// The layout giflib writes here: header (6), screen (7), colour table, then the first
// picture's descriptor.
constexpr std::size_t GifScreen = 6, GifTable = 13;

std::size_t GifImage(const TBytes& B) {
  return GifTable + 3 * (std::size_t(2) << (B[10] & 7));
}

void PutLittle16(TBytes& B, std::size_t At, unsigned Value) {
  B[At] = static_cast<unsigned char>(Value);
  B[At + 1] = static_cast<unsigned char>(Value >> 8);
}

TEST(PictureFile, DamagedGifIsRefusedWithTheReason) {
  TTempDir Dir;
  const std::string Good = Dir.File("good.gif"), Bad = Dir.File("bad.gif");
  test::WriteGifFile(Good, Pattern(test::SampleColors(13)), {});
  ASSERT_EQ(ReadBytes(Good)[GifImage(ReadBytes(Good))], 0x2C) << "no picture where expected";

  const TDamage Cases[] = {
      {"cut in the header", CutTo(4), "ends before"},
      {"cut in the screen", CutTo(10), "ends before"},
      {"cut in the colour table", CutTo(20), "ends before"},
      {"cut after the picture's descriptor", [](TBytes& B) { B.resize(GifImage(B) + 10); },
       "ends before"},
      {"cut in the pixel data", [](TBytes& B) { B.resize(GifImage(B) + 40); }, "ends before"},
      {"a record of unknown kind", [](TBytes& B) { B[GifImage(B)] = 0x55; }, "Wrong record type"},
      {"no picture", [](TBytes& B) { B.resize(GifImage(B)), B.push_back(0x3B); },
       "holds no picture"},
      {"a screen without pixels", [](TBytes& B) { PutLittle16(B, GifScreen, 0); },
       "holds no pixels"},
      {"a picture past the screen's edge", [](TBytes& B) { PutLittle16(B, GifImage(B) + 1, 5); },
       "passes the edge"},
      {"no colour table at all",
       [](TBytes& B) {
         const std::size_t Table = GifImage(B) - GifTable;
         B[10] &= 0x7F;
         B.erase(B.begin() + GifTable, B.begin() + std::ptrdiff_t(GifTable + Table));
       },
       "no colour table"},
      {"wider than the limit", [](TBytes& B) { PutLittle16(B, GifScreen, 20000); }, "16384"},
      {"an LZW code size of 12", [](TBytes& B) { B[GifImage(B) + 10] = 12; },
       "LZW code size of 12 bits; a GIF picture has at most 8"},
      {"an undefined code first",
       [](TBytes& B) {
         // Code size 8: the 9-bit codes clear (256), then 300, which nothing has defined yet.
         B[GifImage(B) + 10] = 8;
         B.resize(GifImage(B) + 11);
         B.insert(B.end(), {4, 0x00, 0x59, 0x02, 0x00, 0, 0x3B});
       },
       "holds the undefined LZW code 300 after 0 of its 777 pixels"},
      {"an end code before the last pixel",
       [](TBytes& B) {
         // Clear (256), pixel 1, end (257).
         B[GifImage(B) + 10] = 8;
         B.resize(GifImage(B) + 11);
         B.insert(B.end(), {4, 0x00, 0x03, 0x04, 0x04, 0, 0x3B});
       },
       "has its end code after 1 of its 777 pixels"},
      {"far more pixels than its data can hold",
       [](TBytes& B) {
         for (const std::size_t At : {GifScreen, GifImage(B) + 5}) {
           PutLittle16(B, At, 16384);
           PutLittle16(B, At + 2, 7000);
         }
       },
       "too small for the 16384 x 7000 pixels"},
  };
  ExpectEveryDamageRefused(Good, Bad, "GIF file ", Cases);
}

#ifndef _WIN32
// A pipe put where a picture was (a watched file replaced by one) is refused at once: opening
// it must not wait for a writer that never comes.
TEST(PictureFile, PipeIsRefusedWithoutWaiting) {
  TTempDir Dir;
  const std::string Pipe = Dir.File("picture.png");
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  auto Check = std::async(std::launch::async, [&] {
    EXPECT_FALSE(PictureReadable(Pipe));
    try {
      LoadPictureFile(Pipe);
      ADD_FAILURE() << "loaded";
    } catch (const EInOutError& Error) {
      EXPECT_EQ(Error.FileName(), Pipe);
      EXPECT_EQ(Error.Reason(), "Is a pipe or a device, not a file");
    }
  });
  if (Check.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "waited on the pipe";
    // Lets the waiting open go on, so that the test ends.
    const int Writer = open(Pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (Writer >= 0)
      close(Writer);
  }
  Check.wait();
  try {
    LoadPictureFile(Dir.Path().string());
    ADD_FAILURE() << "loaded a folder";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.Reason(), "Is a folder, not a file");
  }
}
#endif

TEST(PictureFile, MissingFileIsAnInputOutputError) {
  TTempDir Dir;
  for (const auto& Load : {LoadPictureFile, LoadPngFile, LoadGifFile})
    EXPECT_THROW(Load(Dir.File("missing.png")), EInOutError);
}

} // namespace
} // namespace quorvel
