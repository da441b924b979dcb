// [Game][BowAndArrow] the archer's rig at every angle the bow allows: the string never crosses
// his face (from the side the string runs behind the near cheek, so it is drawn under the head).
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/BowAndArrow.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec3;
using gametest::GameTestWorld;

bool Same(engine::Color32 a, engine::Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(ArcherRig, TheStringIsNeverDrawnOverTheFaceFromTheLowestToTheHighestAim) {
    GameTestWorld w(640, 360);
    w.LoadScene(1);
    w.Frames(2);
    BowAndArrow* bow = BowAndArrow::Instance.get();
    ASSERT_NE(bow, nullptr);
    auto toward = [&](float angle) {
        const Vec3 p = bow->transform().position();
        const float a = angle * engine::kDeg2Rad;
        return w.ScreenOf({p.x + 3 * std::cos(a), p.y + 3 * std::sin(a), 0});
    };
    auto* string = bow->bowString->GetComponent<engine::LineRenderer>();
    auto* head = bow->head->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(string, nullptr);
    ASSERT_NE(head, nullptr);
    engine::RenderSystem& render = *engine::RenderSystem::current();
    engine::Input::InjectPointerDown(toward(0));
    for (float angle : {70.0F, 45.0F, 20.0F, 0.0F, -15.0F, -30.0F}) {
        SCOPED_TRACE("aim " + std::to_string(angle));
        for (int k = 0; k < 40; ++k) {
            engine::Input::InjectPointerMove(toward(angle));
            w.Frames(1);
        }
        ASSERT_FLOAT_EQ(bow->length, 1) << "at full draw";
        auto drawn = render.RenderFrame();
        string->SetEnabled(false);
        auto noString = render.RenderFrame();
        head->SetColor({1, 0, 1, 1});
        auto tinted = render.RenderFrame();
        head->SetColor(engine::Color::White());
        string->SetEnabled(true);
        if (const char* dir = std::getenv("ARROW_RIG_SHOTS"))
            drawn->SavePNG(std::string(dir) + "/rig" + std::to_string(static_cast<int>(angle)) +
                           ".png");
        int stringPixels = 0, overFace = 0;
        for (int y = 0; y < drawn->height(); ++y)
            for (int x = 0; x < drawn->width(); ++x) {
                if (Same(drawn->GetPixel(x, y), noString->GetPixel(x, y))) continue;
                ++stringPixels;
                // The head where it is (nearly) opaque: the magenta tint takes its green away.
                const engine::Color32 plain = noString->GetPixel(x, y);
                if (plain.g > 40 && tinted->GetPixel(x, y).g * 12 < plain.g) ++overFace;
            }
        EXPECT_GT(stringPixels, 20) << "the string is drawn";
        // A pixel or two of the head's soft outline may blend with the string under it.
        EXPECT_LE(overFace, 2) << "string pixels over the head";
    }
}

}  // namespace
