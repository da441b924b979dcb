#include "game/CameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Fields.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

void CameraFit::Measure() {
    measured_ = true;
    auto* cam = GetComponent<engine::Camera>();
    if (!cam) return;
    sensor_ = cam->sensorSize();
    // The design's horizontal angle, from the lens and the 16:9 shape it was made for.
    designTanH_ = cam->usePhysicalProperties()
                      ? sensor_.x / (2.0F * std::max(cam->focalLength(), 1e-3F))
                      : std::tan(cam->fieldOfView() * engine::kDeg2Rad / 2.0F) * kDesignAspect;
    if (backdrop)
        for (int k = 0; k < backdrop->childCount(); ++k) {
            engine::Transform* t = backdrop->GetChild(k);
            Layer layer{t, t->localPosition(), t->localScale(), {}};
            if (auto* r = t->gameObject().GetComponent<engine::SpriteRenderer>(); r && r->sprite())
                layer.size = r->sprite()->size();
            layers_.push_back(layer);
        }
}

void CameraFit::Apply(engine::Vec3 designed) {
    if (!measured_) Measure();
    auto* cam = GetComponent<engine::Camera>();
    if (!cam || designTanH_ <= 0) return;
    designed_ = designed;
    applied_ = true;
    width_ = engine::Screen::width();
    height_ = engine::Screen::height();
    const float aspect = cam->aspect();
    const float designTanV = designTanH_ / kDesignAspect;
    const float depth = std::max(-designed.z, 1e-3F);  // to the play plane
    // Without a ground line the designed bottom of the view is kept.
    const float groundY = ground ? ground->position().y : designed.y - designTanV * depth;
    if (!shareKnown_) {
        // The designed share of the view below the ground line, kept at every shape; the
        // camera's height and depth grow together with the distance, so one measure holds.
        groundShare_ =
            std::clamp((designTanV * depth - (designed.y - groundY)) / (2.0F * designTanV * depth),
                       0.0F, 0.5F);
        shareKnown_ = true;
    }

    float tanV = designTanV;
    float centreX = designed.x;
    if (cam->usePhysicalProperties()) {
        if (aspect >= kDesignAspect) {
            // Wider than the design: the designed height stays, the sides grow.
            cam->SetSensorSize({sensor_.x, sensor_.x / kDesignAspect});
            cam->SetGateFit(engine::GateFit::Vertical);
        } else {
            float tanH = designTanH_;
            if (left && right) {
                const float from = left->position().x - kPortraitLeft;
                const float to = right->position().x + kPortraitRight;
                if (to > from) {
                    // From the design at 16:9 to the field's ends in portrait, smoothly, so a
                    // window resized across the shapes never jumps.
                    const float t =
                        std::clamp((kDesignAspect - aspect) / (kDesignAspect - 1), 0.0F, 1.0F);
                    const float tight = std::min(designTanH_, (to - from) / 2 / depth);
                    tanH = designTanH_ + (tight - designTanH_) * t;
                    centreX = designed.x + ((from + to) / 2 - designed.x) * t;
                }
            }
            cam->SetSensorSize({sensor_.x * tanH / designTanH_, sensor_.y});
            cam->SetGateFit(engine::GateFit::Horizontal);
            tanV = tanH / aspect;
        }
    } else {
        float degrees = 2.0F *
                        std::atan(aspect >= kDesignAspect ? designTanV : designTanH_ / aspect) *
                        engine::kRad2Deg;
        cam->SetFieldOfView(degrees);
        tanV = std::tan(degrees * engine::kDeg2Rad / 2.0F);
    }
    const float tanH = tanV * aspect;
    engine::Vec3 at = designed;
    at.x = centreX;
    if (aspect < kDesignAspect) at.y = groundY + tanV * depth * (1.0F - 2.0F * groundShare_);
    transform().SetPosition(at);
    // The raise as an angle: layers far behind keep their place on the horizon.
    const float lift = (at.y - designed.y) / depth;

    for (const Layer& layer : layers_) {
        if (!layer.t) continue;
        engine::Vec3 p = layer.position;
        engine::Vec3 s = layer.scale;
        const float distance = std::max(p.z, 1e-3F);
        if (layer.t->gameObject().name() == "Sky" && layer.size.x > 0 && layer.size.y > 0) {
            // Scaled to cover the whole view, with a little to spare at the borders.
            float halfW = tanH * distance * 1.02F, halfH = tanV * distance * 1.02F;
            float k = std::max(
                {1.0F, 2 * halfW / (layer.size.x * s.x), 2 * halfH / (layer.size.y * s.y)});
            s = {s.x * k, s.y * k, s.z};
            float room = std::max(0.0F, layer.size.y * s.y / 2 - halfH);
            p.y = std::clamp(p.y, -room, room);
        } else {
            p.y -= lift * distance;
        }
        layer.t->SetLocalPosition(p);
        layer.t->SetLocalScale(s);
    }

    halfView_ = {tanH * depth, tanV * depth};
    if (wallup) {
        engine::Vec3 up = wallup->position();
        wallup->SetPosition({up.x, at.y + halfView_.y + kEdgeMargin + 0.5F, at.z});
    }
    if (wallback) {
        engine::Vec3 back = wallback->position();
        wallback->SetPosition({at.x - halfView_.x - kEdgeMargin - 0.5F, back.y, back.z});
    }
    if (wallfront) {
        engine::Vec3 front = wallfront->position();
        wallfront->SetPosition({at.x + halfView_.x + kEdgeMargin + 0.5F, front.y, front.z});
    }
}

void CameraFit::LateUpdate() {
    if (!applied_) {
        Apply(transform().position());
        return;
    }
    if (engine::Screen::width() != width_ || engine::Screen::height() != height_) Apply(designed_);
}

void CameraFit::Describe() {
    engine::Describe<CameraFit>("CameraFit")
        .Field("ground", &CameraFit::ground)
        .Field("wallup", &CameraFit::wallup)
        .Field("wallback", &CameraFit::wallback)
        .Field("wallfront", &CameraFit::wallfront)
        .Field("backdrop", &CameraFit::backdrop)
        .Field("left", &CameraFit::left)
        .Field("right", &CameraFit::right);
}
