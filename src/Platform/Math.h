// Maths in the D3DX layout: row vectors multiplied on the left (p * M), translation in the fourth
// row, a left-handed world, clip depth 0..1 and quaternions stored as (x, y, z, w).
#pragma once

#include <cmath>

struct SPVector2 {
    float x = 0, y = 0;
    constexpr SPVector2() = default;
    constexpr SPVector2(float x_, float y_) : x(x_), y(y_) {}
};

struct SPVector3 {
    float x = 0, y = 0, z = 0;
    constexpr SPVector3() = default;
    constexpr SPVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr SPVector3 operator+(const SPVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr SPVector3 operator-(const SPVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr SPVector3 operator-() const { return {-x, -y, -z}; }
    constexpr SPVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr SPVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    SPVector3& operator+=(const SPVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    SPVector3& operator-=(const SPVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    SPVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const SPVector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct SPVector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr SPVector4() = default;
    constexpr SPVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct SPQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr SPQuaternion() = default;
    constexpr SPQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// A plane a*x + b*y + c*z + d = 0.
struct SPPlane {
    float a = 0, b = 0, c = 0, d = 0;
    constexpr SPPlane() = default;
    constexpr SPPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

// A 4x4 matrix; m[row][column].
struct SPMatrix {
    float m[4][4] = {};
    constexpr SPMatrix() = default;
    constexpr SPMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44)
        : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}
    {
    }
    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    inline SPMatrix operator*(const SPMatrix& o) const;
    bool operator==(const SPMatrix& o) const;
};

constexpr float kPi = 3.14159265358979323846f;

// Vectors.
inline float Vec3Dot(const SPVector3& a, const SPVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SPVector3 Vec3Cross(const SPVector3& a, const SPVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3Length(const SPVector3& v) { return std::sqrt(Vec3Dot(v, v)); }
// The unit vector; a zero vector stays zero.
SPVector3 Vec3Normalize(const SPVector3& v);
inline SPVector3 Vec3Minimize(const SPVector3& a, const SPVector3& b)
{
    return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
}
inline SPVector3 Vec3Maximize(const SPVector3& a, const SPVector3& b)
{
    return {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z};
}
// (x, y, z, 1) * M, divided by the resulting w.
SPVector3 Vec3TransformCoord(const SPVector3& v, const SPMatrix& m);
// (x, y, z, 0) * M.
SPVector3 Vec3TransformNormal(const SPVector3& v, const SPMatrix& m);
inline SPVector4 Vec4Transform(const SPVector4& v, const SPMatrix& m)
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}
// (x, y, z, 1) * M with w kept.
inline SPVector4 Vec3Transform(const SPVector3& v, const SPMatrix& m) { return Vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

// Matrices.
SPMatrix MatrixIdentity();
inline SPMatrix MatrixMultiply(const SPMatrix& a, const SPMatrix& b)
{
    SPMatrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r[row][col] = a[row][0] * b[0][col] + a[row][1] * b[1][col] + a[row][2] * b[2][col] +
                          a[row][3] * b[3][col];
    return r;
}
inline SPMatrix SPMatrix::operator*(const SPMatrix& o) const { return MatrixMultiply(*this, o); }
// The inverse; false (and the identity) when the matrix is singular.
bool MatrixInverse(const SPMatrix& m, SPMatrix& inverse, float* determinant = nullptr);
SPMatrix MatrixTranslation(float x, float y, float z);
SPMatrix MatrixScaling(float x, float y, float z);
SPMatrix MatrixRotationX(float angle);
SPMatrix MatrixRotationY(float angle);
SPMatrix MatrixRotationZ(float angle);
// The axis is normalised; a zero axis gives cos(angle) on the diagonal, as D3DX does.
SPMatrix MatrixRotationAxis(const SPVector3& axis, float angle);
SPMatrix MatrixRotationQuaternion(const SPQuaternion& q);
SPMatrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
SPMatrix MatrixLookAtLH(const SPVector3& eye, const SPVector3& at, const SPVector3& up);
SPMatrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
SPMatrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
SPMatrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
// Flattens geometry onto a plane along a light: a direction when light.w is 0, a point when 1.
SPMatrix MatrixShadow(const SPVector4& light, const SPPlane& plane);

// Quaternions.
SPQuaternion QuaternionMultiply(const SPQuaternion& a, const SPQuaternion& b);
SPQuaternion QuaternionRotationAxis(const SPVector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y: the rotation of MatrixRotationYawPitchRoll.
SPQuaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
SPQuaternion QuaternionRotationMatrix(const SPMatrix& m);
// The unit quaternion of q; the identity for a zero or non-finite one.
SPQuaternion QuaternionNormalize(const SPQuaternion& q);

// Planes.
SPPlane PlaneNormalize(const SPPlane& p);
inline float PlaneDotCoord(const SPPlane& p, const SPVector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
inline float PlaneDotNormal(const SPPlane& p, const SPVector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }
