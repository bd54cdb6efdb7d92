#include "engine/render/scaled-decode.hpp"

#include <unistd.h>

#include "engine/render/image-decodes.hpp"
#include "engine/system/regular-file.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace engine {

// file-local helpers, named apart from those of the other files built in one unity unit
namespace scaled_decode_impl {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only regular files are read: a FIFO would block and a device would never end.
File openPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return File(f);
}

bool readExactly(std::FILE* f, unsigned char* out, std::size_t n) { return std::fread(out, 1, n, f) == n; }

unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
unsigned be16(const unsigned char* p) { return unsigned(p[0]) << 8 | unsigned(p[1]); }
std::uint32_t le32(const unsigned char* p) { return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16; }
std::uint32_t be32(const unsigned char* p) { return std::uint32_t(be16(p)) << 16 | std::uint32_t(be16(p + 2)); }

bool isJpegStart(const unsigned char* p, std::size_t n) { return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF; }

struct TjCloser {
    void operator()(void* h) const { tjDestroy(h); }
};
using Tj = std::unique_ptr<void, TjCloser>;

// The EXIF orientation in an APP1 payload ("Exif\0\0" and a TIFF block); 1 when absent or odd.
int exifOrientation(const std::vector<unsigned char>& app1) {
    ExifData* ed = exif_data_new_from_data(app1.data(), unsigned(app1.size()));
    if (!ed) return 1;
    int orientation = 1;
    if (ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
        if (e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2) {
            const int v = exif_get_short(e->data, exif_data_get_byte_order(ed));
            if (v >= 1 && v <= 8) orientation = v;
        }
    }
    exif_data_unref(ed);
    return orientation;
}

// The markers of a JPEG up to its first scan, read segment by segment: the tables and the
// frame header are kept and handed to libjpeg-turbo to read the size; application and
// comment segments (EXIF thumbnails, colour profiles: often most of the header's bytes) are
// skipped, except the EXIF block that holds the orientation.
std::optional<PictureHeader> readJpegHeader(std::FILE* f) {
    // tables of a real picture take a few kilobytes; a header past this is not a picture's
    constexpr std::size_t kMaxTables = std::size_t(1) << 20;
    std::vector<unsigned char> kept = {0xFF, 0xD8};
    std::vector<unsigned char> exif;
    if (std::fseek(f, 2, SEEK_SET) != 0) return std::nullopt;
    for (;;) {
        int c = std::fgetc(f);
        if (c != 0xFF) return std::nullopt;
        while (c == 0xFF) c = std::fgetc(f);  // fill bytes
        if (c == EOF) return std::nullopt;
        const int marker = c;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD8 || marker == 0xD9) return std::nullopt;           // no frame before the end
        unsigned char len[2];
        if (!readExactly(f, len, 2)) return std::nullopt;
        const unsigned length = be16(len);
        if (length < 2) return std::nullopt;
        const std::size_t payload = length - 2;
        const bool application = (marker >= 0xE0 && marker <= 0xEF && marker != 0xEE) || marker == 0xFE;
        if (application) {
            if (marker == 0xE1 && exif.empty() && payload > 6) {
                exif.resize(payload);
                if (!readExactly(f, exif.data(), payload)) return std::nullopt;
                if (std::memcmp(exif.data(), "Exif\0\0", 6) != 0) exif.clear();
            } else if (std::fseek(f, long(payload), SEEK_CUR) != 0) {
                return std::nullopt;
            }
            continue;
        }
        if (kept.size() + 4 + payload > kMaxTables) return std::nullopt;
        const std::size_t at = kept.size();
        kept.resize(at + 4 + payload);
        kept[at] = 0xFF;
        kept[at + 1] = std::uint8_t(marker);
        kept[at + 2] = len[0];
        kept[at + 3] = len[1];
        if (!readExactly(f, kept.data() + at + 4, payload)) return std::nullopt;
        if (marker == 0xDA) break;  // the first scan: everything the header needs is read
    }
    Tj tj(tjInitDecompress());
    if (!tj) return std::nullopt;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), kept.data(), static_cast<unsigned long>(kept.size()), &w, &h, &subsamp, &colorspace) != 0 ||
        w <= 0 || h <= 0)
        return std::nullopt;
    PictureHeader out;
    out.width = w;
    out.height = h;
    out.jpeg = true;
    if (!exif.empty()) out.orientation = exifOrientation(exif);
    return out;
}

// Sizes from the fixed headers of the other common formats; nullopt when the bytes are
// none of them (or a damaged one).
std::optional<PictureHeader> readOtherHeader(const unsigned char* b, std::size_t n, bool& recognised) {
    recognised = true;
    PictureHeader out;
    long long w = 0, h = 0;
    if (n >= 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
        if (std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
        w = be32(b + 16);
        h = be32(b + 20);
    } else if (n >= 10 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        w = le16(b + 6);
        h = le16(b + 8);
    } else if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        if (le32(b + 14) == 12) {  // the old, 16-bit core header
            w = le16(b + 18);
            h = le16(b + 20);
        } else {
            w = std::int32_t(le32(b + 18));
            h = std::int32_t(le32(b + 22));
            if (h < 0) h = -h;  // stored top-down
        }
    } else if (n >= 30 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) {
        if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
            w = le16(b + 26) & 0x3FFF;
            h = le16(b + 28) & 0x3FFF;
        } else if (std::memcmp(b + 12, "VP8L", 4) == 0 && b[20] == 0x2F) {
            const std::uint32_t bits = le32(b + 21);
            w = (bits & 0x3FFF) + 1;
            h = ((bits >> 14) & 0x3FFF) + 1;
        } else if (std::memcmp(b + 12, "VP8X", 4) == 0) {
            w = (std::uint32_t(le16(b + 24)) | std::uint32_t(b[26]) << 16) + 1;
            h = (std::uint32_t(le16(b + 27)) | std::uint32_t(b[29]) << 16) + 1;
        } else {
            return std::nullopt;
        }
    } else {
        recognised = false;
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return std::nullopt;
    out.width = int(w);
    out.height = int(h);
    return out;
}

// A decoded surface in 32-bit ARGB, marked not to blend when it has no transparency.
SDL_Surface* asArgb(SDL_Surface* s) {
    if (!s) return nullptr;
    const bool opaque = isOpaque(s);
    SDL_Surface* out = s;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!out) return nullptr;
    }
    SDL_SetSurfaceBlendMode(out, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return out;
}

// A picture of another format asked for at fewer eighths of its size is stretched down to
// that size, by the same linear filter that draws a picture scaled onto a target: the
// result holds the pixels a scaled draw of the whole picture would have put there.
SDL_Surface* shrunkToEighths(SDL_Surface* s, int eighths) {
    if (!s || eighths >= 8 || s->format->format != SDL_PIXELFORMAT_ARGB8888) return s;
    const tjscalingfactor factor{std::max(eighths, 1), 8};
    const int w = TJSCALED(s->w, factor), h = TJSCALED(s->h, factor);
    if (w <= 0 || h <= 0 || (w == s->w && h == s->h)) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return s;
    if (SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return s;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(s, &mode);
    SDL_SetSurfaceBlendMode(out, mode);
    SDL_FreeSurface(s);
    return out;
}

// An 8-bit RGB or RGBA PNG read by libpng straight into 32-bit ARGB, row by row: SDL_image
// would give 24-bit pixels first and a second whole copy once converted (some 26 MB at once
// for a 2560 x 1440 splash). nullptr for any other kind of PNG (palette, grey, 16-bit,
// interlaced, a transparent colour) or a damaged one: SDL_image reads those.
SDL_Surface* decodePlainPng(const std::string& path) {
    File f = openPicture(path);
    if (!f) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    SDL_Surface* volatile out = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        if (out) SDL_FreeSurface(out);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return nullptr;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const bool plain = png_get_bit_depth(png, info) == 8 &&
                       (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                       png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (plain) out = SDL_CreateRGBSurfaceWithFormat(0, int(w), int(h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    // ARGB8888 lies in memory as B, G, R, A on a little-endian machine
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        png_set_bgr(png);
        if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_read_update_info(png, info);
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, static_cast<png_bytep>(out->pixels) + std::size_t(y) * std::size_t(out->pitch), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    SDL_SetSurfaceBlendMode(out, type == PNG_COLOR_TYPE_RGB ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return out;
}

bool withinLimit(long long w, long long h, long long maxPixels) { return w > 0 && h > 0 && w * h <= maxPixels; }

SDL_Surface* decodeJpeg(const std::string& path, int eighthsAsked, long long maxPixels) {
    std::vector<unsigned char> data;
    {
        File f = openPicture(path);
        if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return nullptr;
        const long size = std::ftell(f.get());
        if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return nullptr;
        data.resize(std::size_t(size));
        if (!readExactly(f.get(), data.data(), data.size())) return nullptr;
    }
    Tj tj(tjInitDecompress());
    if (!tj) return nullptr;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data.data(), static_cast<unsigned long>(data.size()), &w, &h, &subsamp, &colorspace) != 0 ||
        !withinLimit(w, h, maxPixels))
        return nullptr;
    const int eighths = std::clamp(eighthsAsked, 1, 8);
    const tjscalingfactor factor{eighths, 8};
    const int sw = TJSCALED(w, factor), sh = TJSCALED(h, factor);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // ARGB8888 is a packed format: its bytes in memory run B, G, R, A on a little-endian machine.
    const int pixelFormat = SDL_BYTEORDER == SDL_LIL_ENDIAN ? TJPF_BGRA : TJPF_ARGB;
    // The library's default transform and upsampling, as SDL_image uses it: a picture decoded
    // here at full size has the pixels it had before. A progressive file with an absurd number
    // of scans is refused rather than decoded for minutes.
    const int flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(tj.get(), data.data(), static_cast<unsigned long>(data.size()), static_cast<unsigned char*>(s->pixels), sw,
                      s->pitch, sh, pixelFormat, flags) != 0 &&
        tjGetErrorCode(tj.get()) != TJERR_WARNING) {
        // what libjpeg-turbo cannot bring to RGB (a CMYK picture) SDL_image may still read
        SDL_FreeSurface(s);
        SDL_Surface* whole = IMG_Load(path.c_str());
        if (whole && !withinLimit(whole->w, whole->h, maxPixels)) {
            SDL_FreeSurface(whole);
            return nullptr;
        }
        return asArgb(whole);
    }
    // a truncated file keeps what was decoded of it, as SDL_image does
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
}

}  // namespace scaled_decode_impl

using namespace scaled_decode_impl;

std::optional<PictureHeader> readPictureHeader(const std::string& path) {
    File f = openPicture(path);
    if (!f) return std::nullopt;
    unsigned char head[32] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f.get());
    if (isJpegStart(head, n)) return readJpegHeader(f.get());
    bool recognised = false;
    auto other = readOtherHeader(head, n, recognised);
    if (recognised) return other;
    f.reset();
    // a format without a header read here (TGA, PCX, ...): its decoder says
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    PictureHeader out;
    out.width = s->w;
    out.height = s->h;
    SDL_FreeSurface(s);
    return out;
}

int jpegDecodeEighths(int width, int height, int minWidth, int minHeight) {
    if (minWidth <= 0 && minHeight <= 0) return 8;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int e = 1; e < 8; ++e) {
        bool offered = false;
        for (int i = 0; factors && i < count; ++i) offered = offered || factors[i].num * 8 == e * factors[i].denom;
        const tjscalingfactor f{e, 8};
        if (offered && TJSCALED(width, f) >= minWidth && TJSCALED(height, f) >= minHeight) return e;
    }
    return 8;
}

SDL_Surface* decodePictureScaled(const std::string& path, int minWidth, int minHeight, long long maxPixels) {
    const auto header = readPictureHeader(path);
    if (!header || !withinLimit(header->width, header->height, maxPixels)) return nullptr;
    const int eighths = header->jpeg ? jpegDecodeEighths(header->width, header->height, minWidth, minHeight) : 8;
    return decodePictureAtEighths(path, eighths, maxPixels);
}

SDL_Surface* decodePictureAtEighths(const std::string& path, int eighths, long long maxPixels) {
    const auto header = readPictureHeader(path);
    if (!header || !withinLimit(header->width, header->height, maxPixels)) return nullptr;
    if (header->jpeg) return decodeJpeg(path, eighths, maxPixels);
    if (SDL_Surface* png = decodePlainPng(path)) return shrunkToEighths(png, eighths);
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s && !withinLimit(s->w, s->h, maxPixels)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return shrunkToEighths(asArgb(s), eighths);
}

namespace scaled_decode_impl {

// A PNG's chunks, walked by their lengths, reach the end chunk: a file cut short does not.
bool pngIsComplete(std::FILE* f) {
    if (std::fseek(f, 8, SEEK_SET) != 0) return false;
    for (;;) {
        unsigned char head[8];
        if (!readExactly(f, head, 8)) return false;
        const std::uint32_t length = be32(head);
        if (length > 0x7fffffffu) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
        // the chunk's data and its check sum; past the end of the file is caught by the next read
        if (std::fseek(f, long(length) + 4, SEEK_CUR) != 0) return false;
    }
}

}  // namespace scaled_decode_impl

bool jpegIsComplete(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 2) || b[0] != 0xff || b[1] != 0xd8) return false;
    // The segments before the first scan are skipped by their lengths (an EXIF thumbnail
    // in them has an end marker of its own)...
    for (;;) {
        if (!in.read(reinterpret_cast<char*>(b), 2) || b[0] != 0xff) return false;
        while (b[1] == 0xff)
            if (!in.read(reinterpret_cast<char*>(b + 1), 1)) return false;
        if (b[1] == 0xd9) return false;  // ends before any scan
        if (b[1] == 0x01 || (b[1] >= 0xd0 && b[1] <= 0xd7)) continue;
        if (!in.read(reinterpret_cast<char*>(b + 2), 2)) return false;
        const int length = b[2] << 8 | b[3];
        if (length < 2) return false;
        in.seekg(length - 2, std::ios::cur);
        if (!in) return false;
        if (b[1] == 0xda) break;
    }
    // ...then the compressed data, where a 0xFF byte is always followed by 0x00 or a
    // restart marker, must reach the end marker. What follows it (a camera's trailer) is
    // not the picture's. Read a chunk at a time: the file is never held whole.
    std::vector<char> chunk(1 << 20);
    bool afterFF = false;
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const std::size_t got = std::size_t(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            const auto c = static_cast<unsigned char>(chunk[i]);
            if (afterFF && c == 0xd9) return true;
            afterFF = c == 0xff;
        }
    }
    return false;
}


PictureCheck checkPictureFile(const std::string& path, long long maxPixels) {
    File f = openPicture(path);
    if (!f) return PictureCheck::Missing;
    f.reset();
    const auto header = readPictureHeader(path);
    if (!header) return PictureCheck::NotAPicture;
    // Before anything is decoded: a small file may claim billions of pixels.
    if (!withinLimit(header->width, header->height, maxPixels)) return PictureCheck::TooManyPixels;
    if (header->jpeg) {
        if (!jpegIsComplete(path)) return PictureCheck::CutShort;
    } else {
        File png = openPicture(path);
        unsigned char sig[8] = {};
        if (png && readExactly(png.get(), sig, 8) && std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) == 0 &&
            !pngIsComplete(png.get()))
            return PictureCheck::CutShort;
    }
    // Decoded at the smallest scale there is: damage past the headers shows, at little cost.
    SDL_Surface* s = decodePictureAtEighths(path, 1, maxPixels);
    if (!s) return PictureCheck::NotAPicture;
    SDL_FreeSurface(s);
    return PictureCheck::Whole;
}

}  // namespace engine
