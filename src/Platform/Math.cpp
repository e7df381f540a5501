#include "Platform/Math.h"

#include <algorithm>

bool SPMatrix::operator==(const SPMatrix& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

SPVector3 Vec3Normalize(const SPVector3& v)
{
    const float length = Vec3Length(v);
    return length > 0.0f ? v / length : SPVector3{};
}

SPVector3 Vec3TransformCoord(const SPVector3& v, const SPMatrix& m)
{
    const SPVector4 r = Vec3Transform(v, m);
    const float inverseW = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    return {r.x * inverseW, r.y * inverseW, r.z * inverseW};
}

SPVector3 Vec3TransformNormal(const SPVector3& v, const SPMatrix& m)
{
    const SPVector4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

SPMatrix MatrixIdentity() { return SPMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

namespace {
// Cofactor expansion into an adjugate; returns the determinant.
float Adjugate(const SPMatrix& m, SPMatrix& adj)
{
    const float* a = &m.m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    for (int i = 0; i < 16; ++i)
        (&adj.m[0][0])[i] = inv[i];
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}
}  // namespace

bool MatrixInverse(const SPMatrix& m, SPMatrix& inverse, float* determinant)
{
    SPMatrix adj;
    const float det = Adjugate(m, adj);
    if (determinant)
        *determinant = det;
    if (det == 0.0f || !std::isfinite(det)) {
        inverse = MatrixIdentity();
        return false;
    }
    const float scale = 1.0f / det;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse[r][c] = adj[r][c] * scale;
    return true;
}

SPMatrix MatrixTranslation(float x, float y, float z)
{
    SPMatrix r = MatrixIdentity();
    r[3][0] = x;
    r[3][1] = y;
    r[3][2] = z;
    return r;
}

SPMatrix MatrixScaling(float x, float y, float z)
{
    SPMatrix r = MatrixIdentity();
    r[0][0] = x;
    r[1][1] = y;
    r[2][2] = z;
    return r;
}

SPMatrix MatrixRotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return SPMatrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

SPMatrix MatrixRotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return SPMatrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

SPMatrix MatrixRotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return SPMatrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

SPMatrix MatrixRotationAxis(const SPVector3& axis, float angle)
{
    const SPVector3 n = Vec3Normalize(axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return SPMatrix(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,  //
                    t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,  //
                    t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,  //
                    0, 0, 0, 1);
}

SPMatrix MatrixRotationQuaternion(const SPQuaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return SPMatrix(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,  //
                    2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,  //
                    2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,  //
                    0, 0, 0, 1);
}

SPMatrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

SPMatrix MatrixLookAtLH(const SPVector3& eye, const SPVector3& at, const SPVector3& up)
{
    const SPVector3 zAxis = Vec3Normalize(at - eye);
    const SPVector3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
    const SPVector3 yAxis = Vec3Cross(zAxis, xAxis);
    return SPMatrix(xAxis.x, yAxis.x, zAxis.x, 0,  //
                    xAxis.y, yAxis.y, zAxis.y, 0,  //
                    xAxis.z, yAxis.z, zAxis.z, 0,  //
                    -Vec3Dot(xAxis, eye), -Vec3Dot(yAxis, eye), -Vec3Dot(zAxis, eye), 1);
}

SPMatrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float q = zFar / (zFar - zNear);
    return SPMatrix(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0);
}

SPMatrix MatrixOrthoLH(float width, float height, float zNear, float zFar)
{
    return SPMatrix(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zFar - zNear), 0, 0, 0,
                    zNear / (zNear - zFar), 1);
}

SPMatrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zNear, float zFar)
{
    return SPMatrix(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zFar - zNear), 0,
                    (l + r) / (l - r), (t + b) / (b - t), zNear / (zNear - zFar), 1);
}

SPMatrix MatrixShadow(const SPVector4& light, const SPPlane& plane)
{
    const SPPlane p = PlaneNormalize(plane);
    const float d = p.a * light.x + p.b * light.y + p.c * light.z + p.d * light.w;
    const float pl[4] = {p.a, p.b, p.c, p.d};
    const float l[4] = {light.x, light.y, light.z, light.w};
    SPMatrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r[row][col] = (row == col ? d : 0.0f) - pl[row] * l[col];
    return r;
}

// The D3DX order: the result rotates by a, then by b.
SPQuaternion QuaternionMultiply(const SPQuaternion& a, const SPQuaternion& b)
{
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

SPQuaternion QuaternionRotationAxis(const SPVector3& axis, float angle)
{
    const SPVector3 n = Vec3Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

SPQuaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
    const float cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
    const float cr = std::cos(roll * 0.5f), sr = std::sin(roll * 0.5f);
    return {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
}

SPQuaternion QuaternionRotationMatrix(const SPMatrix& m)
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    SPQuaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

SPQuaternion QuaternionNormalize(const SPQuaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f) || !std::isfinite(length))
        return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

SPPlane PlaneNormalize(const SPPlane& p)
{
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length <= 0.0f)
        return p;
    return {p.a / length, p.b / length, p.c / length, p.d / length};
}

