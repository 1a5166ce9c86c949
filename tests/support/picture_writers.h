#pragma once

// PNG and GIF files of every kind the program reads, written with the same libraries a
// painting program would use, for tests that hold them against the same pixels as a bitmap.

#include "image/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

// Up to Count grey levels, spread over those a bit depth holds, widened to 8 bits as a reader
// widens them (a 2-bit 1 is 85).
std::vector<TColor> GreyLevels(int Depth, std::size_t Count);
// Count different colours (at most 256).
std::vector<TColor> SampleColors(std::size_t Count);

enum class TPngColor { Grey, GreyAlpha, Rgb, Rgba, Palette };

struct TPngKind {
  TPngColor Color = TPngColor::Rgb;
  int BitDepth = 8;
  bool Interlaced = false;
  // A tRNS chunk: palette entry 0, or the colour of pixel (0, 0), is transparent.
  bool Transparency = false;
  // gAMA, cHRM and sBIT chunks that a reader applying them would change every colour by.
  bool ColorChunks = false;
};

std::string Describe(const TPngKind& Kind);

// Every pixel keeps its colour: grey kinds take grey pictures whose levels the bit depth holds,
// palette kinds pictures of at most 2^depth colours (a test mistake throws). 16-bit channels
// get a low byte that varies from pixel to pixel, alpha channels alpha that does, 0 included.
void WritePngFile(const std::string& FileName, const TBitmap& Picture, const TPngKind& Kind);

struct TGifKind {
  bool Interlaced = false;
  // The picture's colours in a table of the picture rather than of the screen.
  bool LocalColors = false;
  // A transparency extension that makes the colour of pixel (0, 0) transparent.
  bool Transparency = false;
  // A second picture of other colours follows the first.
  bool Animated = false;
  // The first picture leaves a border of Inset pixels to the screen's background colour, the
  // colour of pixel (0, 0), which the whole border must have.
  int Inset = 0;
};

std::string Describe(const TGifKind& Kind);

// At most 256 colours.
void WriteGifFile(const std::string& FileName, const TBitmap& Picture, const TGifKind& Kind);

struct TJpegKind {
  bool Grey = false; // one grey channel: the picture's green is written
  bool Progressive = false;
  bool Arithmetic = false;
  // Print colours: CMYK as they are, or YCCK.
  bool Cmyk = false;
  bool Ycck = false;
  // The Exif orientation tag's value, 0 for no Exif segment, in Motorola's byte order or
  // Intel's.
  int Orientation = 0;
  bool BigEndian = false;
  int Quality = 95;
};

// The pixels as stored: a test of the orientation turns them itself. Writes through libjpeg.
void WriteJpegFile(const std::string& FileName, const TBitmap& Picture, const TJpegKind& Kind);
// The Exif segment's data (from "Exif\0\0" on) with only the orientation tag.
std::vector<unsigned char> ExifWithOrientation(int Orientation, bool BigEndian);

// A PNG file as its chunks, for tests that damage one: Join writes each chunk's length and a
// correct CRC, so only what the test changed is wrong.
struct TPngChunk {
  std::string Type;
  std::vector<unsigned char> Data;
};
std::vector<TPngChunk> SplitPng(const std::vector<unsigned char>& Bytes);
std::vector<unsigned char> JoinPng(const std::vector<TPngChunk>& Chunks);

} // namespace quorvel::test
