// Draws a line through a list of points: in world space, or in the object's local space (moving
// and turning with it) when `useWorldSpace` is off. Width (world units) and colour run from the
// start values to the end values along the line's length; perspective thins far parts.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are placed at the origin.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (reads give the origin).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    const std::vector<Vec3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vec3> p) { positions_ = std::move(p); }

    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool w) { useWorldSpace_ = w; }
    bool loop() const { return loop_; }  // joins the last point back to the first
    void SetLoop(bool l) { loop_ = l; }
    float startWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    Color endColor() const { return endColor_; }
    void SetEndColor(Color c) { endColor_ = c; }

    void Draw(const DrawContext& ctx) override;
    static void Describe();

  private:
    std::vector<Vec3> positions_;
    bool useWorldSpace_ = true;
    bool loop_ = false;
    float startWidth_ = 0.1F, endWidth_ = 0.1F;
    Color startColor_ = Color::White(), endColor_ = Color::White();
};

}  // namespace engine
