// [Render][Texture] decoding PNG and JPEG bytes, refusing hostile ones, bilinear resize, and
// pictures as resources.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Color32;
using engine::Texture;
using Bytes = std::vector<uint8_t>;

// A picture with some detail, so that compressed data is not trivially short.
Texture Pattern(int w, int h) {
    Texture t(w, h);
    // The casts wrap at 256, so red at x = 37 is 259 - 256 = 3 and the pattern keeps changing
    // across wide pictures.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y,
                       {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                        static_cast<uint8_t>((x * y) & 0xff), 255});
    return t;
}

// Overwrites four bytes with the highest first, the order PNG uses for its numbers: 5000 is 0x1388
// and becomes 00 00 13 88. The caller must make sure that at + 3 is inside b.
void PutBe32(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

// A real PNG of any size (Texture itself never holds one beyond the limits).
Bytes PngOfSize(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff336699);
    // Named by width alone, which is enough because the file is removed again before the function
    // returns.
    std::string path = testing::TempDir() + "/size-" + std::to_string(w) + ".png";
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator stop the line from being read as a function
    // declaration.
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return b;
}

// Offset of the first JPEG start-of-frame segment's marker.
size_t FindSof(const Bytes& b) {
    // Starts after the two-byte start marker FF D8. C0 is a baseline frame and C2 a progressive
    // one. As no match can be below 2, a result of 0 means none was found.
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) return i;
    return 0;
}

TEST(TextureTest, PngAndJpegBytesDecodeToTheirPixels) {
    Texture original = Pattern(37, 21);
    Bytes png = original.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    auto decoded = Texture::FromBytes(png);
    ASSERT_TRUE(decoded);
    // PNG is lossless, so the pixels must match exactly.
    EXPECT_EQ(decoded->pixels(), original.pixels());

    // JPEG is lossy: a flat colour keeps the error small, and the checks below allow 6 per
    // channel.
    Texture flat(40, 30, {200, 40, 90, 255});
    Bytes jpg = flat.EncodeToJPG(95);
    ASSERT_GT(jpg.size(), 4U);
    ASSERT_EQ(jpg[0], 0xFF);
    auto fromJpg = Texture::FromBytes(jpg);
    ASSERT_TRUE(fromJpg);
    EXPECT_EQ(fromJpg->width(), 40);
    EXPECT_EQ(fromJpg->height(), 30);
    Color32 c = fromJpg->GetPixel(20, 15);
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 40, 6);
    EXPECT_NEAR(c.b, 90, 6);
}

TEST(TextureTest, CorruptTruncatedAndOversizedBytesAreRefusedAndLeaveThePictureAsItWas) {
    testsupport::TestWorld world;  // the log
    const Bytes png = Pattern(64, 48).EncodeToPNG();
    const Bytes jpg = Pattern(64, 48).EncodeToJPG(90);

    Bytes pngCut(png.begin(), png.begin() + static_cast<long>(png.size() * 6 / 10));
    Bytes jpgCut(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() * 6 / 10));
    // Drops just the closing FF D9, so all of the picture data is still there.
    Bytes jpgNoEnd(jpg.begin(), jpg.end() - 2);
    Bytes pngFlipped = png;  // damaged picture data: the chunk checksum no longer matches
    // XOR with a non-zero value changes each of the eight bytes but not the length, so the picture
    // is reported as corrupt and not as truncated.
    for (size_t i = png.size() / 2; i < png.size() / 2 + 8; ++i)
        pngFlipped[i] ^= 0x5A;
    Bytes pngHuge = png;  // the header claims more than the limit allows
    // The width follows the 8-byte signature and the 4-byte length and 4-byte type of the first
    // chunk, hence offset 16. The chunk's checksum isn't updated, yet the reason expected below is
    // the size, so the size has to be judged first.
    PutBe32(pngHuge, 16, 5000);
    Bytes jpgHuge = jpg;
    size_t sof = FindSof(jpgHuge);
    ASSERT_GT(sof, 0U);
    // After the marker (2 bytes), length (2), precision (1) and height (2), the width sits at
    // offsets 7 and 8; 0x1388 is 5000.
    jpgHuge[sof + 7] = 0x13;  // width 0x13xx: about 5000
    jpgHuge[sof + 8] = 0x88;
    const Bytes tooWide = PngOfSize(Texture::kMaxDimension + 1, 1);
    // An SVG drawing behind a JPEG's first marker and a frame header (found by fuzzing): the
    // image library picks its decoder by what it finds in the bytes, not by the type asked for.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'><rect width='2' "
        "height='2' fill='red'/></svg>";
    // The frame header gives a size of 2 by 2 and FF D9 closes the bytes, so neither the size nor
    // a missing end marker is the reason for refusal; the bytes must be refused as a corrupt
    // picture.
    Bytes svgAsJpeg = {0xFF, 0xD8};
    svgAsJpeg.insert(svgAsJpeg.end(), svg.begin(), svg.end());
    for (uint8_t b :
         {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x02, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9})
        svgAsJpeg.push_back(b);

    // why is a piece of the message, looked for both in the returned error and in the log.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", {}, "no picture bytes"},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "not a PNG or JPEG"},
        {"PNG cut short", pngCut, "truncated PNG"},
        {"PNG picture data damaged", pngFlipped, "corrupt picture"},
        {"JPEG cut off in its picture data", jpgCut, "truncated JPEG"},
        {"JPEG without its end marker", jpgNoEnd, "truncated JPEG"},
        {"PNG claiming 5000 pixels wide", pngHuge, "too large"},
        {"JPEG claiming 5000 pixels wide", jpgHuge, "too large"},
        {"PNG 4097 pixels wide", tooWide, "too large"},
        {"SVG drawing behind JPEG markers", svgAsJpeg, "corrupt picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the count of 1 below covers this case alone. It is
        // checked before LoadImage gets the same bad bytes.
        engine::LogCapture log;
        std::string error;
        EXPECT_EQ(Texture::FromBytes(c.bytes, &error), nullptr);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, c.why), 1U);

        // A refused load must leave both the size and the pixels of an existing picture alone.
        Texture kept(3, 2, {1, 2, 3, 4});
        EXPECT_FALSE(kept.LoadImage(c.bytes));
        EXPECT_EQ(kept.width(), 3);
        EXPECT_EQ(kept.GetPixel(2, 1), (Color32{1, 2, 3, 4}));
    }
    // The largest allowed width still loads.
    auto widest = Texture::FromBytes(PngOfSize(Texture::kMaxDimension, 1));
    // Together with the case one pixel wider, this pins the limit down from both sides.
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->width(), Texture::kMaxDimension);
}

TEST(TextureTest, ResizeResamplesBilinearlyToTheRequestedSize) {
    Texture ramp(2, 1, {0, 0, 0, 255});
    ramp.SetPixel(1, 0, {255, 255, 255, 255});
    ASSERT_TRUE(ramp.Resize(4, 1));
    // Pixel centres are mapped, x to (x + 0.5) * 2 / 4 - 0.5, which gives -0.25, 0.25, 0.75 and
    // 1.25. The outer two are clamped to the end pixels; the inner two blend to 63.75 and 191.25,
    // rounded to 64 and 191.
    const int expected[] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(ramp.GetPixel(x, 0).r, expected[x]) << x;

    struct Size {
        int w, h;
    };
    // Covers growing, shrinking to a single pixel, and shrinking one side while the other grows.
    for (Size s : {Size{120, 120}, Size{90, 92}, Size{1, 1}, Size{7, 300}}) {
        Texture t = Pattern(60, 46);
        ASSERT_TRUE(t.Resize(s.w, s.h));
        EXPECT_EQ(t.width(), s.w);
        EXPECT_EQ(t.height(), s.h);
        EXPECT_EQ(t.pixels().size(), static_cast<size_t>(s.w * s.h * 4));
    }
    // A flat picture stays flat; the same size changes nothing.
    Texture flat(5, 3, {10, 20, 30, 40});
    ASSERT_TRUE(flat.Resize(13, 9));
    EXPECT_EQ(flat.GetPixel(12, 8), (Color32{10, 20, 30, 40}));
    Texture same = Pattern(9, 4);
    // A copy, so that it still holds the old pixels after the resize.
    Bytes before = same.pixels();
    ASSERT_TRUE(same.Resize(9, 4));
    EXPECT_EQ(same.pixels(), before);

    testsupport::TestWorld world;
    engine::LogCapture log;
    // Zero, negative and one past the limit. Each refusal logs one error and leaves flat at the 13
    // by 9 it was given above.
    for (Size bad : {Size{0, 10}, Size{10, -1}, Size{Texture::kMaxDimension + 1, 1}}) {
        EXPECT_FALSE(flat.Resize(bad.w, bad.h));
        EXPECT_EQ(flat.width(), 13);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "can't resize"), 3U);
}

// Writes picture bytes under the world's assets/Resources.
void WriteResource(const testsupport::TestWorld& world, const std::string& rel, const Bytes& b) {
    auto file = world.assetsDir() / "Resources" / rel;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // anything loads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(TextureTest, PicturesLoadAsSpritesAndTexturesFromResources) {
    testsupport::TestWorld world;
    engine::RegisterPictureLoaders(world->resources());
    auto write = [&](const std::string& rel, const Bytes& b) { WriteResource(world, rel, b); };
    write("Pics/Icon.png", Pattern(30, 20).EncodeToPNG());
    write("Pics/Photo.jpg", Pattern(16, 8).EncodeToJPG());

    // Resource names leave out the Resources folder and the file extension.
    auto sprite = world->resources().Load<engine::Sprite>("Pics/Icon");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 30, 20}));
    EXPECT_EQ(sprite->pivot(), (engine::Vec2{0.5F, 0.5F}));
    EXPECT_EQ(sprite->name(), "Pics/Icon");
    // Compares pointers: the sprite and a direct load share one texture object.
    EXPECT_EQ(sprite->texture(), world->resources().Load<Texture>("Pics/Icon"));
    auto photo = world->resources().Load<engine::Sprite>("Pics/Photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->texture()->width(), 16);

    engine::LogCapture log;
    EXPECT_EQ(world->resources().Load<engine::Sprite>("Pics/Missing"), nullptr);
    // The rectangle ends at x = 20 + 20 = 40, but the texture is only 30 wide.
    EXPECT_EQ(engine::Sprite::Create(sprite->texture(), {20, 0, 20, 20}), nullptr);
    EXPECT_TRUE(log.Contains("outside the texture"));
}

TEST(TextureTest, ManifestsGiveSpritesTheirPivotScaleAndBorder) {
    testsupport::TestWorld world;
    engine::RegisterPictureLoaders(world->resources());
    auto write = [&](const std::string& rel, const Bytes& b) { WriteResource(world, rel, b); };
    write("Sprites/bow.png", Pattern(63, 315).EncodeToPNG());
    write("UI/panel.png", Pattern(90, 64).EncodeToPNG());
    write("UI/plain.png", Pattern(8, 8).EncodeToPNG());
    // Written after the loaders are registered, so manifests must be read later than that. The
    // "broken" entry has a number for its file and must not spoil the entries around it; 1e300 and
    // 1e39 are beyond the largest float, about 3.4e38.
    world.WriteResource("Sprites/manifest.json", R"({"sprites": {
        "bow": {"file": "Sprites/bow.png", "pivot": [0.79, 0.48], "ppu": 100},
        "panel": {"file": "UI/panel.png", "scale": 2, "border": [8, 9, 8, 8]},
        "broken": {"file": 7},
        "plain": {"file": "UI/plain.png", "ppu": 1e300, "pivot": [0.5, 1e39]}}})");
    world.WriteResource("Other/manifest.json", "not json");

    engine::LogCapture log;
    auto bow = world->resources().Load<engine::Sprite>("Sprites/bow");
    ASSERT_TRUE(bow);
    EXPECT_EQ(bow->pivot(), (engine::Vec2{0.79F, 0.48F}));
    EXPECT_FLOAT_EQ(bow->pixelsPerUnit(), 100);
    auto panel = world->resources().Load<engine::Sprite>("UI/panel");
    ASSERT_TRUE(panel);
    // The scale multiplies the default of 100 pixels per unit: 2 * 100 = 200.
    EXPECT_FLOAT_EQ(panel->pixelsPerUnit(), 200);
    EXPECT_EQ(panel->border(), (engine::SpriteBorder{8, 9, 8, 8}));
    auto plain = world->resources().Load<engine::Sprite>("UI/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pivot(), (engine::Vec2{0.5F, 0.5F}));
    EXPECT_FLOAT_EQ(plain->pixelsPerUnit(), 100) << "numbers past a float are not taken";
    EXPECT_TRUE(plain->border().empty());
    // A manifest that can't be parsed is logged by name, while the sprites of the other manifest
    // have loaded as usual.
    EXPECT_TRUE(log.Contains("Other/manifest.json is not a JSON object"));
}

}  // namespace
