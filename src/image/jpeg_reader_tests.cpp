#include "files/errors.h"
#include "image/picture_file.h"
#include "image/picture_reduction.h"
#include "support/picture_writers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TJpegKind;
using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF,
                 Grey = 0x808080;

// The largest difference of one channel between two colours.
int ChannelDistance(TColor A, TColor B) {
  int Most = 0;
  for (int Shift = 0; Shift < 24; Shift += 8)
    Most = std::max(Most, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
  return Most;
}

// The stored picture of the orientation cases: a block of 8 x 8 pixels in each corner, red at
// the top left, green at the top right, blue at the bottom left, white at the bottom right, on
// grey; 32 x 16, so that a quarter turn shows in the size.
TBitmap Corners() {
  TBitmap Picture(32, 16);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 32; ++X)
      Picture.SetPixel(X, Y,
                       Y < 8 ? (X < 8     ? Red
                                : X >= 24 ? Green
                                          : Grey)
                             : (X < 8     ? Blue
                                : X >= 24 ? White
                                          : Grey));
  return Picture;
}

// The colour in the middle of each corner block of a picture: top left, top right, bottom left,
// bottom right.
std::vector<TColor> CornerColors(const TBitmap& Picture) {
  const int R = Picture.Width() - 5, B = Picture.Height() - 5;
  return {Picture.Pixel(4, 4), Picture.Pixel(R, 4), Picture.Pixel(4, B), Picture.Pixel(R, B)};
}

TEST(JpegFile, EveryOrientationIsTurnedAsItsTagSays) {
  // What a viewer shows in the corners for each value of the tag.
  const struct {
    int Orientation;
    std::vector<TColor> Seen; // top left, top right, bottom left, bottom right
  } Cases[] = {
      {0, {Red, Green, Blue, White}}, // no Exif segment
      {1, {Red, Green, Blue, White}}, {2, {Green, Red, White, Blue}},
      {3, {White, Blue, Green, Red}}, {4, {Blue, White, Red, Green}},
      {5, {Red, Blue, Green, White}}, {6, {Blue, Red, White, Green}},
      {7, {White, Green, Blue, Red}}, {8, {Green, White, Red, Blue}},
  };
  TTempDir Dir;
  for (const auto& Case : Cases)
    for (const bool BigEndian : {false, true}) {
      SCOPED_TRACE(std::to_string(Case.Orientation) + (BigEndian ? " Motorola" : " Intel"));
      const std::string File = Dir.File("turned.jpg");
      test::WriteJpegFile(File, Corners(),
                          {.Orientation = Case.Orientation, .BigEndian = BigEndian});
      const TBitmap Seen = LoadPictureFile(File);
      const bool Quarter = Case.Orientation >= 5;
      EXPECT_EQ(Seen.Width(), Quarter ? 16 : 32);
      EXPECT_EQ(Seen.Height(), Quarter ? 32 : 16);
      const std::vector<TColor> Colors = CornerColors(Seen);
      for (std::size_t I = 0; I < Colors.size(); ++I)
        EXPECT_LE(ChannelDistance(Colors[I], Case.Seen[I]), 24)
            << "corner " << I << ": " << std::hex << Colors[I];
    }
}

// A smooth picture that a JPEG file keeps close: a colour ramp across, another down.
TBitmap Ramp(int Width, int Height) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y,
                       TColor(X * 255 / (Width - 1)) | TColor(Y * 255 / (Height - 1)) << 8 |
                           TColor(128) << 16);
  return Picture;
}

TEST(JpegFile, EveryKindGivesItsPixels) {
  const struct {
    const char* Name;
    TJpegKind Kind;
  } Cases[] = {
      {"baseline", {}},
      {"progressive", {.Progressive = true}},
      {"grey", {.Grey = true}},
      {"grey progressive", {.Grey = true, .Progressive = true}},
      {"arithmetic-coded", {.Arithmetic = true}},
      {"arithmetic-coded progressive", {.Progressive = true, .Arithmetic = true}},
  };
  const TBitmap Picture = Ramp(45, 27);
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File("kind.jpg");
    test::WriteJpegFile(File, Picture, Case.Kind);
    const TBitmap Read = LoadPictureFile(File);
    ASSERT_EQ(Read.Width(), Picture.Width());
    ASSERT_EQ(Read.Height(), Picture.Height());
    int Most = 0;
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width(); ++X) {
        const TColor Color = Read.Pixel(X, Y);
        // A grey file holds the green channel.
        const TColor Expected =
            Case.Kind.Grey ? ((Picture.Pixel(X, Y) >> 8) & 0xFF) * 0x010101 : Picture.Pixel(X, Y);
        Most = std::max(Most, ChannelDistance(Color, Expected));
        if (Case.Kind.Grey) {
          ASSERT_EQ(Color, (Color & 0xFF) * 0x010101) << X << ", " << Y;
        }
      }
    EXPECT_LE(Most, 12);
  }
}

struct TDamage {
  const char* Name;
  TJpegKind Kind;
  std::function<void(TBytes&)> Damage;
  const char* Refusal;
  const char* Reason;
};

// Where the frame header's height starts (the width follows it).
std::size_t FrameSize(const TBytes& Bytes) {
  for (std::size_t I = 0; I + 9 < Bytes.size(); ++I)
    if (Bytes[I] == 0xFF && (Bytes[I + 1] == 0xC0 || Bytes[I + 1] == 0xC2))
      return I + 5;
  return 0;
}

// Where the first scan's data start.
std::size_t ScanData(const TBytes& Bytes) {
  for (std::size_t I = 0; I + 4 < Bytes.size(); ++I)
    if (Bytes[I] == 0xFF && Bytes[I + 1] == 0xDA)
      return I + 2 + (std::size_t(Bytes[I + 2]) << 8 | Bytes[I + 3]);
  return 0;
}

TEST(JpegFile, DamagedOrUnreadFileIsRefusedWithTheReason) {
  const TDamage Cases[] = {
      {"CMYK", {.Cmyk = true}, nullptr, "JPEG file not read", "its colours are CMYK"},
      {"YCCK", {.Ycck = true}, nullptr, "JPEG file not read", "its colours are CMYK"},
      {"cut in its pixels",
       {},
       [](TBytes& B) { B.resize(B.size() / 2); },
       "JPEG file damaged",
       "the file ends before the picture does"},
      {"cut in its later scans",
       {.Progressive = true},
       [](TBytes& B) { B.resize(B.size() * 3 / 4); },
       "JPEG file damaged",
       "the file ends before the picture does"},
      {"cut at its end mark",
       {},
       [](TBytes& B) { B.resize(B.size() - 2); },
       "JPEG file damaged",
       "the file ends before the picture does"},
      {"cut in its header",
       {},
       [](TBytes& B) { B.resize(40); },
       "JPEG file damaged",
       "the file ends before the picture does"},
      {"an end mark among its pixels",
       {},
       [](TBytes& B) {
         const std::size_t At = ScanData(B) + 20;
         B[At] = 0xFF;
         B[At + 1] = 0xD9;
       },
       "JPEG file damaged",
       "Corrupt JPEG data"},
      {"no pixels",
       {},
       [](TBytes& B) {
         const std::size_t At = FrameSize(B);
         B[At] = B[At + 1] = 0;
       },
       "JPEG file damaged",
       ""},
      {"larger than the readers take",
       {},
       [](TBytes& B) {
         const std::size_t At = FrameSize(B);
         B[At] = B[At + 2] = 0x4E; // 20000 x 20000
         B[At + 1] = B[At + 3] = 0x20;
       },
       "JPEG file not read",
       "picture of 20000 x 20000 pixels is too large"},
  };
  TTempDir Dir;
  for (const TDamage& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File("damaged.jpg");
    test::WriteJpegFile(File, Ramp(64, 48), Case.Kind);
    if (Case.Damage) {
      TBytes Bytes = ReadBytes(File);
      Case.Damage(Bytes);
      WriteBytes(File, Bytes);
    }
    for (const bool Reduced : {false, true}) {
      try {
        if (Reduced)
          LoadPictureReduced(File, [](TPictureSize) { return TPictureSize{8, 6}; });
        else
          LoadPictureFile(File);
        ADD_FAILURE() << "loaded";
      } catch (const EInvalidGraphic& Error) {
        const std::string Text = Error.what();
        EXPECT_EQ(Text.rfind(std::string(Case.Refusal) + ": \"" + File + "\": ", 0), 0u) << Text;
        EXPECT_NE(Text.find(Case.Reason), std::string::npos) << Text;
      }
    }
  }
}

// A large photograph read for a smaller picture: the library decodes it reduced, and the result
// is what reducing the full picture gives, in the size wanted, turned as its tag says.
TEST(JpegFile, LargePictureIsReadReducedToTheSizeWanted) {
  // Red on the left, blue on the right, a ramp down through both.
  TBitmap Picture(1600, 1000);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X) {
      const TColor Level = TColor(64 + Y * 191 / (Picture.Height() - 1));
      Picture.SetPixel(X, Y, X < 800 ? Level : Level << 16);
    }
  TTempDir Dir;
  for (const int Orientation : {1, 6}) {
    SCOPED_TRACE(Orientation);
    const std::string File = Dir.File("large.jpg");
    test::WriteJpegFile(File, Picture, {.Orientation = Orientation, .Quality = 90});
    const bool Turned = Orientation == 6;
    const TPictureSize Seen = Turned ? TPictureSize{1000, 1600} : TPictureSize{1600, 1000};
    // 1/4 of the size still covers it: the library decodes at 1/4, the rest is reduced here.
    const TPictureSize Wanted = Turned ? TPictureSize{150, 240} : TPictureSize{240, 150};
    TPictureSize Asked{};
    const TBitmap Read = LoadPictureReduced(File, [&](TPictureSize Size) {
      Asked = Size;
      return Wanted;
    });
    EXPECT_EQ(Asked, Seen);
    ASSERT_EQ(Read.Width(), Wanted.Width);
    ASSERT_EQ(Read.Height(), Wanted.Height);
    // The library averages in the file's own levels, not in light: only where red meets blue
    // does that show.
    const TBitmap Full = Reduced(LoadPictureFile(File), Wanted);
    int Most = 0, MostAtEdge = 0;
    for (int Y = 0; Y < Read.Height(); ++Y)
      for (int X = 0; X < Read.Width(); ++X) {
        const int Along = Turned ? Y : X, Middle = Turned ? Wanted.Height / 2 : Wanted.Width / 2;
        int& Worst = std::abs(Along - Middle) <= 1 ? MostAtEdge : Most;
        Worst = std::max(Worst, ChannelDistance(Read.Pixel(X, Y), Full.Pixel(X, Y)));
      }
    EXPECT_LE(Most, 6);
    EXPECT_LE(MostAtEdge, 40);
    // Red stays left of blue in the turned picture: the top when turned a quarter clockwise.
    const TColor RedSide = Turned ? Read.Pixel(75, 20) : Read.Pixel(20, 75);
    const TColor BlueSide = Turned ? Read.Pixel(75, 220) : Read.Pixel(220, 75);
    EXPECT_GT(RedSide & 0xFF, 100u) << std::hex << RedSide;
    EXPECT_LT(RedSide >> 16, 24u) << std::hex << RedSide;
    EXPECT_GT(BlueSide >> 16, 100u) << std::hex << BlueSide;
    EXPECT_LT(BlueSide & 0xFF, 24u) << std::hex << BlueSide;
  }
}

} // namespace
} // namespace quorvel
