// [Render][Painter][Texture] art drawn at its shown size: scaled copies once a drawn size settles,
// new ones when it changes; pictures from asset files held once (decoded when first needed, given
// up once on the device); frames drawn only on demand.
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace {

using engine::Color32;
using engine::Texture;
using namespace rendertest;

// Stripes with soft edges, so that a wrong resampling shows in the pixels.
std::shared_ptr<Texture> Stripes(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y,
                        {static_cast<uint8_t>((x * 37) & 0xff), static_cast<uint8_t>(y * 255 / h),
                         static_cast<uint8_t>(x % 8 < 4 ? 230 : 20),
                         static_cast<uint8_t>(x < w / 2 ? 255 : 128)});
    return t;
}

// Draws one texture over a screen rectangle.
class PictureDrawer : public engine::Renderer {
  public:
    std::shared_ptr<Texture> texture;
    engine::Rect screen;
    void Draw(const engine::DrawContext& ctx) override {
        ctx.painter().DrawTexture(*texture, screen);
    }
};

struct PictureWorld : RenderTestWorld {
    PictureWorld() : RenderTestWorld(200, 120) {
        auto& cam = engine::GameObject::Create("MainCamera").AddComponent<engine::Camera>();
        cam.SetBackgroundColor(engine::Color::FromBytes(10, 20, 30));
        drawer = &engine::GameObject::Create("Picture").AddComponent<PictureDrawer>();
    }
    engine::Painter& painter() { return *render().painter(); }
    PictureDrawer* drawer = nullptr;
};

bool SamePixels(const Texture& a, const Texture& b) {
    return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
}

TEST(PictureMemoryTest, ASettledSizeDrawsFromAScaledCopyThatLooksLikeTheStretchedPicture) {
    PictureWorld w;
    w.drawer->texture = Stripes(300, 90);
    w.drawer->screen = {10.4F, 7.6F, 151.7F, 45.2F};

    auto stretched = w.Frame();
    ASSERT_TRUE(stretched);
    EXPECT_EQ(w.painter().scaledCopiesMade(), 0) << "a size seen once is stretched";
    auto fromCopy = w.Frame();
    EXPECT_EQ(w.painter().scaledCopiesMade(), 1);
    EXPECT_TRUE(SamePixels(*stretched, *fromCopy));
    w.Frame();
    EXPECT_EQ(w.painter().scaledCopiesMade(), 0) << "made once, then reused";
    EXPECT_EQ(w.painter().scaledCopyCount(), 1U);
    EXPECT_TRUE(w.drawer->texture->pixelsResident()) << "made in memory: no file to read again";

    // A new drawn size (a resized screen): a new copy once it has settled, and the old one goes
    // once it has not been drawn for a while.
    w.drawer->screen = {5, 5, 90, 27};
    auto resizedStretched = w.Frame();
    auto resizedCopy = w.Frame();
    EXPECT_EQ(w.painter().scaledCopiesMade(), 1);
    EXPECT_TRUE(SamePixels(*resizedStretched, *resizedCopy));
    EXPECT_EQ(w.painter().scaledCopyCount(), 1U) << "the size left behind goes with the new copy";
    for (int i = 0; i < 200; ++i)
        w->Step(1.0 / 60);
    EXPECT_EQ(w.painter().scaledCopyCount(), 1U);

    // Changed pixels make the copies again.
    w.drawer->texture->SetPixel(0, 0, {1, 2, 3, 255});
    w.Frame();
    EXPECT_EQ(w.painter().scaledCopyCount(), 0U);
    w.Frame();
    EXPECT_EQ(w.painter().scaledCopyCount(), 1U);
}

TEST(PictureMemoryTest, SizesThatNeverSettleAndPicturesAtTheirOwnSizeMakeNoCopies) {
    PictureWorld w;
    w.drawer->texture = Stripes(64, 32);
    for (int i = 0; i < 40; ++i) {
        w.drawer->screen = {0, 0, 70.0F + static_cast<float>(i), 40};  // an animated size
        w.Frame();
        EXPECT_EQ(w.painter().scaledCopiesMade(), 0);
    }
    w.drawer->screen = {3, 3, 64, 32};
    w.Frame();
    w.Frame();
    EXPECT_EQ(w.painter().scaledCopyCount(), 0U);
}

// A picture file under the world's assets folder.
std::filesystem::path WritePicture(const testsupport::TestWorld& world, const std::string& name,
                                   const std::vector<uint8_t>& bytes) {
    auto file = world.assetsDir() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
}

TEST(PictureMemoryTest, AnAssetPictureDecodesWhenNeededAndIsHeldOnceAfterUpload) {
    PictureWorld w;
    auto original = Stripes(40, 24);
    auto file = WritePicture(w.world(), "pic.png", original->EncodeToPNG());

    auto asset = Texture::FromAsset(file);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->width(), 40);
    EXPECT_EQ(asset->height(), 24);
    EXPECT_FALSE(asset->pixelsResident()) << "nothing decoded before it is needed";

    w.drawer->texture = asset;
    w.drawer->screen = {0, 0, 40, 24};
    auto frame = w.Frame();
    EXPECT_FALSE(asset->pixelsResident()) << "the device copy is the only one";
    EXPECT_EQ(frame->GetPixel(3, 3), w.Frame()->GetPixel(3, 3));
    EXPECT_EQ(asset->pixels(), original->pixels()) << "read again from the file when asked";
    EXPECT_TRUE(asset->pixelsResident());

    // Changed pixels no longer match the file: they stay in memory.
    asset->SetPixel(1, 1, {9, 9, 9, 255});
    w.Frame();
    EXPECT_TRUE(asset->pixelsResident());
    EXPECT_EQ(asset->GetPixel(1, 1), (Color32{9, 9, 9, 255}));
}

// The sky was held twice: 2048x1024 as shipped and 1609x804 as drawn.
TEST(PictureMemoryTest, AnAssetPictureDrawnOnlyThroughItsScaledCopyIsHeldOnceAtThatSize) {
    PictureWorld w;
    auto file = WritePicture(w.world(), "wide.png", Stripes(300, 90)->EncodeToPNG());
    w.drawer->texture = Texture::FromAsset(file);
    w.drawer->screen = {10.4F, 7.6F, 151.7F, 45.2F};
    auto first = w.Frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(w.painter().originalCount(), 1U);
    for (int i = 0; i < 200; ++i)
        w->Step(1.0 / 60);
    EXPECT_EQ(w.painter().originalCount(), 0U) << "the picture as shipped is given up";
    EXPECT_EQ(w.painter().scaledCopyCount(), 1U);
    EXPECT_TRUE(SamePixels(*first, *w.Frame()));

    // A size it has no copy for reads it from its file again.
    w.drawer->screen = {5, 5, 90, 27};
    auto resized = w.Frame();
    EXPECT_EQ(w.painter().originalCount(), 1U);
    EXPECT_NE(resized->GetPixel(50, 18), first->GetPixel(195, 115)) << "drawn, not left out";
    EXPECT_EQ(first->GetPixel(195, 115), (Color32{10, 20, 30, 255}));
}

// The scenery of a band the game has left stayed on the device for the rest of the run.
TEST(PictureMemoryTest, AnAssetPictureNoLongerDrawnGivesUpItsDeviceCopy) {
    PictureWorld w;
    auto left =
        Texture::FromAsset(WritePicture(w.world(), "left.png", Stripes(60, 30)->EncodeToPNG()));
    auto shown =
        Texture::FromAsset(WritePicture(w.world(), "shown.png", Stripes(50, 20)->EncodeToPNG()));
    w.drawer->texture = left;
    w.drawer->screen = {0, 0, 60, 30};  // its own size: no scaled copy
    w.Frame();
    EXPECT_EQ(w.painter().originalCount(), 1U);
    w.drawer->texture = shown;
    w.drawer->screen = {0, 0, 50, 20};
    std::shared_ptr<Texture> frame;
    for (int i = 0; i < 200; ++i)
        frame = w.Frame();
    EXPECT_EQ(w.painter().originalCount(), 1U) << "only the picture still drawn is held";
    EXPECT_NE(frame->GetPixel(10, 10), (Color32{10, 20, 30, 255}));

    w.drawer->texture = left;
    w.drawer->screen = {0, 0, 60, 30};
    EXPECT_NE(w.Frame()->GetPixel(55, 25), (Color32{10, 20, 30, 255})) << "read again when needed";
}

TEST(PictureMemoryTest, AnAssetPictureIsCheckedAtOnceAndABadBodyLogsAndDrawsTransparent) {
    PictureWorld w;
    engine::LogCapture log;
    EXPECT_EQ(Texture::FromAsset(w.world().assetsDir() / "missing.png"), nullptr);
    auto png = Stripes(16, 16)->EncodeToPNG();
    auto truncated = png;
    truncated.resize(png.size() / 2);
    EXPECT_EQ(Texture::FromAsset(WritePicture(w.world(), "cut.png", truncated)), nullptr);
    EXPECT_TRUE(log.Contains("truncated PNG picture"));

    // Whole chunks, but the compressed data inside them scrambled: found only when decoding.
    auto scrambled = png;
    for (size_t i = 41; i + 16 < scrambled.size(); ++i)
        scrambled[i] ^= 0x5a;
    auto bad = Texture::FromAsset(WritePicture(w.world(), "bad.png", scrambled));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->GetPixel(4, 4), (Color32{0, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("drawn transparent"));
}

TEST(PictureMemoryTest, OnDemandDrawingDrawsOnlyCapturedFramesAndRunsTheRestAsBefore) {
    PictureWorld w;
    w.drawer->texture = Stripes(20, 20);
    w.drawer->screen = {0, 0, 20, 20};
    w.render().SetDrawOnDemand(true);
    for (int i = 0; i < 5; ++i)
        w->Step(1.0 / 60);
    EXPECT_EQ(w.render().framesDrawn(), 0);
    EXPECT_EQ(w.render().renderersDrawn(), 0);
    auto frame = w.Frame();  // asks for a capture
    ASSERT_TRUE(frame);
    EXPECT_EQ(w.render().framesDrawn(), 1);
    EXPECT_EQ(w.render().renderersDrawn(), 1);
    EXPECT_EQ(frame->GetPixel(5, 5).a, 255);
    w->Step(1.0 / 60);
    EXPECT_EQ(w.render().framesDrawn(), 1);
}

}  // namespace
