/*
 * Turns PNG and JPEG bytes into RGBA pixels, edits those pixels and encodes them again. Encoded
 * bytes pass through Check, which walks the container and applies the size limits, before Decode
 * hands them to libpng or SDL_image; Adopt then installs the result. A texture from FromAsset
 * starts with just its size and its file path, and Materialise fills in the pixels when a method
 * needs them, so code that touches pixels_ must first make sure resident_ is true. Edits end in
 * Changed, which raises the version and cuts the link to the file. Textures share a uid counter
 * and a mutex-guarded list of released uids, which the destructor fills and TakeReleased empties.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Counts from 1, and every constructor, the copy constructor included, takes a fresh number, so
// two textures don't share a uid.
std::atomic<uint64_t> g_nextUid{1};
// Far above any real picture within the decoded limit; keeps sizes inside SDL's int lengths.
constexpr size_t kMaxEncodedBytes = size_t{256} * 1024 * 1024;
// Held by the destructor while it appends to g_released and by TakeReleased while it empties it.
std::mutex g_releasedMutex;
std::vector<uint64_t> g_released;
// Textures held by static objects of other files may go after the list above at exit; the
// sentinel is destroyed before the list, and from then on a release is simply not recorded.
std::atomic<bool> g_releasedAlive{false};
struct ReleasedSentinel {
    ReleasedSentinel() { g_releasedAlive = true; }
    ~ReleasedSentinel() { g_releasedAlive = false; }
    ReleasedSentinel(const ReleasedSentinel&) = delete;
    ReleasedSentinel& operator=(const ReleasedSentinel&) = delete;
} g_releasedSentinel;

// Clamps before scaling, so values outside 0..1 saturate rather than wrap, and rounds to nearest:
// 0.5 gives 127.5, which becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}

enum class Format { Png, Jpeg };

// Sizes as the file states them, not yet checked. They are 64 bits wide so that a PNG's full
// 32-bit values fit, and they may be narrowed to int after CheckSize has passed them.
struct Header {
    Format format = Format::Png;
    uint64_t width = 0, height = 0;
};

// Big-endian, as PNG stores its numbers. The bytes are widened to unsigned before the shift
// because a first byte of 0x80 or more would not fit a signed int. The caller must have checked
// that four bytes are there.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// Big-endian, as JPEG stores its lengths and sizes: 0x01 0x2C gives 300. The caller checks that
// two bytes are there.
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Walks the PNG chunks: the size comes from IHDR, and every chunk must fit up to IEND, so a file
// cut short is refused before libpng sees it.
bool ReadPngHeader(std::span<const uint8_t> b, Header& h, std::string& error) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length test comes first so that memcmp does not read past a shorter input.
    if (b.size() < 8 || std::memcmp(b.data(), kSig, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    size_t pos = 8;
    bool sawHeader = false;
    while (true) {
        // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum. pos
        // never passes b.size(), so the unsigned subtraction can't wrap.
        if (b.size() - pos < 12) {
            error = "truncated PNG picture (no IEND chunk)";
            return false;
        }
        uint64_t len = Be32(&b[pos]);
        const uint8_t* type = &b[pos + 4];
        // Compares with what is left instead of adding to pos. With 24 bytes left, a chunk may
        // hold at most 12 bytes of data, so a length of 13 is refused.
        if (len > b.size() - pos - 12) {
            error = "truncated PNG picture (a chunk runs past the end)";
            return false;
        }
        // The first chunk must be IHDR, and its data must reach at least over the width and the
        // height, 4 bytes each, before they are read.
        if (!sawHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || len < 8) {
                error = "corrupt PNG picture (no IHDR chunk)";
                return false;
            }
            h.width = Be32(&b[pos + 8]);
            h.height = Be32(&b[pos + 12]);
            sawHeader = true;
        }
        // The walk stops here, so bytes after IEND are not looked at. Chunk checksums are not
        // compared in this walk either.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        // From the signature's end at 8, a 13-byte IHDR moves pos to 8 + 12 + 13 = 33, the start
        // of the next chunk.
        pos += 12 + len;
    }
    h.format = Format::Png;
    return true;
}

// The start-of-frame markers, whose segments hold the picture size. The three codes left out lie
// in the same range but mean something else: C4 is Huffman tables, C8 is reserved and CC is
// arithmetic-coding conditioning.
bool IsSofMarker(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the JPEG markers to the end-of-image marker. libjpeg fills a picture cut off in its
// entropy-coded data with grey without failing, so a missing EOI is how truncation shows.
bool ReadJpegHeader(std::span<const uint8_t> b, Header& h, std::string& error) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        error = "not a JPEG picture";
        return false;
    }
    size_t pos = 2;
    bool sawFrame = false;
    while (true) {
        while (pos < b.size() && b[pos] != 0xFF)
            ++pos;  // tolerate stray bytes between segments, as decoders do
        // A marker may be preceded by any number of 0xFF fill bytes, so the whole run is skipped
        // and the next byte is the marker code.
        while (pos < b.size() && b[pos] == 0xFF)
            ++pos;
        if (pos >= b.size()) {
            error = "truncated JPEG picture (no end-of-image marker)";
            return false;
        }
        uint8_t marker = b[pos++];
        if (marker == 0xD9) break;
        // These markers (start of image, TEM and the restart markers) stand alone with no length
        // field, so reading one would take unrelated bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (b.size() - pos < 2) {
            error = "truncated JPEG picture";
            return false;
        }
        uint16_t len = Be16(&b[pos]);
        // The length counts its own two bytes, so anything below 2 is corrupt. pos stays on the
        // length field, which makes pos += len below land just after the segment.
        if (len < 2 || len > b.size() - pos) {
            error = "truncated JPEG picture (a segment runs past the end)";
            return false;
        }
        if (IsSofMarker(marker)) {
            // Seven bytes reach to the end of the width: 2 of length, 1 of sample precision, 2 of
            // height and 2 of width. Height comes before width in the file.
            if (len < 7) {
                error = "corrupt JPEG picture (short frame header)";
                return false;
            }
            h.height = Be16(&b[pos + 3]);
            h.width = Be16(&b[pos + 5]);
            sawFrame = true;
        }
        pos += len;
        // A start-of-scan segment is followed by picture data that has no length, so its end has
        // to be searched for.
        if (marker == 0xDA) {
            if (!sawFrame) {
                error = "corrupt JPEG picture (scan before frame header)";
                return false;
            }
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte) or a restart marker
            // inside it; any other marker ends the scan.
            while (pos + 1 < b.size()) {
                // Stops with pos on the 0xFF, so the outer loop reads that marker as usual. This
                // is how files with several scans, such as progressive ones, are followed through
                // to the end.
                if (b[pos] == 0xFF && b[pos + 1] != 0x00 &&
                    !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7))
                    break;
                ++pos;
            }
            if (pos + 1 >= b.size()) {
                error = "truncated JPEG picture (picture data cut off)";
                return false;
            }
        }
    }
    // Reached when the end marker comes before any frame header: FF D8 FF D9 is a complete walk
    // with no picture in it.
    if (!sawFrame) {
        error = "corrupt JPEG picture (no frame header)";
        return false;
    }
    h.format = Format::Jpeg;
    return true;
}

// The sides are limited before they are multiplied, so the product can't overflow. A 4096x4096
// picture takes exactly 67108864 bytes, which equals kMaxDecodedBytes and passes.
bool CheckSize(uint64_t w, uint64_t h, std::string& error) {
    if (w == 0 || h == 0) {
        error = "picture has no pixels";
        return false;
    }
    if (w > Texture::kMaxDimension || h > Texture::kMaxDimension) {
        error = "picture too large (" + std::to_string(w) + "x" + std::to_string(h) + "; at most " +
                std::to_string(Texture::kMaxDimension) + "x" +
                std::to_string(Texture::kMaxDimension) + ")";
        return false;
    }
    if (w * h * 4 > Texture::kMaxDecodedBytes) {
        error = "picture too large (" + std::to_string(w * h * 4) + " bytes decoded)";
        return false;
    }
    return true;
}

// Straight into `out`: libpng's simplified reader writes the RGBA rows in place.
bool DecodePng(std::span<const uint8_t> bytes, const Header& header, int& w, int& h,
               std::vector<uint8_t>& out, std::string& error) {
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("corrupt picture: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // The limits were applied to the sizes from ReadPngHeader, while the buffer below is sized
    // from libpng's. Requiring them to agree makes the limits hold for the allocation too.
    if (image.width != header.width || image.height != header.height) {
        error = "corrupt PNG picture (its sizes disagree)";
        png_image_free(&image);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    // The null background and colormap are not needed for RGBA output, and a row stride of 0 means
    // tightly packed rows from the top.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        error = std::string("corrupt picture: ") + image.message;
        png_image_free(&image);
        // A failed read may have written some rows, so the partial picture is dropped.
        out.clear();
        return false;
    }
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// SDL_image decodes; the one conversion writes into `out`.
bool DecodeJpeg(std::span<const uint8_t> bytes, int& w, int& h, std::vector<uint8_t>& out,
                std::string& error) {
    // The cast to int holds because Check has already refused input above kMaxEncodedBytes. The
    // stream reads from `bytes` without copying, so they must stay alive until it is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("can't read the bytes: ") + SDL_GetError();
        return false;
    }
    // The JPEG decoder itself: IMG_LoadTyped_RW picks one by what it finds in the bytes (an SVG
    // drawing behind JPEG markers, or any other format it knows, would be decoded as well).
    SDL_Surface* surface = IMG_LoadJPG_RW(rw);
    // IMG_LoadJPG_RW leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    if (!surface) {
        error = std::string("corrupt picture: ") + IMG_GetError();
        return false;
    }
    // Checks the size the decoder actually produced, since the earlier check saw just the one in
    // the file's header, and does so before the output is allocated.
    if (!CheckSize(static_cast<uint64_t>(surface->w), static_cast<uint64_t>(surface->h), error)) {
        SDL_FreeSurface(surface);
        return false;
    }
    w = surface->w;
    h = surface->h;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SDL_LockSurface(surface);
    // Surface rows may be padded, so its own pitch is passed for the source, while the output is
    // packed at w * 4 bytes a row.
    int rc = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                               SDL_PIXELFORMAT_RGBA32, out.data(), w * 4);
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = std::string("can't convert the picture: ") + SDL_GetError();
        out.clear();
        return false;
    }
    return true;
}

// Checks the headers and sizes of picture bytes without decoding them.
bool Check(std::span<const uint8_t> bytes, Header& header, std::string& error) {
    // A quick look to choose the walker. ReadPngHeader still compares the full eight-byte
    // signature.
    bool png = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P';
    bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (bytes.empty()) {
        error = "no picture bytes";
        return false;
    }
    if (!png && !jpeg) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (bytes.size() > kMaxEncodedBytes) {
        error = "picture file too large (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (png ? !ReadPngHeader(bytes, header, error) : !ReadJpegHeader(bytes, header, error))
        return false;
    return CheckSize(header.width, header.height, error);
}

// Check runs first, so neither decoder is given bytes that failed the header walk or the limits.
bool Decode(std::span<const uint8_t> bytes, int& w, int& h, std::vector<uint8_t>& out,
            std::string& error) {
    Header header;
    if (!Check(bytes, header, error)) return false;
    const bool png = header.format == Format::Png;
    return png ? DecodePng(bytes, header, w, h, out, error) : DecodeJpeg(bytes, w, h, out, error);
}

// An SDL_RWops that appends what is written to a byte vector.
size_t VectorWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size * count);
    return count;
}
Sint64 VectorSize(SDL_RWops* rw) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}
// Ignores the offset and origin, because writes can only append: the position reported is the end
// of the data.
Sint64 VectorSeek(SDL_RWops* rw, Sint64, int) {
    return VectorSize(rw);
}
// Frees the stream object alone; the vector belongs to Encode and is returned by it.
int VectorClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Wraps the texture's pixels in a surface and lets `save` write it to a stream that appends to
// `out`. `save` must return 0 on success and must close the stream, since nothing here does. An
// empty result means failure.
template <class Save>
std::vector<uint8_t> Encode(const Texture& t, Save&& save) {
    std::vector<uint8_t> out;
    // The surface borrows the pixels without copying, so they must not move until it is freed. The
    // const_cast is there for SDL's signature. Calling pixels() also decodes a deferred texture.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels().data()), t.width(),
                                           t.height(), 32, t.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("Texture: can't encode: ") + SDL_GetError());
        return out;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return out;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->write = VectorWrite;
    rw->size = VectorSize;
    rw->seek = VectorSeek;
    rw->close = VectorClose;
    if (save(s, rw) != 0) {
        Log::Error(std::string("Texture: can't encode: ") + IMG_GetError());
        out.clear();
    }
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

Color32 Color32::From(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// The pixels are allocated before Fill because, for a resident texture, Fill overwrites the bytes
// that exist and does not grow the buffer.
Texture::Texture(int width, int height, Color32 fill)
    : width_(std::clamp(width, 1, kMaxDimension)),
      height_(std::clamp(height, 1, kMaxDimension)),
      uid_(g_nextUid++) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    Fill(fill);
}

// version_ and uploaded_ are left at their defaults, since the copy has no device copy yet. A
// shared uid would make one texture's destruction release the other's device copy. Copying a
// deferred texture copies its path, so each decodes from the file for itself.
Texture::Texture(const Texture& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      resident_(other.resident_),
      source_(other.source_),
      uid_(g_nextUid++) {}

// Frees nothing on the device; it queues the uid for the renderer to collect. Textures that were
// never marked as uploaded leave no entry.
Texture::~Texture() {
    if (uploaded_) {
        std::lock_guard lock(g_releasedMutex);
        g_released.push_back(uid_);
    }
}

// Swaps in an empty list under the lock, so each uid is handed out once.
std::vector<uint64_t> Texture::TakeReleased() {
    std::lock_guard lock(g_releasedMutex);
    return std::exchange(g_released, {});
}

// The 1x1 texture is a placeholder that LoadImage replaces; it is discarded when decoding fails.
std::shared_ptr<Texture> Texture::FromBytes(std::span<const uint8_t> bytes, std::string* error) {
    auto t = std::make_shared<Texture>(1, 1);
    if (!t->LoadImage(bytes, error)) return nullptr;
    return t;
}

namespace {

// Only a regular file, and at most the encoded-size limit: a FIFO would block the frame for ever.
bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& error) {
    std::string why;
    std::optional<std::string> text = ReadRegularFile(file, kMaxEncodedBytes, why);
    if (!text) {
        error = "can't read picture file " + file.string() + ": " + why;
        return false;
    }
    bytes.assign(text->begin(), text->end());
    return true;
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFile(file, bytes, why)) {
        Log::Error("Texture: " + why);
        if (error) *error = why;
        return nullptr;
    }
    auto t = std::make_shared<Texture>(1, 1);
    // Calls Adopt instead of LoadImage so that the failure is logged once, with the file's name.
    if (!t->Adopt(bytes, why)) {
        Log::Error("Texture: " + file.string() + ": " + why);
        if (error) *error = why;
        return nullptr;
    }
    return t;
}

// Reads and checks the whole file but keeps none of its bytes. The texture returned knows its size
// at once, while its pixels wait for Materialise.
std::shared_ptr<Texture> Texture::FromAsset(const std::filesystem::path& file, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    Header header;
    if (!ReadFile(file, bytes, why) || !Check(bytes, header, why)) {
        // A reason from ReadFile already holds the path and one from Check does not, so the path
        // is added just when it is absent.
        if (why.find(file.string()) == std::string::npos) why = file.string() + ": " + why;
        Log::Error("Texture: " + why);
        if (error) *error = why;
        return nullptr;
    }
    auto t = std::make_shared<Texture>(1, 1);
    // The fields are set directly, not through Changed, which would clear source_ and leave
    // nothing to decode from.
    t->width_ = static_cast<int>(header.width);
    t->height_ = static_cast<int>(header.height);
    t->pixels_ = {};
    t->resident_ = false;
    t->source_ = file;
    return t;
}

// Logs nothing, unlike the loading functions, and writes the sizes on success alone.
bool Texture::Probe(std::span<const uint8_t> bytes, int* width, int* height, std::string* error) {
    Header header;
    std::string why;
    if (!Check(bytes, header, why)) {
        if (error) *error = why;
        return false;
    }
    if (width) *width = static_cast<int>(header.width);
    if (height) *height = static_cast<int>(header.height);
    return true;
}

void Texture::Materialise() const {
    if (resident_) return;
    // Set before the work, and left set on failure, so a file that can't be decoded is tried once
    // and not at every access.
    resident_ = true;
    std::vector<uint8_t> bytes;
    std::string why;
    int w = 0, h = 0;
    // `why` stays empty only if all three steps succeed. A different size counts as failure
    // because width_ and height_ have already been given to callers and index the buffer.
    if (ReadFile(source_, bytes, why) && Decode(bytes, w, h, pixels_, why) &&
        (w != width_ || h != height_))
        why = "the picture changed size in its file";
    if (why.empty()) {
        Log::Info("Texture: decoded " + source_.string() + " (" + std::to_string(width_) + "x" +
                  std::to_string(height_) + ")");
    } else {
        Log::Error("Texture: " + why + " (" + source_.string() + "); drawn transparent");
        // Fills the size already promised, so pixel lookups stay in range whatever length the
        // failed decode left behind.
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        // With no source, UploadPixels keeps these blank pixels instead of dropping them and
        // reading the bad file again.
        source_.clear();
    }
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (!resident_) Materialise();
    return pixels_;
}

// Converts as needed, calls `upload` once, then drops the pixels if source_ still names their
// file. The pointer given to `upload` must not be kept, as the buffer may be swapped back or freed
// straight afterwards.
void Texture::UploadPixels(uint32_t sdlFormat,
                           const std::function<void(const void* pixels)>& upload) const {
    if (!resident_) Materialise();
    const int pitch = width_ * 4;
    // ARGB8888 words are the RGBA32 bytes with red and blue swapped on little-endian machines.
    const bool swap = sdlFormat == SDL_PIXELFORMAT_ARGB8888 && SDL_BYTEORDER == SDL_LIL_ENDIAN;
    // Swapping twice restores the original order, which is what allows the conversion to be done
    // in place.
    auto swapRedBlue = [this] {
        for (size_t i = 0; i + 3 < pixels_.size(); i += 4)
            std::swap(pixels_[i], pixels_[i + 2]);
    };
    if (sdlFormat == SDL_PIXELFORMAT_RGBA32) {
        upload(pixels_.data());
    } else if (swap) {
        swapRedBlue();
        upload(pixels_.data());
        // Pixels with a source file are dropped below, so swapping them back would be wasted work.
        if (source_.empty()) swapRedBlue();
    } else {
        // Other formats go through a temporary copy. Its size and pitch assume 4 bytes a pixel.
        std::vector<uint8_t> converted(pixels_.size());
        SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_RGBA32, pixels_.data(), pitch, sdlFormat,
                          converted.data(), pitch);
        upload(converted.data());
    }
    // Its file holds them: the device copy is the one that stays.
    if (!source_.empty()) {
        // Swapping with an empty vector gives the memory back, whereas clear() would keep the
        // capacity.
        std::vector<uint8_t>().swap(pixels_);
        resident_ = false;
    }
}

bool Texture::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    if (!Adopt(bytes, why)) {
        Log::Error("Texture: " + why);
        if (error) *error = why;
        return false;
    }
    return true;
}

// Decodes into a local buffer and touches the members only after success, which is how a failed
// load leaves the old picture intact.
bool Texture::Adopt(std::span<const uint8_t> bytes, std::string& why) {
    int w = 0, h = 0;
    std::vector<uint8_t> decoded;
    if (!Decode(bytes, w, h, decoded, why)) return false;
    width_ = w;
    height_ = h;
    pixels_ = std::move(decoded);
    resident_ = true;
    Changed();
    return true;
}

bool Texture::Resize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        Log::Error("Texture: can't resize to " + std::to_string(width) + "x" +
                   std::to_string(height) + " (sizes are 1 to " + std::to_string(kMaxDimension) +
                   ")");
        return false;
    }
    // Nothing changes, so the version is not raised and a deferred picture stays undecoded.
    if (width == width_ && height == height_) return true;
    if (!resident_) Materialise();
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Source pixels per output pixel: shrinking 4 to 2 gives 2, enlarging 2 to 4 gives 0.5.
    const float sx = static_cast<float>(width_) / static_cast<float>(width);
    const float sy = static_cast<float>(height_) / static_cast<float>(height);
    // Reads through width_ and pixels_, so both must keep their old values until the loops are
    // done.
    const auto src = [this](int x, int y) {
        return &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) +
                         static_cast<size_t>(x)) *
                        4];
    };
    for (int y = 0; y < height; ++y) {
        // The halves map pixel centre to pixel centre. Shrinking 4 rows to 2, row 0 lands at 0.5 *
        // 2 - 0.5 = 0.5, midway between source rows 0 and 1. Enlarging 2 to 4, row 0 gives -0.25
        // and row 3 gives 1.25, which clamp to 0 and 1.
        float fy = std::clamp((static_cast<float>(y) + 0.5F) * sy - 0.5F, 0.0F,
                              static_cast<float>(height_ - 1));
        int y0 = static_cast<int>(fy);
        // On the last row both samples are the same row, which avoids reading past the end.
        int y1 = std::min(y0 + 1, height_ - 1);
        float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            float fx = std::clamp((static_cast<float>(x) + 0.5F) * sx - 0.5F, 0.0F,
                                  static_cast<float>(width_ - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, width_ - 1);
            float tx = fx - static_cast<float>(x0);
            const uint8_t* a = src(x0, y0);
            const uint8_t* b = src(x1, y0);
            const uint8_t* c = src(x0, y1);
            const uint8_t* d = src(x1, y1);
            uint8_t* o = &out[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                               static_cast<size_t>(x)) *
                              4];
            // Blends along x in the upper and lower rows, then between them along y. Values 100
            // and 200 with tx 0.25 give 125. Results stay between their inputs, so they fit a
            // byte. Alpha is blended like the colours, without weighting them by it.
            for (int k = 0; k < 4; ++k) {
                float top = static_cast<float>(a[k]) +
                            (static_cast<float>(b[k]) - static_cast<float>(a[k])) * tx;
                float bottom = static_cast<float>(c[k]) +
                               (static_cast<float>(d[k]) - static_cast<float>(c[k])) * tx;
                o[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(out);
    Changed();
    return true;
}

Color32 Texture::GetPixel(int x, int y) const {
    // Positions outside the picture read the nearest edge pixel, while SetPixel ignores them.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    if (!resident_) Materialise();
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each write raises the version and detaches the texture from its file, so use SetPixels to
// replace many pixels at once.
void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!resident_) Materialise();
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    Changed();
}

void Texture::Fill(Color32 c) {
    // Every byte is about to be overwritten, so a deferred picture gets a buffer without being
    // decoded from its file.
    if (!resident_) {
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        resident_ = true;
    }
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
    Changed();
}

// Refuses without logging and leaves the picture as it was. The sides are checked before they are
// multiplied, and the buffer is moved in, not copied.
bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    resident_ = true;
    Changed();
    return true;
}

std::vector<uint8_t> Texture::EncodeToPNG() const {
    // The final 1 makes SDL_image close the stream, which runs VectorClose and frees it, as Encode
    // requires.
    return Encode(*this, [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 1); });
}

// JPEG has no alpha channel, so transparency is lost. Quality outside 1..100 is clamped.
std::vector<uint8_t> Texture::EncodeToJPG(int quality) const {
    return Encode(*this, [quality](SDL_Surface* s, SDL_RWops* rw) {
        return IMG_SaveJPG_RW(s, rw, 1, std::clamp(quality, 1, 100));
    });
}

bool Texture::SavePNG(const std::filesystem::path& file) const {
    std::vector<uint8_t> png = EncodeToPNG();
    if (png.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, so the one test below catches a failed open, write or
    // flush.
    out.close();
    if (!out) {
        Log::Error("Texture: can't write " + file.string());
        return false;
    }
    return true;
}

}  // namespace engine
