/*
 * Each frame scales the object by a factor read from a curve that runs 0, 1, 0 over one second.
 */
#include "screens/IconAni.h"

#include "engine/Fields.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void IconAni::Start() {
    ani = engine::AnimationCurve({{0, 0}, {0.5F, 1}, {1, 0}});
    // Factors apply to this stored scale, so they do not compound.
    startSize = transform().localScale();
}

void IconAni::Update() {
    // Curve value 0 gives maxSize and 1 gives minSize: 1 - 0.08 * 1 = 0.92.
    float factor = maxSize - (maxSize - minSize) * ani.Evaluate(curTime);
    transform().SetLocalScale(startSize * factor);
    curTime += engine::Time::unscaledDeltaTime();
    // Subtracting keeps the overshoot: 1.02 becomes 0.02.
    if (curTime >= loopTime) curTime -= loopTime;
}

void IconAni::Describe() {
    engine::Describe<IconAni>("IconAni")
        .Field("maxSize", &IconAni::maxSize)
        .Field("minSize", &IconAni::minSize)
        .Field("loopTime", &IconAni::loopTime);
}
