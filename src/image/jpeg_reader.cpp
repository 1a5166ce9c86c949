#include "files/errors.h"
#include "files/file_services.h"
#include "image/exif_orientation.h"
#include "image/picture_file.h"
#include "image/picture_format.h"
#include "image/picture_limits.h"
#include "image/picture_reduction.h"
#include "image/read_handle.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it, and jerror.h what jpeglib.h's
// configuration says was built.
#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on

namespace quorvel {

namespace {

// What libjpeg's callbacks leave for us. It stays plain data: libjpeg reports an error by
// calling back, and we jump back from there to the step that called the library, past any
// destructor, so nothing that owns memory may live in the frames it leaves.
struct TJpegState {
  jpeg_decompress_struct Info;
  jpeg_error_mgr Errors;
  jpeg_source_mgr Source;
  std::jmp_buf Jump;
  std::FILE* File = nullptr;
  int ReadError = 0; // the system's error when reading failed, 0 otherwise
  bool Cut = false;  // the file ended before the library had all it needed
  int Code = 0;      // the library's code for what stopped it
  char Message[JMSG_LENGTH_MAX] = {};
  JOCTET Buffer[64 * 1024];
};

TJpegState* StateOf(j_common_ptr Info) {
  return static_cast<TJpegState*>(Info->client_data);
}

[[noreturn]] void JpegError(j_common_ptr Info) {
  TJpegState* State = StateOf(Info);
  State->Code = Info->err->msg_code;
  (*Info->err->format_message)(Info, State->Message);
  std::longjmp(State->Jump, 1);
}

// Warnings after which the library would go on with pixels it guessed: a damaged file is
// refused instead. The others (extra bytes between segments, an unknown JFIF version) leave
// every pixel as the file has it.
bool GuessesPixels(int Code) {
  switch (Code) {
  case JWRN_HIT_MARKER:
  case JWRN_HUFF_BAD_CODE:
#if defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
  case JWRN_ARITH_BAD_CODE:
#endif
  case JWRN_MUST_RESYNC:
  case JWRN_NOT_SEQUENTIAL:
  case JWRN_BOGUS_PROGRESSION:
  case JWRN_JPEG_EOF:
    return true;
  default:
    return false;
  }
}

void JpegMessage(j_common_ptr Info, int Level) {
  if (Level < 0 && GuessesPixels(Info->err->msg_code))
    JpegError(Info);
}

void SourceStart(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr Info) {
  TJpegState* State = StateOf(reinterpret_cast<j_common_ptr>(Info));
  errno = 0;
  const std::size_t Got = std::fread(State->Buffer, 1, sizeof State->Buffer, State->File);
  if (Got == 0) {
    if (std::ferror(State->File)) {
      State->ReadError = errno == 0 ? EIO : errno;
      ERREXIT(Info, JERR_FILE_READ);
    }
    State->Cut = true;
    ERREXIT(Info, JERR_INPUT_EOF);
  }
  State->Source.next_input_byte = State->Buffer;
  State->Source.bytes_in_buffer = Got;
  return TRUE;
}

void SourceSkip(j_decompress_ptr Info, long Count) {
  jpeg_source_mgr& Source = *Info->src;
  while (Count > 0 && std::size_t(Count) > Source.bytes_in_buffer) {
    Count -= long(Source.bytes_in_buffer);
    SourceFill(Info);
  }
  if (Count > 0) {
    Source.next_input_byte += Count;
    Source.bytes_in_buffer -= std::size_t(Count);
  }
}

void SourceEnd(j_decompress_ptr) {}

// The most the library may take for a picture it must hold whole while decoding (a
// progressive one keeps all its coefficients): more is refused, not swapped to disk.
constexpr long MaxLibraryMemory = 400L * 1000 * 1000;

// The library's reduced decoding averages in the file's own levels, not in light: fine bright
// detail on dark comes out darker than the light it holds. Leaving it at least twice the size
// wanted leaves most of the averaging to the reduction here: the screen then differs from the
// one of the whole picture by a mean delta-E of 0.1 to 0.4 on photographs and 1 on a finely
// detailed painting, half as much as when decoded down to the size wanted itself, at little
// more cost.
constexpr unsigned DecodedMargin = 2;

bool StartReading(TJpegState* S) {
  if (setjmp(S->Jump))
    return false;
  jpeg_create_decompress(&S->Info);
  S->Info.client_data = S;
  S->Info.mem->max_memory_to_use = MaxLibraryMemory;
  S->Info.src = &S->Source;
  // Only the Exif segment is kept, for its orientation; everything else is skipped.
  jpeg_save_markers(&S->Info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&S->Info, TRUE);
  return true;
}

bool ChooseOutput(TJpegState* S, J_COLOR_SPACE Space, unsigned Denominator) {
  if (setjmp(S->Jump))
    return false;
  S->Info.out_color_space = Space;
  S->Info.scale_num = 1;
  S->Info.scale_denom = Denominator;
  S->Info.dct_method = JDCT_ISLOW;
  jpeg_calc_output_dimensions(&S->Info);
  return true;
}

// Decodes line by line straight into the picture, turned as its orientation says, through one
// line's buffer.
bool Decode(TJpegState* S, int Orientation, JSAMPLE* Row, TBitmap* Picture) {
  if (setjmp(S->Jump))
    return false;
  jpeg_start_decompress(&S->Info);
  const int W = int(S->Info.output_width), H = int(S->Info.output_height);
  const bool Grey = S->Info.output_components == 1;
  while (S->Info.output_scanline < S->Info.output_height) {
    const int Y = int(S->Info.output_scanline);
    JSAMPROW Rows[1] = {Row};
    jpeg_read_scanlines(&S->Info, Rows, 1);
    for (int X = 0; X < W; ++X) {
      const TColor Color =
          Grey ? TColor(Row[X]) * 0x010101
               : TColor(Row[3 * X]) | TColor(Row[3 * X + 1]) << 8 | TColor(Row[3 * X + 2]) << 16;
      int ToX = X, ToY = Y;
      OrientedPosition(Orientation, W, H, X, Y, &ToX, &ToY);
      Picture->SetPixel(ToX, ToY, Color);
    }
  }
  // Up to the end of the picture: a file cut after its last line is still a cut file.
  jpeg_finish_decompress(&S->Info);
  return true;
}

class TJpegReader {
public:
  TJpegReader(const std::string& FileName, std::FILE* File)
      : FFileName(FileName), FState(std::make_unique<TJpegState>()) {
    TJpegState* S = FState.get();
    S->File = File;
    S->Info.err = jpeg_std_error(&S->Errors);
    S->Errors.error_exit = JpegError;
    S->Errors.emit_message = JpegMessage;
    S->Source.init_source = SourceStart;
    S->Source.fill_input_buffer = SourceFill;
    S->Source.skip_input_data = SourceSkip;
    S->Source.resync_to_restart = jpeg_resync_to_restart;
    S->Source.term_source = SourceEnd;
    S->Source.next_input_byte = nullptr;
    S->Source.bytes_in_buffer = 0;
  }
  ~TJpegReader() { jpeg_destroy_decompress(&FState->Info); }
  TJpegReader(const TJpegReader&) = delete;
  TJpegReader& operator=(const TJpegReader&) = delete;

  TBitmap Read(const TWantedSize* Wanted) {
    TJpegState* S = FState.get();
    if (!StartReading(S))
      Fail();
    J_COLOR_SPACE Space = JCS_RGB;
    switch (S->Info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      Space = JCS_GRAYSCALE;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      Refuse(TRefusal::NotRead, "its colours are CMYK, for printing; save it with RGB colours");
    default:
      Refuse(TRefusal::NotRead, "its " + std::to_string(S->Info.num_components) +
                                    " colour components are not RGB or grey");
    }
    const int W = int(S->Info.image_width), H = int(S->Info.image_height);
    CheckPictureSize(TPictureFormat::Jpeg, FFileName, S->Info.image_width, S->Info.image_height);
    const int Orientation = FindOrientation();
    const bool Turned = OrientationTransposes(Orientation);
    const TPictureSize Seen = Turned ? TPictureSize{H, W} : TPictureSize{W, H};

    // Where a smaller picture is wanted, the library decodes it at 1/2, 1/4 or 1/8 of its size,
    // the smallest of them that still leaves DecodedMargin times the size wanted, and the rest
    // is reduced here.
    const bool Reducing = ReductionWanted(Wanted, Seen);
    const TPictureSize To = Reducing ? (*Wanted)(Seen) : Seen;
    unsigned Denominator = 1;
    for (unsigned D = 2; D <= 8 && Reducing; D *= 2)
      if ((Seen.Width + D - 1) / D >= DecodedMargin * unsigned(To.Width) &&
          (Seen.Height + D - 1) / D >= DecodedMargin * unsigned(To.Height))
        Denominator = D;
    if (!ChooseOutput(S, Space, Denominator))
      Fail();
    const int OutW = int(S->Info.output_width), OutH = int(S->Info.output_height);
    TBitmap Picture = Turned ? TBitmap(OutH, OutW) : TBitmap(OutW, OutH);
    std::vector<JSAMPLE> Row(std::size_t(OutW) * std::size_t(S->Info.output_components));
    if (!Decode(S, Orientation, Row.data(), &Picture))
      Fail();
    if (Reducing && To.Width <= Picture.Width() && To.Height <= Picture.Height() &&
        !(To == TPictureSize{Picture.Width(), Picture.Height()}))
      return Reduced(Picture, To);
    return Picture;
  }

private:
  // The first Exif segment's orientation.
  int FindOrientation() const {
    static const unsigned char Exif[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr M = FState->Info.marker_list; M != nullptr; M = M->next)
      if (M->marker == JPEG_APP0 + 1 && M->data_length >= sizeof Exif &&
          std::memcmp(M->data, Exif, sizeof Exif) == 0)
        return ExifOrientation(M->data, M->data_length);
    return 1;
  }

  [[noreturn]] void Fail() const {
    const TJpegState& S = *FState;
    if (S.ReadError != 0)
      throw EInOutError(FFileName, SystemErrorText(S.ReadError, false));
    if (S.Cut || S.Code == JWRN_JPEG_EOF)
      Refuse(TRefusal::Damaged, "the file ends before the picture does");
    switch (S.Code) {
    case JERR_OUT_OF_MEMORY:
      throw std::bad_alloc();
    case JERR_NO_BACKING_STORE:
      Refuse(TRefusal::NotRead, "decoding it takes more than " +
                                    std::to_string(MaxLibraryMemory / 1000000) +
                                    " MB (a progressive picture this large)");
    case JERR_ARITH_NOTIMPL:
      Refuse(TRefusal::NotRead,
             "it is arithmetic-coded, which this program's JPEG library does not decode");
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_SOF_UNSUPPORTED:
      Refuse(TRefusal::NotRead, S.Message);
    default:
      Refuse(TRefusal::Damaged, S.Message);
    }
  }

  [[noreturn]] void Refuse(TRefusal Refusal, const std::string& Reason) const {
    throw PictureRefusal(TPictureFormat::Jpeg, Refusal, FFileName, Reason);
  }

  std::string FFileName;
  std::unique_ptr<TJpegState> FState;
};

} // namespace

TBitmap ReadJpegFile(std::FILE* File, const std::string& FileName, const TWantedSize* Wanted) {
  return TJpegReader(FileName, File).Read(Wanted);
}

TBitmap LoadJpegFile(const std::string& FileName) {
  return ReadJpegFile(OpenForReading(FileName).get(), FileName);
}

} // namespace quorvel
