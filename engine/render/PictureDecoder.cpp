/*
 * Decodes a PNG or JPEG held in memory into an RGBA Texture no larger than asked, in slices that a
 * caller can spread over time. Begin probes the bytes, sets up the libpng or libjpeg reader and
 * sizes a Shrinker; each Step then feeds decoded rows to it until Finish turns its output into the
 * texture. Fail ends the work from any stage with a message. The readers point into bytes_, so it
 * must stay untouched until they are gone. Begin comes before Step, and DecodeToFit runs the whole
 * sequence in one call.
 */
#include "engine/render/PictureDecoder.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <jpeglib.h>
#include <png.h>

namespace engine {

// Averages whole source rows into the rows of a smaller picture: every source pixel falls in
// exactly one output pixel, weighted by its alpha, so transparent pixels lend no colour.
class PictureDecoder::Shrinker {
  public:
    // Needs width and height no larger than the source's, or some output pixels would get no
    // source. The column bounds are x * sw / w rounded up: 10 columns into 4 start at 0, 3, 5 and
    // 8, so they take 3, 2, 3 and 2. OutRow splits the rows the same way.
    Shrinker(int sourceWidth, int sourceHeight, int width, int height)
        : sw_(sourceWidth),
          sh_(sourceHeight),
          w_(width),
          h_(height),
          firstColumn_(static_cast<size_t>(width) + 1),
          sums_(static_cast<size_t>(width) * 5),
          out_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        // Output column x takes the source columns from firstColumn_[x] to firstColumn_[x + 1].
        for (int x = 0; x <= w_; ++x)
            firstColumn_[static_cast<size_t>(x)] =
                static_cast<int>((static_cast<uint64_t>(x) * static_cast<uint64_t>(sw_) +
                                  static_cast<uint64_t>(w_) - 1) /
                                 static_cast<uint64_t>(w_));
    }

    // The next source row, RGBA.
    void Add(const uint8_t* row) {
        // Rows must come top to bottom, since y_ alone decides which output row they add to.
        const int outRow = OutRow(y_);
        for (int ox = 0; ox < w_; ++ox) {
            const int x0 = firstColumn_[static_cast<size_t>(ox)];
            const int x1 = firstColumn_[static_cast<size_t>(ox) + 1];
            // At most 4096 pixels of 255 * 255: the sums of one row fit 32 bits.
            uint32_t r = 0, g = 0, b = 0, a = 0;
            for (const uint8_t *p = row + static_cast<size_t>(x0) * 4,
                               *end = row + static_cast<size_t>(x1) * 4;
                 p < end; p += 4) {
                const uint32_t alpha = p[3];
                r += p[0] * alpha;
                g += p[1] * alpha;
                b += p[2] * alpha;
                a += alpha;
            }
            // The running sums span several source rows, hence 64 bits here.
            uint64_t* s = &sums_[static_cast<size_t>(ox) * 5];
            s[0] += r;
            s[1] += g;
            s[2] += b;
            s[3] += a;
            s[4] += static_cast<uint64_t>(x1 - x0);
        }
        ++y_;
        // The output row is written as soon as the next source row belongs to another one, or none
        // is left, so a single row of sums is enough.
        if (y_ == sh_ || OutRow(y_) != outRow) Flush(outRow);
    }
    bool complete() const { return y_ == sh_; }
    // Moves the pixels out, so it serves once, after complete().
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    int OutRow(int y) const {
        return static_cast<int>(static_cast<uint64_t>(y) * static_cast<uint64_t>(h_) /
                                static_cast<uint64_t>(sh_));
    }
    void Flush(int outRow) {
        uint8_t* o = &out_[static_cast<size_t>(outRow) * static_cast<size_t>(w_) * 4];
        for (int x = 0; x < w_; ++x, o += 4) {
            uint64_t* s = &sums_[static_cast<size_t>(x) * 5];
            // Colour is divided by the alpha sum, alpha by the pixel count, both rounded to
            // nearest. An opaque red pixel and a transparent blue one give red 65152 / 255 = 255,
            // blue 0 and alpha 256 / 2 = 128. With no alpha at all the colour is black, which also
            // avoids dividing by zero.
            if (s[3] > 0) {
                o[0] = static_cast<uint8_t>((s[0] + s[3] / 2) / s[3]);
                o[1] = static_cast<uint8_t>((s[1] + s[3] / 2) / s[3]);
                o[2] = static_cast<uint8_t>((s[2] + s[3] / 2) / s[3]);
            } else {
                o[0] = o[1] = o[2] = 0;
            }
            o[3] = static_cast<uint8_t>(s[4] > 0 ? (s[3] + s[4] / 2) / s[4] : 0);
            // Cleared for the next output row.
            std::fill(s, s + 5, 0);
        }
    }

    int sw_, sh_, w_, h_;
    int y_ = 0;
    std::vector<int> firstColumn_;
    std::vector<uint64_t> sums_;  // per output column: r*a, g*a, b*a, a, pixels
    std::vector<uint8_t> out_;
};

// libpng's sequential reader over the bytes in memory. Its errors jump back to the setjmp of the
// function that called it; those functions hold no object with a destructor.
struct PictureDecoder::Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const uint8_t> bytes;
    // Bytes handed to libpng so far; never more than bytes.size().
    size_t pos = 0;
    char message[200] = {};
    // 1 for a plain picture, 7 for an interlaced one.
    int passes = 1;
    int pass = 0;
    // Next row of the current pass; once `pass` reaches `passes`, the next row of an interlaced
    // picture to shrink.
    int row = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> line;  // one row, or the whole picture while an interlaced one is read
    bool interlaced() const { return passes > 1; }

    // Also runs after a Start that stopped halfway, so either pointer may be null.
    ~Png() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    static void Read(png_structp p, png_bytep out, size_t length) {
        auto* self = static_cast<Png*>(png_get_io_ptr(p));
        // Compared by subtraction, which cannot wrap because pos stays within the size; adding
        // `length` to pos could.
        if (length > self->bytes.size() - self->pos) png_error(p, "read past the end");
        std::memcpy(out, self->bytes.data() + self->pos, length);
        self->pos += length;
    }
    // libpng does not allow its error handler to return, so the text is copied, cut to fit
    // `message`, and control jumps away.
    static void Error(png_structp p, png_const_charp text) {
        auto* self = static_cast<Png*>(png_get_error_ptr(p));
        std::snprintf(self->message, sizeof self->message, "%s", text);
        png_longjmp(p, 1);
    }
    // Replaces libpng's default, which prints to stderr.
    static void Warning(png_structp, png_const_charp) {}

    // Reads the header and sets the reader to give 8-bit RGBA rows.
    bool Start() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
        if (!png) return false;
        info = png_create_info_struct(png);
        if (!info) return false;
        // A jump target is valid just while the function that set it runs, so ReadRows sets its
        // own again.
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, this, Read);
        // Each chunk's CRC already guards the data; the second checksum costs a tenth of the time.
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_read_info(png, info);
        // Palettes, low bit depths and transparency chunks become full channels, 16 bits become 8,
        // grey becomes RGB, and pictures without alpha get 255.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        passes = png_set_interlace_handling(png);
        // Must follow the transforms: the row size checked below then includes them.
        png_read_update_info(png, info);
        width = static_cast<int>(png_get_image_width(png, info));
        height = static_cast<int>(png_get_image_height(png, info));
        // The row buffers hold width * 4 bytes, so any other row size has to be refused before a
        // row is read.
        return png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4;
    }
    // Reads `count` rows into `rows` (each width * 4 bytes).
    bool ReadRows(uint8_t* first, int count, size_t stride) {
        if (setjmp(png_jmpbuf(png))) return false;
        for (int i = 0; i < count; ++i)
            png_read_row(png, first + static_cast<size_t>(i) * stride, nullptr);
        return true;
    }
};

// libjpeg's reader over the bytes in memory, shrinking by a power of two while it decodes.
struct PictureDecoder::Jpeg {
    struct Error {
        // Must stay the first member: Exit turns libjpeg's pointer to it back into the whole
        // Error.
        jpeg_error_mgr mgr;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
    };
    jpeg_decompress_struct cinfo{};
    Error err{};
    // Stays false if creating the decompressor itself fails, and the destructor then leaves cinfo
    // alone.
    bool created = false;
    std::vector<uint8_t> line;

    ~Jpeg() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    // Like Png::Error, this must not return to the library; the message is formatted before the
    // jump.
    static void Exit(j_common_ptr c) {
        auto* e = reinterpret_cast<Error*>(c->err);
        (*c->err->format_message)(c, e->message);
        std::longjmp(e->jump, 1);
    }
    static void Silent(j_common_ptr, int) {}

    // Reads the header and starts decompressing at 1/denominator of the picture's size.
    bool Start(std::span<const uint8_t> bytes, unsigned denominator) {
        // Set up before creation, which can already report errors. jpeg_std_error fills in every
        // handler, so the two replacements come after it.
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = Exit;
        err.mgr.emit_message = Silent;
        if (setjmp(err.jump)) return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        // libjpeg reads from these bytes in place, so they must outlive the decompressor.
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        // Reading the header sets defaults for colour space and scale, so the choices come after
        // it and before the start, which fixes the output size. The alpha byte is filled with 255.
        cinfo.out_color_space = JCS_EXT_RGBA;
        cinfo.scale_num = 1;
        cinfo.scale_denom = denominator;
        jpeg_start_decompress(&cinfo);
        return cinfo.output_components == 4;
    }
    // Each pass of the loop writes to the same `row`, so a caller that wants every row asks for
    // one at a time, as Step does. `more` is set once a row was read and is never cleared here.
    bool ReadRows(uint8_t* row, int count, bool& more) {
        if (setjmp(err.jump)) return false;
        for (int i = 0; i < count && cinfo.output_scanline < cinfo.output_height; ++i) {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&cinfo, rows, 1);
            more = true;
        }
        return true;
    }
};

// Defined here because destroying the owned Png, Jpeg and Shrinker needs their full types.
PictureDecoder::PictureDecoder() = default;
PictureDecoder::~PictureDecoder() = default;

// Never enlarges. 400x300 into 100x100 scales by 0.25 to 100x75; 1000x2 into the same box scales
// by 0.1, and the height of 0.2 is raised to 1.
void PictureDecoder::FitInside(int width, int height, int maxWidth, int maxHeight, int& outWidth,
                               int& outHeight) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double scale = std::min({1.0, static_cast<double>(std::max(maxWidth, 1)) / width,
                                   static_cast<double>(std::max(maxHeight, 1)) / height});
    outWidth = std::clamp(static_cast<int>(width * scale), 1, width);
    outHeight = std::clamp(static_cast<int>(height * scale), 1, height);
}

// Takes the text by value because callers build it from a message inside png_ or jpeg_, which are
// destroyed here. Setting done_ makes later Steps return at once.
void PictureDecoder::Fail(std::string why) {
    error_ = std::move(why);
    done_ = true;
    png_.reset();
    jpeg_.reset();
    shrinker_.reset();
    result_ = nullptr;
}

bool PictureDecoder::Begin(std::vector<uint8_t> bytes, int width, int height, std::string* error) {
    // The old readers go before bytes_ is replaced, as they point into it. A decoder can thus be
    // begun again at any stage.
    png_.reset();
    jpeg_.reset();
    shrinker_.reset();
    result_ = nullptr;
    done_ = false;
    error_.clear();
    bytes_ = std::move(bytes);
    std::string why;
    if (!Texture::Probe(bytes_, &sourceWidth_, &sourceHeight_, &why)) {
        Fail(why);
        if (error) *error = error_;
        return false;
    }
    width_ = std::clamp(width, 1, sourceWidth_);
    height_ = std::clamp(height, 1, sourceHeight_);
    int decodedWidth = sourceWidth_, decodedHeight = sourceHeight_;
    // The first byte of the PNG signature; whatever else Probe accepted is read as JPEG.
    if (bytes_[0] == 0x89) {
        png_ = std::make_unique<Png>();
        png_->bytes = bytes_;
        // The row buffer and the Shrinker are sized from Probe's numbers, so libpng has to agree
        // with them.
        if (!png_->Start() || png_->width != sourceWidth_ || png_->height != sourceHeight_) {
            Fail(std::string("corrupt picture: ") +
                 (png_->message[0] ? png_->message : "unreadable PNG header"));
            if (error) *error = error_;
            return false;
        }
        // Each interlace pass fills in some pixels of the picture, so earlier passes must be kept:
        // 1000x800 takes 3,200,000 bytes, against 4,000 for the single row of a plain picture.
        png_->line.resize(static_cast<size_t>(sourceWidth_) * 4 *
                          (png_->interlaced() ? static_cast<size_t>(sourceHeight_) : 1));
    } else {
        // The largest shrink libjpeg can do that still leaves at least the wanted size.
        unsigned denominator = 8;
        // Sides are divided rounding up, as libjpeg does. For 1000x800 wanted at 300x240, 8 gives
        // 125 and 4 gives 250, both too narrow, so 2 is taken and the Shrinker averages 500x400
        // down to the rest.
        while (
            denominator > 1 &&
            ((sourceWidth_ + static_cast<int>(denominator) - 1) / static_cast<int>(denominator) <
                 width_ ||
             (sourceHeight_ + static_cast<int>(denominator) - 1) / static_cast<int>(denominator) <
                 height_))
            denominator /= 2;
        jpeg_ = std::make_unique<Jpeg>();
        if (!jpeg_->Start(bytes_, denominator)) {
            Fail(std::string("corrupt picture: ") +
                 (jpeg_->err.message[0] ? jpeg_->err.message : "unreadable JPEG header"));
            if (error) *error = error_;
            return false;
        }
        decodedWidth = static_cast<int>(jpeg_->cinfo.output_width);
        decodedHeight = static_cast<int>(jpeg_->cinfo.output_height);
        // Keeps the Shrinker's rule that its output is no larger than its input, whatever size
        // libjpeg settled on.
        width_ = std::min(width_, decodedWidth);
        height_ = std::min(height_, decodedHeight);
        jpeg_->line.resize(static_cast<size_t>(decodedWidth) * 4);
    }
    shrinker_ = std::make_unique<Shrinker>(decodedWidth, decodedHeight, width_, height_);
    return true;
}

// True means there is nothing more to do, which includes failure, so callers check failed() before
// taking the picture.
bool PictureDecoder::Step(uint64_t pixelBudget, double maxSeconds) {
    if (done_) return true;
    const auto start = std::chrono::steady_clock::now();
    // With no time limit the clock is not looked at again.
    const bool timed = maxSeconds < std::numeric_limits<double>::infinity();
    // Whether the time is up, looked at every few rows (the first row always goes).
    int sinceLook = 0;
    // A call stands for one row, or up to 16 of an interlaced picture, and every eighth looks at
    // the clock. The count starts anew in each Step, so even a tiny limit lets some rows through.
    auto timeUp = [&] {
        if (!timed || ++sinceLook < 8) return false;
        sinceLook = 0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
               maxSeconds;
    };
    if (!png_ && !jpeg_) {
        Fail("nothing to decode");
        return true;
    }
    if (png_) {
        Png& p = *png_;
        const uint64_t perRow = static_cast<uint64_t>(p.width);
        // A budget of 10000 pixels at 4000 a row gives 2 rows, and a budget of 0 still gives 1, so
        // each Step advances. The cap keeps the count within int; an interlaced picture 4096 rows
        // high needs 8 * 4096 = 32768, far below it.
        int rows = static_cast<int>(std::clamp<uint64_t>(pixelBudget / perRow, 1, 1U << 20));
        const size_t stride = static_cast<size_t>(p.width) * 4;
        while (rows > 0 && !done_ && !timeUp()) {
            if (p.pass < p.passes) {
                // Rows of this pass into the row buffer, or into the picture when interlaced.
                int n = std::min({rows, p.height - p.row, 16});
                uint8_t* target =
                    p.line.data() + (p.interlaced() ? static_cast<size_t>(p.row) * stride : 0);
                // The buffer of a plain picture holds one row, which must be shrunk before the
                // next overwrites it.
                if (!p.interlaced()) n = 1;
                if (!p.ReadRows(target, n, stride)) {
                    Fail(std::string("corrupt picture: ") + p.message);
                    return true;
                }
                if (!p.interlaced()) shrinker_->Add(target);
                p.row += n;
                rows -= n;
                // Starting again at 0 serves the next pass and, after the last one, the shrinking
                // in the other branch.
                if (p.row == p.height) {
                    p.row = 0;
                    ++p.pass;
                }
                // Finish destroys the reader that `p` refers to, so nothing may touch `p`
                // afterwards; done_ is then set and ends the loop.
                if (!p.interlaced() && p.pass == p.passes) Finish();
            } else {
                // An interlaced picture, read whole: shrunk a budget of rows at a time.
                int n = std::min({rows, p.height - p.row, 16});
                for (int i = 0; i < n; ++i)
                    shrinker_->Add(p.line.data() + static_cast<size_t>(p.row + i) * stride);
                p.row += n;
                rows -= n;
                if (p.row == p.height) Finish();
            }
        }
        return done_;
    }
    Jpeg& j = *jpeg_;
    const uint64_t perRow = std::max<uint64_t>(j.cinfo.output_width, 1);
    int rows = static_cast<int>(std::clamp<uint64_t>(pixelBudget / perRow, 1, 1U << 20));
    while (rows-- > 0 && j.cinfo.output_scanline < j.cinfo.output_height && !timeUp()) {
        bool more = false;
        if (!j.ReadRows(j.line.data(), 1, more)) {
            Fail(std::string("corrupt picture: ") + j.err.message);
            return true;
        }
        if (more) shrinker_->Add(j.line.data());
    }
    // Finish destroys the reader behind `j`, so this is its last use.
    if (j.cinfo.output_scanline >= j.cinfo.output_height) Finish();
    return done_;
}

void PictureDecoder::Finish() {
    // Guards the output: rows never flushed would still hold their initial zeros.
    if (!shrinker_ || !shrinker_->complete()) {
        Fail("corrupt picture: fewer rows than its header says");
        return;
    }
    // The 1x1 size is a placeholder that SetPixels replaces.
    auto texture = std::make_shared<Texture>(1, 1);
    if (!texture->SetPixels(width_, height_, shrinker_->Take())) {
        Fail("the decoded picture has the wrong size");
        return;
    }
    result_ = std::move(texture);
    done_ = true;
    png_.reset();
    jpeg_.reset();
    shrinker_.reset();
    // Swapping with an empty vector gives the memory back, which clear() need not do. It comes
    // after the readers are gone.
    std::vector<uint8_t>().swap(bytes_);
}

std::shared_ptr<Texture> PictureDecoder::DecodeToFit(std::span<const uint8_t> bytes, int maxWidth,
                                                     int maxHeight, std::string* error) {
    int w = 0, h = 0;
    std::string why;
    if (!Texture::Probe(bytes, &w, &h, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    int fitWidth = 1, fitHeight = 1;
    FitInside(w, h, maxWidth, maxHeight, fitWidth, fitHeight);
    PictureDecoder decoder;
    // Begin takes ownership of its bytes, so the caller's span is copied and need not outlive the
    // call.
    if (!decoder.Begin({bytes.begin(), bytes.end()}, fitWidth, fitHeight, error)) return nullptr;
    // An unlimited budget without a time limit runs to the end or to a failure, so one Step is
    // enough.
    decoder.Step(std::numeric_limits<uint64_t>::max());
    if (decoder.failed()) {
        if (error) *error = decoder.error();
        return nullptr;
    }
    return decoder.Take();
}

}  // namespace engine
