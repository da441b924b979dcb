// [Anim][Curve] Hermite evaluation, default tangents and the held ends.
#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurveTest, PulseKeysAddedWithoutTangentsRiseFallAndHoldZeroAfterwards) {
    // The decorative pulse: keys (0,0), (0.5,1), (1,0), read for times past the last key.
    AnimationCurve curve;
    curve.AddKey(0, 0);
    curve.AddKey(0.5F, 1);
    curve.AddKey(1, 0);

    struct Case {
        float t, expected;
    };
    // Flat tangents make each segment a smoothstep: 0.104 at a fifth of the way, not 0.2.
    const Case cases[] = {{-0.5F, 0},    {0, 0},         {0.1F, 0.104F}, {0.25F, 0.5F}, {0.5F, 1},
                          {0.75F, 0.5F}, {0.9F, 0.104F}, {1, 0},         {1.5F, 0},     {2, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5F) << "at t = " << c.t;

    // Flat at the middle key: the top is rounded, not a peak.
    EXPECT_GT(curve.Evaluate(0.49F), 0.998F);
    EXPECT_GT(curve.Evaluate(0.51F), 0.998F);
    for (const auto& k : curve.keys()) {
        EXPECT_EQ(k.inTangent, 0);
        EXPECT_EQ(k.outTangent, 0);
    }
}

TEST(AnimationCurveTest, GivenTangentsShapeTheSegment) {
    AnimationCurve line({Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)});
    EXPECT_NEAR(line.Evaluate(0.6F), 0.6F, 1e-5F);

    // Leaving 0 with slope 2 and arriving flat at 0 over 1 s: 2 × (s³ − 2s² + s) at s = 0.5.
    AnimationCurve bump({Keyframe(0, 0, 0, 2), Keyframe(1, 0, 0, 0)});
    EXPECT_NEAR(bump.Evaluate(0.5F), 0.25F, 1e-5F);
}

TEST(AnimationCurveTest, KeysStaySortedAndDistinct) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0);

    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 5), 0);
    EXPECT_EQ(curve.Evaluate(-1), 5);   // one key: constant
    EXPECT_EQ(curve.AddKey(0, 1), 0);   // inserted before
    EXPECT_EQ(curve.AddKey(1, 9), -1);  // a key is already at t = 1
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.keys()[1].value, 5);
    EXPECT_EQ(curve.Evaluate(0), 1);
    EXPECT_EQ(curve.Evaluate(7), 5);
    EXPECT_NEAR(curve.Evaluate(0.5F), 3, 1e-5F);

    AnimationCurve unsorted({Keyframe(1, 10), Keyframe(0, 0), Keyframe(1, 99)});
    ASSERT_EQ(unsorted.length(), 2);
    EXPECT_EQ(unsorted.Evaluate(1), 10);
}

}  // namespace
