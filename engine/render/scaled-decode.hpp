#pragma once
// Pictures read by their header first and decoded no larger than they are shown. A JPEG is
// decoded by libjpeg-turbo at the smallest of its scales (n/8) that still covers the size
// asked for: a 12-megapixel photo shown as a thumbnail costs an eighth of its rows and
// columns. A picture whose header claims more pixels than the caller allows is never
// decoded, so a small hostile file cannot make the program allocate gigabytes.
// Every function here is safe on any thread: none touches a renderer or global state.
#include <optional>
#include <string>

struct SDL_Surface;

namespace engine {

// Pictures with more pixels than this are refused: 8192 x 8192, more than any camera of a
// phone or tablet stores, and 256 MB once decoded.
inline constexpr long long kPictureMaxPixels = 64LL * 1024 * 1024;

struct PictureHeader {
    int width = 0;
    int height = 0;
    int orientation = 1;  // EXIF 1..8; 1 = shown as stored (formats without EXIF read 1)
    bool jpeg = false;    // a JPEG: decodePictureScaled can decode it at a fraction of its size
};

// The picture's size as stored and its EXIF orientation, from the header only (JPEG, PNG,
// GIF, BMP, WebP; other formats SDL_image reads are decoded to learn their size). nullopt
// when the file is missing, not a picture, or its header is damaged or claims a zero size.
std::optional<PictureHeader> readPictureHeader(const std::string& path);

// The libjpeg-turbo scale, as eighths (1..8), that a JPEG of width x height is decoded at to
// cover minWidth x minHeight: the smallest that still does, 8 (full size) when none smaller
// does or both are 0.
int jpegDecodeEighths(int width, int height, int minWidth, int minHeight);

// Decodes a picture lying as stored (the orientation is not applied). A JPEG is decoded at
// jpegDecodeEighths of its size (minWidth x minHeight in stored pixels; 0, 0 = full size);
// other formats are decoded whole. nullptr, without decoding, when the header's
// width * height exceeds maxPixels or the file is not a readable picture.
// The surface is 32-bit ARGB; an opaque picture has alpha 255 and is marked not to blend.
SDL_Surface* decodePictureScaled(const std::string& path, int minWidth, int minHeight,
                                 long long maxPixels = kPictureMaxPixels);
// The same at a scale already chosen: a JPEG at `eighths` (1..8) of its size; a picture of
// another format is decoded whole and, for fewer than 8, stretched down to that fraction of
// its size (rounded up) by the linear filter a scaled draw uses.
SDL_Surface* decodePictureAtEighths(const std::string& path, int eighths, long long maxPixels = kPictureMaxPixels);

// True when a JPEG file reaches its end-of-image marker after its first scan: a file cut
// short would otherwise decode with its lower part grey.
bool jpegIsComplete(const std::string& path);

enum class PictureCheck {
    Whole,
    Missing,        // no such regular file
    NotAPicture,    // not a picture, or damaged
    TooManyPixels,  // its header claims more than maxPixels; nothing was decoded
    CutShort,       // a JPEG that never reaches its end marker, a PNG without its end chunk
};

// Whether a picture file from outside (a download) can be shown: a regular file whose
// header is read first and held against the pixel limit before anything is decoded, that
// is whole, and that decodes (at its smallest scale).
PictureCheck checkPictureFile(const std::string& path, long long maxPixels = kPictureMaxPixels);

}  // namespace engine
