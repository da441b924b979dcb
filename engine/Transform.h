// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Every object has exactly one transform, created with it; it cannot be removed.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
  public:
    Transform() = default;

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const { return localToWorldMatrix().Translation(); }
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    // Product of the scales up the hierarchy (exact without rotated non-uniform scale).
    Vec3 lossyScale() const;

    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    // Turns the forward axis toward `target` (world position).
    void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());

    // Hierarchy. Children are kept in order; the order is the hierarchy order used everywhere.
    Transform* parent() const;
    // Moves this object under `parent` (null: to the top level of its scene). With
    // `worldPositionStays` the world pose is kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // Child by name or by a path of names separated by "/" ("ImgBg/BtnGame1"); finds inactive
    // objects too. Null when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& other) const;

    // Incremented whenever the world pose of this transform may have changed (own or ancestor
    // change, reparenting), for systems that mirror poses (physics, rendering caches).
    uint64_t poseVersion() const { return poseVersion_; }

  protected:
    // Called by subclasses after they change something that moves the object.
    void MarkPoseChanged();

  private:
    friend class GameObject;
    friend class SceneLoader;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{};
    mutable bool worldValid_ = false;
    uint64_t poseVersion_ = 1;
};

}  // namespace engine
