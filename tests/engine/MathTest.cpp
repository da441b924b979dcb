// [Engine][Math] rotations and the language table.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Math.h"

namespace {

using engine::Quat;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4F) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// In the last case z = 45 takes Right to (0.707, 0.707, 0) and y = -180 then negates x. With y
// applied first the result would be (-0.707, -0.707, 0), so the sign of y tells the two orders
// apart.
TEST(MathTest, EulerAnglesTurnAxesAsTheGameExpects) {
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Up(), Vec3::Forward());
    // z is applied before y: an arrow pointing up-left at 135 degrees, flipped by y = -180.
    ExpectNear(Quat::Euler(0, -180, 45) * Vec3::Right(), Vec3(-0.70710678F, 0.70710678F, 0));
}

// Compares rotations instead of angles, since different angle triples can describe the same
// rotation. An input of -30 also can't come back unchanged, because each angle must lie in [0,
// 360).
TEST(MathTest, EulerAnglesRoundTripIntoZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 359}, {45, 180, 0}, {-30, 0, 70}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Vec3 back = q.EulerAngles();
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0);
            EXPECT_LT(c, 360);
        }
        Quat q2 = Quat::Euler(back);
        // Same rotation (q and -q are the same).
        float dot = q.x * q2.x + q.y * q2.y + q.z * q2.z + q.w * q2.w;
        EXPECT_NEAR(std::fabs(dot), 1.0F, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(MathTest, LookRotationPointsForwardAtTheTarget) {
    Quat q = Quat::LookRotation(Vec3(0, 0, -1));
    ExpectNear(q * Vec3::Forward(), Vec3(0, 0, -1));
    ExpectNear(q * Vec3::Up(), Vec3::Up());
    // This direction is parallel to the up axis, which then can't settle the roll, so just the
    // forward direction is checked.
    Quat straightUp = Quat::LookRotation(Vec3::Up());
    ExpectNear(straightUp * Vec3::Forward(), Vec3::Up());
}

TEST(MathTest, TrsMatrixInverts) {
    // Unequal scales together with a rotation make the inverse depend on undoing the three parts
    // in the right order.
    engine::Mat4 m = engine::Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
    Vec3 p{5, -6, 7};
    ExpectNear(m.InverseAffine().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-3F);
}

TEST(MathTest, LocaleNamesMapToTheNumberedLanguages) {
    using engine::Application;
    using L = engine::SystemLanguage;
    struct Case {
        const char* locale;
        L language;
        int code;
    };
    // An encoding suffix such as ".UTF-8" or a modifier such as "@latin" does not change the
    // result. For Chinese the region decides: TW is Traditional, CN Simplified, and no region
    // gives the plain language.
    const Case cases[] = {
        {"de_DE.UTF-8", L::German, 15},
        {"en_US", L::English, 10},
        {"C", L::English, 10},
        {"zh_TW.UTF-8", L::ChineseTraditional, 41},
        {"zh_CN", L::ChineseSimplified, 40},
        {"zh", L::Chinese, 6},
        {"pt_BR", L::Portuguese, 28},
        {"nb_NO", L::Norwegian, 26},
        {"sr_RS@latin", L::SerboCroatian, 31},
        {"vi", L::Vietnamese, 39},
        {"xx_YY", L::Unknown, 42},
        {"", L::Unknown, 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
        // Pins the numeric values of the enum, so that reordering or inserting languages fails
        // here.
        EXPECT_EQ(static_cast<int>(c.language), c.code);
    }
}

}  // namespace
