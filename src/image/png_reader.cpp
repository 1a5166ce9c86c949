#include "files/errors.h"
#include "files/file_services.h"
#include "image/picture_file.h"
#include "image/picture_format.h"
#include "image/picture_limits.h"
#include "image/picture_lines.h"
#include "image/read_handle.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

// What libpng's callbacks leave for us. It stays plain data: libpng reports an error by
// jumping back to the step that called it, past any destructor, so nothing that owns memory
// may live in the frames it leaves.
struct TPngInput {
  std::FILE* File = nullptr;
  int ReadError = 0; // the system's error when reading failed, 0 otherwise
  char Message[256] = {};
};

void PngError(png_structp Png, png_const_charp Message) {
  auto* Input = static_cast<TPngInput*>(png_get_error_ptr(Png));
  std::snprintf(Input->Message, sizeof Input->Message, "%s", Message);
  png_longjmp(Png, 1);
}

// Warnings are about what we ignore anyway (text, colour profiles, damaged ancillary chunks):
// the pixels they leave are the file's own.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp Png, png_bytep Data, std::size_t Size) {
  auto* Input = static_cast<TPngInput*>(png_get_io_ptr(Png));
  errno = 0;
  if (std::fread(Data, 1, Size, Input->File) == Size)
    return;
  if (std::ferror(Input->File)) {
    Input->ReadError = errno == 0 ? EIO : errno;
    png_error(Png, "read error");
  }
  png_error(Png, "the file ends before the picture does");
}

struct TPngLayout {
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  bool Palette = false;
  bool Grey = false;
  int Passes = 1; // 7 when the lines come interlaced
  std::size_t RowBytes = 0;
  std::uint64_t StoredBytes = 0; // the pixel data as the file stores it, before compression
};

// The most any chunk but the pixel data may claim. The chunks this reader reads besides the
// pixels (the header and the palette) are small; the others are skipped without being held.
constexpr png_alloc_size_t MaxChunkBytes = 8000000;

// Reads the header and asks for one byte per palette index or grey level, or 8-bit RGB: 16-bit
// channels cut to their high byte, grey widened by repeating its bits (a 1-bit white is 255),
// alpha dropped. No gamma or colour-space step is asked for, so libpng changes no colour.
bool ReadPngHeader(png_structp Png, png_infop Info, TPngLayout* Layout) {
  if (setjmp(png_jmpbuf(Png)))
    return false;
  png_read_info(Png, Info);
  const int ColorType = png_get_color_type(Png, Info);
  const int BitDepth = png_get_bit_depth(Png, Info);
  // Each line starts with its filter byte; interlacing only adds to this.
  Layout->StoredBytes =
      (std::uint64_t(png_get_rowbytes(Png, Info)) + 1) * png_get_image_height(Png, Info);
  Layout->Palette = ColorType == PNG_COLOR_TYPE_PALETTE;
  Layout->Grey = ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (Layout->Palette) {
    // The palette is applied by us, so that an index beyond it is refused, not shown black.
    png_set_packing(Png);
  } else {
    if (BitDepth == 16)
      png_set_strip_16(Png);
    if (ColorType == PNG_COLOR_TYPE_GRAY && BitDepth < 8)
      png_set_expand_gray_1_2_4_to_8(Png);
    png_set_strip_alpha(Png);
  }
  Layout->Passes = png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  Layout->Width = png_get_image_width(Png, Info);
  Layout->Height = png_get_image_height(Png, Info);
  Layout->RowBytes = png_get_rowbytes(Png, Info);
  return true;
}

// The first colour index beyond the palette, in the order of the picture's lines.
struct TBadIndex {
  bool Found = false;
  png_uint_32 X = 0, Y = 0;
  unsigned Index = 0;
  void Note(png_uint_32 AtX, png_uint_32 AtY, unsigned Value) {
    if (!Found || AtY < Y || (AtY == Y && AtX < X))
      *this = {true, AtX, AtY, Value};
  }
};

// Decodes line by line straight into the picture's lines, through one line's buffer: they are
// the only copy of the pixels. Palette indices are looked up as they come; one beyond the
// palette is noted and the file read on, so that a file cut short is told first.
// Interlaced lines come pass by pass, each pass filling its own pixels of the line.
bool ReadPngRows(png_structp Png, const TPngLayout& Layout, png_bytep Row, const TColor* Palette,
                 std::size_t PaletteSize, TPictureLines* Lines, TBadIndex* Bad) {
  if (setjmp(png_jmpbuf(Png)))
    return false;
  for (int Pass = 0; Pass < Layout.Passes; ++Pass) {
    const bool Interlaced = Layout.Passes > 1;
    const png_uint_32 FirstX = Interlaced ? PNG_PASS_START_COL(Pass) : 0;
    const png_uint_32 StepX = Interlaced ? PNG_PASS_COL_OFFSET(Pass) : 1;
    for (png_uint_32 Y = 0; Y < Layout.Height; ++Y) {
      png_read_row(Png, Row, nullptr);
      if (Interlaced && !PNG_ROW_IN_INTERLACE_PASS(Y, Pass))
        continue;
      if (!Interlaced && !Layout.Palette && Lines->Streaming()) {
        Lines->AddBytes(Row, Layout.Grey ? 1 : 3);
        continue;
      }
      TColor* Line = Lines->Line(int(Y));
      if (Layout.Palette)
        for (png_uint_32 X = FirstX; X < Layout.Width; X += StepX) {
          const unsigned Index = Row[X];
          if (Index < PaletteSize) {
            Line[X] = Palette[Index];
          } else {
            Line[X] = clBlack;
            Bad->Note(X, Y, Index);
          }
        }
      else if (Layout.Grey)
        for (png_uint_32 X = FirstX; X < Layout.Width; X += StepX)
          Line[X] = TColor(Row[X]) * 0x010101;
      else
        for (png_uint_32 X = FirstX; X < Layout.Width; X += StepX) {
          const png_byte* P = Row + 3 * std::size_t(X);
          Line[X] = TColor(P[0]) | TColor(P[1]) << 8 | TColor(P[2]) << 16;
        }
      if (!Interlaced)
        Lines->Done(int(Y));
    }
  }
  // Up to the end chunk: a file cut after its pixels is still a cut file.
  png_read_end(Png, nullptr);
  return true;
}

class TPngReader {
public:
  TPngReader(const std::string& FileName, TPngInput& Input) : FFileName(FileName), FInput(Input) {
    FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FInput, PngError, PngWarning);
    if (FPng != nullptr)
      FInfo = png_create_info_struct(FPng);
    if (FPng == nullptr || FInfo == nullptr) {
      png_destroy_read_struct(&FPng, &FInfo, nullptr);
      throw std::bad_alloc();
    }
    png_set_read_fn(FPng, &FInput, PngRead);
    // Text, colour profiles and every other extra chunk are skipped unread, however much they
    // claim: they change no pixel here. No chunk may claim more than a picture's extras need.
    png_set_keep_unknown_chunks(FPng, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(FPng, MaxChunkBytes);
    png_set_chunk_cache_max(FPng, 128);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC already guards the compressed pixels; the second checksum, over the
    // inflated ones, costs a tenth of a large picture's read and finds nothing the CRC missed.
    png_set_option(FPng, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  }
  ~TPngReader() {
    png_destroy_read_struct(&FPng, &FInfo, nullptr);
  }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  // Everything the header and the chunks before the pixels claim is checked before the
  // picture is allocated.
  TBitmap Read(const TWantedSize* Wanted) {
    TPngLayout Layout;
    if (!ReadPngHeader(FPng, FInfo, &Layout))
      Fail();
    CheckPictureSize(TPictureFormat::Png, FFileName, Layout.Width, Layout.Height);
    CheckDataCanHold(Layout);
    const std::size_t Channels = Layout.Palette || Layout.Grey ? 1 : 3;
    if (Layout.RowBytes != Layout.Width * Channels)
      Refuse(TRefusal::NotRead, "a layout of " + std::to_string(Layout.RowBytes) +
                                    " bytes a line is not one this reader takes");
    std::vector<TColor> Palette;
    if (Layout.Palette) {
      png_colorp Entries = nullptr;
      int Count = 0;
      if (png_get_PLTE(FPng, FInfo, &Entries, &Count) == 0)
        Refuse(TRefusal::Damaged, "no palette for its colour indices");
      for (int I = 0; I < Count; ++I)
        Palette.push_back(TColor(Entries[I].red) | TColor(Entries[I].green) << 8 |
                          TColor(Entries[I].blue) << 16);
    }

    TPictureLines Lines({int(Layout.Width), int(Layout.Height)}, Wanted, Layout.Passes == 1);
    std::vector<png_byte> Row(Layout.RowBytes);
    TBadIndex Bad;
    if (!ReadPngRows(FPng, Layout, Row.data(), Palette.data(), Palette.size(), &Lines, &Bad))
      Fail();
    if (Bad.Found)
      Refuse(TRefusal::Damaged, "colour index " + std::to_string(Bad.Index) + " at (" +
                                    std::to_string(Bad.X) + ", " + std::to_string(Bad.Y) +
                                    ") is beyond its palette of " + std::to_string(Palette.size()) +
                                    " colours");
    return Lines.Take();
  }

private:
  // Deflate packs at most 1032 bytes into one, so a short file cannot hold the picture its
  // header claims: it is refused before the pixels are allocated.
  void CheckDataCanHold(const TPngLayout& Layout) const {
    std::uint64_t Size = 0;
    if (!RegularFileSize(FInput.File, &Size))
      return;
    if (Size * 1032 < Layout.StoredBytes)
      Refuse(TRefusal::Damaged, "a file of " + std::to_string(Size) +
                                    " bytes is too small for the " + std::to_string(Layout.Width) +
                                    " x " + std::to_string(Layout.Height) + " pixels it claims");
  }

  [[noreturn]] void Fail() const {
    if (FInput.ReadError != 0)
      throw EInOutError(FFileName, SystemErrorText(FInput.ReadError, false));
    Refuse(TRefusal::Damaged, FInput.Message);
  }

  [[noreturn]] void Refuse(TRefusal Refusal, const std::string& Reason) const {
    throw PictureRefusal(TPictureFormat::Png, Refusal, FFileName, Reason);
  }

  std::string FFileName;
  TPngInput& FInput;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

} // namespace

TBitmap ReadPngFile(std::FILE* File, const std::string& FileName, const TWantedSize* Wanted) {
  TPngInput Input;
  Input.File = File;
  return TPngReader(FileName, Input).Read(Wanted);
}

TBitmap LoadPngFile(const std::string& FileName) {
  return ReadPngFile(OpenForReading(FileName).get(), FileName);
}

} // namespace quorvel
