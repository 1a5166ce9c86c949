#pragma once

#include "image/bitmap.h"
#include "image/picture_reduction.h"

#include <cstdio>
#include <string>

namespace quorvel {

// Reads a picture file into a 24-bit picture, whatever its kind: a PNG file, a GIF file (its
// first picture), a JPEG file (baseline or progressive, colour or grey, turned as its Exif
// orientation says) or a Windows bitmap. The kind is told by the file's first bytes, never by
// its name, so a PNG file saved as "title.bmp" still loads. A file of another known kind (WebP,
// TIFF ...) is refused naming its kind; anything else goes to the bitmap reader, whose errors
// then say why it is no bitmap.
//
// Every reader gives the file's own colours: no gamma, colour profile or premultiplication
// changes a value, a 16-bit channel gives its high byte, and alpha is ignored (a transparent
// pixel keeps the colour it was stored with), as in bitmaps. A JPEG file's colours are those
// the library decodes, with no colour profile applied; one in CMYK is refused. A damaged or
// truncated file is refused, never shown with guessed pixels; a picture larger than the readers'
// limits is refused before its pixels are allocated. Throws EInOutError when the file cannot be
// read, EInvalidGraphic when it cannot be taken in full. Only a regular file is opened, and opening
// never waits: a pipe or a device where a picture was expected is an EInOutError at once, never a
// wait for something to write to it.
TBitmap LoadPictureFile(const std::string& FileName);

// The same where a smaller picture will do: a picture that Wanted asks to be smaller comes
// reduced to the size it answers, each pixel the average of the area it covers in linear
// light, without the full-size picture being held where the file allows: a JPEG is decoded at
// 1/2, 1/4 or 1/8 of its size where that is still at least the size wanted, PNG and GIF lines
// are added up as they come (interlaced ones are held whole first), a bitmap is read whole and
// then reduced. Refuses what LoadPictureFile refuses.
TBitmap LoadPictureReduced(const std::string& FileName, const TWantedSize& Wanted);

// Whether the file loads as a picture now, for telling a file that is still being written.
// Never waits, as LoadPictureFile.
bool PictureReadable(const std::string& FileName);

// Each reader on its own; these open whatever the name names, a pipe too.
TBitmap LoadPngFile(const std::string& FileName);
TBitmap LoadGifFile(const std::string& FileName);
TBitmap LoadJpegFile(const std::string& FileName);
// The same on a file already open at its start; FileName names it in the messages. With
// Wanted, reduced as LoadPictureReduced says.
TBitmap ReadPngFile(std::FILE* File, const std::string& FileName,
                    const TWantedSize* Wanted = nullptr);
TBitmap ReadGifFile(std::FILE* File, const std::string& FileName,
                    const TWantedSize* Wanted = nullptr);
TBitmap ReadJpegFile(std::FILE* File, const std::string& FileName,
                     const TWantedSize* Wanted = nullptr);

// Why a picture file of a kind no reader takes (a WebP, a TIFF ...) is refused; its message
// starts with the kind's name ("WebP file not read").
inline constexpr const char* ReadFormatsText = "the pictures read are Windows bitmaps (BMP), PNG, "
                                               "GIF and JPEG files; save it as one of them";

// The file dialog's filter for every kind of picture the readers take.
inline constexpr const char* PictureFilter =
    "Pictures (*.bmp *.png *.gif *.jpg *.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
    "Windows Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|GIF (*.gif)|*.gif|"
    "JPEG (*.jpg *.jpeg)|*.jpg;*.jpeg";

} // namespace quorvel
