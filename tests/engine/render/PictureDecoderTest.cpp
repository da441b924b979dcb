// [Render][PictureDecoder][PictureCache] large pictures shrunk to their drawn size while they are
// decoded, a budget of rows at a time; decoded pictures kept per file and drawn size while the
// file is unchanged.
#include <cmath>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "engine/render/PictureCache.h"
#include "engine/render/PictureDecoder.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::PictureCache;
using engine::PictureDecoder;
using engine::Texture;

std::vector<uint8_t> SolidPng(int w, int h, Color32 c) {
    return Texture(w, h, c).EncodeToPNG();
}

// An Adam7-interlaced PNG (the encoder of Texture writes none): rows of two colours.
std::vector<uint8_t> InterlacedPng(int w, int h, Color32 top, Color32 bottom) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Libpng takes a table of row pointers. They point into pixels, so pixels must keep its size
    // from here until the write is done.
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // With 200 rows, 0 to 99 get the top colour and 100 to 199 the bottom one; an odd height
        // gives its middle row to the bottom.
        const Color32 c = y < h / 2 ? top : bottom;
        for (int x = 0; x < w; ++x) {
            uint8_t* p =
                &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                        4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
        rows[static_cast<size_t>(y)] = &pixels[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
    }
    // The encoded bytes go to memory: libpng hands &out back through png_get_io_ptr, and the
    // callback appends each piece it is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    // Libpng splits the full rows into the Adam7 passes itself, so the table above lists them
    // plainly from top to bottom.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// All four channels must agree, alpha too; a tolerance of 0 asks for the exact colour.
bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

TEST(PictureDecoderTest, LargePicturesShrinkToTheirDrawnSizeABudgetOfRowsAtATime) {
    const Color32 red{200, 40, 30, 255}, blue{20, 60, 220, 255};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height;  // of the picture
        Color32 top, bottom;
        int tolerance;
    };
    const Case cases[] = {
        {"PNG", SolidPng(2560, 2560, red), 2560, 2560, red, red, 0},
        {"JPEG", Texture(2560, 2560, blue).EncodeToJPG(), 2560, 2560, blue, blue, 3},
        {"interlaced PNG", InterlacedPng(300, 200, red, blue), 300, 200, red, blue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder decoder;
        std::string error;
        // The drawn size is taken as given, without keeping the shape: a square of 2560 becomes 96
        // x 64.
        ASSERT_TRUE(decoder.Begin(c.bytes, 96, 64, &error)) << error;
        EXPECT_EQ(decoder.sourceWidth(), c.width);
        EXPECT_EQ(decoder.sourceHeight(), c.height);
        // A share of the rows a step (of a JPEG, of its rows already shrunk by libjpeg).
        const uint64_t budget = 20000;
        // Counts the steps that left work to do, not the last one, so a count of 3 means four
        // calls. At 20000 pixels a step, a PNG 2560 wide advances about 8 rows at a time.
        int steps = 0;
        // Step returns true on failure as well as on success, hence the check of failed() after
        // the loop. The limit on steps ends the test if the decoder stops advancing.
        while (!decoder.Step(budget))
            ASSERT_LT(++steps, 10000);
        ASSERT_FALSE(decoder.failed()) << decoder.error();
        EXPECT_GE(steps, 3);
        auto texture = decoder.Take();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), 96);
        EXPECT_EQ(texture->height(), 64);
        // Rows 2 and 61 of 64 lie far from the change of colour, which falls at row 32, so no
        // blended row is compared. JPEG loses a little colour, hence its tolerance of 3.
        EXPECT_TRUE(Near(texture->GetPixel(48, 2), c.top, c.tolerance));
        EXPECT_TRUE(Near(texture->GetPixel(48, 61), c.bottom, c.tolerance));
    }
    // A PNG without interlacing takes exactly its rows over the budget.
    PictureDecoder png;
    // The bytes are a temporary, gone before the first Step, so the decoder has to keep what it
    // needs of them.
    ASSERT_TRUE(png.Begin(SolidPng(400, 1000, red), 40, 100));
    // Starts at 1 to count the finishing call too: 1000 rows at 100 a step take ten calls, nine of
    // which return false.
    int steps = 1;
    while (!png.Step(400 * 100))
        ++steps;
    EXPECT_EQ(steps, 10);
}

TEST(PictureDecoderTest, EveryPixelCountsOnceAndTransparentPixelsLendNoColour) {
    // 4 x 2 into 2 x 1: the left half opaque red and white, the right half one green pixel and
    // three transparent blue ones.
    Texture t(4, 2);
    t.SetPixel(0, 0, {255, 0, 0, 255});
    t.SetPixel(1, 0, {255, 0, 0, 255});
    t.SetPixel(0, 1, {255, 255, 255, 255});
    t.SetPixel(1, 1, {255, 255, 255, 255});
    t.SetPixel(2, 0, {0, 200, 0, 255});
    for (auto [x, y] : {std::pair{3, 0}, std::pair{2, 1}, std::pair{3, 1}})
        t.SetPixel(x, y, {0, 0, 255, 0});
    PictureDecoder decoder;
    ASSERT_TRUE(decoder.Begin(t.EncodeToPNG(), 2, 1));
    decoder.Step(1);
    EXPECT_FALSE(decoder.done()) << "a budget of one pixel still decodes a whole row";
    while (!decoder.Step(1)) {
    }
    auto out = decoder.Take();
    ASSERT_TRUE(out);
    // Two red and two white pixels: green and blue are (0 + 0 + 255 + 255) / 4 = 127.5, rounded up
    // to 128.
    EXPECT_EQ(out->GetPixel(0, 0), (Color32{255, 128, 128, 255}));
    // Alpha is 255 / 4 = 63.75, rounded to 64. Colour is weighted by alpha, so green stays 200; a
    // plain average would give green 50 and a blue of 191 from pixels that can't be seen.
    EXPECT_EQ(out->GetPixel(1, 0), (Color32{0, 200, 0, 64}));

    // Never larger than the picture; shapes kept by FitInside.
    ASSERT_TRUE(decoder.Begin(t.EncodeToPNG(), 100, 100));
    // The same decoder starts over after Take. The picture has 8 pixels, so this budget finishes
    // it in one call.
    decoder.Step(1000);
    EXPECT_EQ(decoder.Take()->width(), 4);
    int w = 0, h = 0;
    // The wider side decides: 900 / 2560 is the smaller scale, and 1280 times it is 450.
    PictureDecoder::FitInside(2560, 1280, 900, 900, w, h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 450);
    PictureDecoder::FitInside(40, 30, 900, 900, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

TEST(PictureDecoderTest, BrokenPicturesFailWithTheirReason) {
    const auto png = SolidPng(64, 64, {1, 2, 3, 255});
    PictureDecoder decoder;
    std::string error;
    auto cut = png;
    // The start of the file is intact, so it is still recognised as a PNG; Begin itself notices
    // that the end is gone.
    cut.resize(png.size() / 2);
    EXPECT_FALSE(decoder.Begin(cut, 8, 8, &error));
    EXPECT_NE(error.find("truncated PNG picture"), std::string::npos) << error;
    EXPECT_FALSE(decoder.Begin({'G', 'I', 'F', '8'}, 8, 8, &error));

    // Whole chunks with their compressed data scrambled: found while decoding.
    auto scrambled = png;
    // The signature (8 bytes), the IHDR chunk (25) and the next chunk's length and type (8) make
    // 41. The last 16 bytes are that chunk's checksum and IEND. Leaving both ends alone keeps the
    // chunk layout whole, so Begin still accepts the file.
    for (size_t i = 41; i + 16 < scrambled.size(); ++i)
        scrambled[i] ^= 0x5a;
    ASSERT_TRUE(decoder.Begin(scrambled, 8, 8, &error)) << error;
    while (!decoder.Step(64)) {
    }
    EXPECT_TRUE(decoder.failed());
    EXPECT_NE(decoder.error().find("corrupt picture"), std::string::npos) << decoder.error();
    EXPECT_EQ(decoder.Take(), nullptr);
}

class PictureCacheTest : public ::testing::Test {
  protected:
    // Written beside and renamed over, as the game saves pictures.
    fs::path Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path file = dir.path() / name;
        const fs::path temp = dir.path() / (name + ".tmp");
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the rename.
        std::ofstream(temp, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        fs::rename(temp, file);
        return file;
    }
    testsupport::TempDir dir;
};

TEST_F(PictureCacheTest, APictureIsDecodedOncePerDrawnSizeWhileItsFileIsUnchanged) {
    // The limits are 8 pictures and 64 MiB; this test reaches neither, so nothing is dropped for
    // want of room.
    PictureCache cache(8, uint64_t{64} << 20);
    const fs::path file = Save("pic.png", SolidPng(2560, 1280, {10, 200, 30, 255}));

    // The last argument keeps the shape: 2560 x 1280 fits into 100 x 100 as 100 x 50. With false,
    // further down, the picture is stretched to exactly the size asked for.
    auto first = cache.Get(file, 100, 100, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 100);
    EXPECT_EQ(first->height(), 50);
    EXPECT_EQ(cache.decodes(), 1);
    EXPECT_EQ(cache.Get(file, 100, 100, true), first);
    EXPECT_EQ(cache.Get(file, 92, 92, true), first) << "a size within a tenth: the same picture";
    EXPECT_EQ(cache.decodes(), 1);

    auto stretched = cache.Get(file, 300, 120, false);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->width(), 300);
    EXPECT_EQ(stretched->height(), 120);
    EXPECT_EQ(cache.decodes(), 2);
    // Four bytes a pixel: (5000 + 36000) * 4 = 164000.
    EXPECT_EQ(cache.bytes(), (100u * 50 + 300 * 120) * 4);

    // The file saved again: its new picture, decoded once more.
    Save("pic.png", SolidPng(2560, 1280, {250, 250, 0, 255}));
    // Name and dimensions are the same as before, so neither can tell the cache of the change. The
    // test still holds first, so its address can't be reused and comparing the pointers is sound.
    auto changed = cache.Get(file, 100, 100, true);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->GetPixel(5, 5), (Color32{250, 250, 0, 255}));
    EXPECT_EQ(cache.decodes(), 3);
    // Both old sizes leave the cache although the test still holds them; shared ownership keeps
    // those textures alive.
    EXPECT_EQ(cache.size(), 1u) << "the old file's pictures went";

    std::string error;
    EXPECT_EQ(cache.Get(dir.path() / "missing.png", 10, 10, true, &error), nullptr);
    EXPECT_FALSE(error.empty());
    Save("junk.png", {'<', 'h', 't', 'm', 'l', '>'});
    EXPECT_EQ(cache.Get(dir.path() / "junk.png", 10, 10, true, &error), nullptr);
    EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos) << error;
}

TEST_F(PictureCacheTest, PicturesNobodyHoldsGoFirstOncePastTheLimits) {
    const uint64_t picture = 64 * 64 * 4;
    PictureCache cache(2, 3 * picture);
    // The oldest entry is the one held, so dropping by age alone would fail here. The results for
    // b and c are discarded, leaving them unheld.
    auto held = cache.Get(Save("a.png", SolidPng(64, 64, {1, 1, 1, 255})), 64, 64, false);
    cache.Get(Save("b.png", SolidPng(64, 64, {2, 2, 2, 255})), 64, 64, false);
    cache.Get(Save("c.png", SolidPng(64, 64, {3, 3, 3, 255})), 64, 64, false);
    // Three pictures would just fit the byte limit; it is the limit of two that makes one go.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.Get(dir.path() / "a.png", 64, 64, false), held) << "held: kept";
    EXPECT_EQ(cache.decodes(), 3);
    // Two pictures and one more are exactly the byte limit, but both places are taken, so one has
    // to be freed.
    EXPECT_TRUE(cache.MakeRoom(picture));
    EXPECT_EQ(cache.size(), 1u) << "the unheld one made room";
    // The held picture and three more would need four pictures' bytes where three are allowed, so
    // the call reports failure.
    EXPECT_FALSE(cache.MakeRoom(3 * picture)) << "a held picture is never dropped";
}

}  // namespace
