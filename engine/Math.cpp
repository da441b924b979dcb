/*
 * Implements the rotation and matrix arithmetic, taking and returning degrees but working in
 * radians. Euler builds a quaternion from three AngleAxis turns and EulerAngles recovers angles
 * from one. LookRotation goes through a rotation matrix, and TRS packs translation, rotation and
 * scale into a matrix that InverseAffine can undo. Inputs too small to divide by mostly yield an
 * identity instead of NaN.
 */
#include "engine/Math.h"

namespace engine {

namespace {
float WrapDegrees(float d) {
    // fmod keeps the sign of its argument: 725 gives 5, while -90 stays -90 and becomes 270 below.
    d = std::fmod(d, 360.0F);
    if (d < 0) d += 360.0F;
    // fmod of a value a hair below 360 can round up to 360 after the addition.
    if (d >= 360.0F) d -= 360.0F;
    return d;
}
}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071). A zero
    // axis leaves only w, which rotates nothing.
    float half = degrees * kDeg2Rad * 0.5F;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float x, float y, float z) {
    // q = qy * qx * qz: z is applied first, y last.
    return AngleAxis(y, Vec3::Up()) * AngleAxis(x, Vec3::Right()) * AngleAxis(z, Vec3::Forward());
}

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12F) return Identity();
    return {x / l, y / l, z / l, w / l};
}

// Expects a unit quaternion; another length would distort the result. The 90 degree z turn above
// takes (1, 0, 0) to (0, 1, 0): t is (0, 1.4142, 0), t * w adds (0, 1, 0) and the last cross
// product adds (-1, 0, 0).
Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(u x v) + 2 u x (u x v), with u the vector part.
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0F;
    return v + t * w + Vec3::Cross(u, t);
}

Vec3 Quat::EulerAngles() const {
    Quat q = Normalized();
    // Rotation matrix entries needed for the z-x-y decomposition of R = Ry * Rx * Rz.
    float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float r02 = 2 * (q.x * q.z + q.w * q.y);
    float r10 = 2 * (q.x * q.y + q.w * q.z);
    float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    float r20 = 2 * (q.x * q.z - q.w * q.y);
    float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);

    // r12 is -sin(x). Rounding can push it slightly past 1, where asin would return NaN.
    float sx = std::clamp(-r12, -1.0F, 1.0F);
    float ex = std::asin(sx);
    float ey = 0;
    float ez = 0;
    // The limit is about a quarter of a degree from straight up or down. There cos(x), a factor in
    // all four atan2 arguments, nearly vanishes and only a combination of y and z can be told:
    // Euler (90, 30, 10) reads back as (90, 20, 0).
    if (std::fabs(sx) < 0.99999F) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: fold the z turn into y.
        ey = std::atan2(-r20, r00);
    }
    // asin confines x to -90..90 before wrapping, so other triples return as an equivalent one:
    // (120, 0, 0) becomes (60, 180, 180).
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12F) return Identity();
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrLength() < 1e-12F) {
        // `up` is parallel to `forward`: any perpendicular will do.
        Vec3 alt = std::fabs(f.y) < 0.99F ? Vec3::Up() : Vec3::Forward();
        r = Vec3::Cross(alt, f);
    }
    r = r.Normalized();
    // f and r are perpendicular unit vectors, so u has unit length too, even when the given `up`
    // was tilted.
    Vec3 u = Vec3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches pick a component large enough to divide by; s is four times it, about 2 or
    // more. Facing -z gives a trace of -1 and m11 = 1, so s is 4 and y is 1, where the first
    // formula would divide by zero.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0F) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25F * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0F + m00 - m11 - m22) * 2;
        q = {0.25F * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0F + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25F * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0F + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25F * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    // Without this, a non-unit rotation would add a scale or skew of its own.
    Quat q = r.Normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 o;
    // Each column is a rotated axis times its scale, so points are scaled first, then rotated,
    // then moved.
    o.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    o.m[0][1] = 2 * (xy - wz) * s.y;
    o.m[0][2] = 2 * (xz + wy) * s.z;
    o.m[1][0] = 2 * (xy + wz) * s.x;
    o.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    o.m[1][2] = 2 * (yz - wx) * s.z;
    o.m[2][0] = 2 * (xz - wy) * s.x;
    o.m[2][1] = 2 * (yz + wx) * s.y;
    o.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    o.m[0][3] = t.x;
    o.m[1][3] = t.y;
    o.m[2][3] = t.z;
    return o;
}

// With points as columns, the right-hand matrix acts first.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation, as directions have no position; scale still changes their length.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::InverseAffine() const {
    // Invert the 3x3 part by cofactors, then the translation.
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 r;
    // For a uniform scale the determinant is its cube, so the cutoff lies near a scale of 2e-7.
    if (std::fabs(det) < 1e-20F) return r;  // degenerate (zero scale): identity is the safe answer
    float inv = 1.0F / det;
    r.m[0][0] = (e * i - f * h) * inv;
    r.m[0][1] = (c * h - b * i) * inv;
    r.m[0][2] = (b * f - c * e) * inv;
    r.m[1][0] = (f * g - d * i) * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[1][2] = (c * d - a * f) * inv;
    r.m[2][0] = (d * h - e * g) * inv;
    r.m[2][1] = (b * g - a * h) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    Vec3 t{m[0][3], m[1][3], m[2][3]};
    // From q = A * p + t follows p = inverse(A) * q - inverse(A) * t. Scale 2 with translation 4
    // inverts to scale 0.5 and translation -2: 1 maps to 6, and 6 back to 1.
    Vec3 it = r.MultiplyVector(t);
    r.m[0][3] = -it.x;
    r.m[1][3] = -it.y;
    r.m[2][3] = -it.z;
    return r;
}

}  // namespace engine
