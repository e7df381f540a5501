// What a segment hits and what touches a sphere: the static tree always, the car on request, the
// active dynamic objects and the enemies only near the car, where they are active.
#include <cmath>

#include "Level/Level.h"
#include "Render/Camera.h"
#include "World/LevelBranch.h"

// Works on the ground plane only: the segment is tested against a square of half side
// kActiveDistance centred on the car. The first two comparisons check the overlap along x and y,
// the third along the segment's normal. That one catches diagonals: with a reach of 10, direction
// (0.6, 0.8), length 100 and a car offset d of (30, -40) from the midpoint, the first two pass (30
// <= 40, 40 <= 50) but 48 <= 14 fails.
bool CPLevel::SegmentNearCar(const SPRayQuery& query) const
{
    const float h = query.length / 2;
    const SPVector3& dir = query.direction;
    const SPVector3 d = m_car->GetPosition() - (query.origin + SPVector3{dir.x * h, dir.y * h, dir.z * h});
    return std::fabs(d.x) <= std::fabs(dir.x) * h + kActiveDistance &&
           std::fabs(d.y) <= std::fabs(dir.y) * h + kActiveDistance &&
           std::fabs(d.x * dir.y - d.y * dir.x) <= (std::fabs(dir.x) + std::fabs(dir.y)) * kActiveDistance;
}

bool CPLevel::CrossRay(SPRayQuery& query)
{
    bool hit = m_root && m_root->CrossRay(query);
    if (m_car && SegmentNearCar(query)) {
        // The call stands left of || so that it runs even after an earlier hit; swapped, a hit on
        // the tree would skip these objects, though one of them may be nearer.
        hit = CrossEach(m_dynamicObjects, query) || hit;
        hit = CrossEach(m_enemyObjects, query) || hit;
    }
    // The point comes from the length as the tests left it, so this has to follow the last of
    // them. It is written on a miss too.
    const float l = query.length;
    query.hitPoint = query.origin + SPVector3{query.direction.x * l, query.direction.y * l, query.direction.z * l};
    return hit;
}

bool CPLevel::CrossRayWithPlayer(SPRayQuery& query, bool withEnemies)
{
    bool hit = m_root && m_root->CrossRay(query);
    if (m_car && SegmentNearCar(query)) {
        hit = m_car->CrossRay(query) || hit;
        hit = CrossEach(m_dynamicObjects, query) || hit;
        if (withEnemies)
            hit = CrossEach(m_enemyObjects, query) || hit;
    }
    const float l = query.length;
    query.hitPoint = query.origin + SPVector3{query.direction.x * l, query.direction.y * l, query.direction.z * l};
    return hit;
}

// Nothing here clears `result`. Dynamic objects live either in the active list or, parked, in the
// grid cells, so both are searched; the cells come from the window around the car, not around the
// sphere. Without a car only the tree and the enemies are tested.
void CPLevel::QuerySphere(const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result) const
{
    if (m_root)
        m_root->QuerySphere(centre, radius, result);
    if (m_car) {
        if (m_car->CollisionBox().IntersectSphere(centre, radius))
            result.push_back(m_car);
        const SPVector3& car = m_car->GetPosition();
        if (radius + kActiveDistance > std::fabs(car.x - centre.x) && radius + kActiveDistance > std::fabs(car.y - centre.y))
            AppendTouching(m_dynamicObjects, centre, radius, result);
        const SPCellWindow window = WindowAroundCar();
        for (int ix = window.x0; ix <= window.x1; ++ix)
            for (int iy = window.y0; iy <= window.y1; ++iy)
                AppendTouching(m_cells[CellIndex(ix, iy)], centre, radius, result);
    }
    AppendTouching(m_enemyObjects, centre, radius, result);
}

// Each line is given by coefficients: x and y hold its normal, z its constant. An enemy counts
// when its position is strictly on the positive side of `a` and the negative side of `b`: a = (1,
// 0, 0) and b = (1, 0, -10) select 0 < x < 10. Size and height play no part.
void CPLevel::QueryBetweenLines(const SPVector3& a, const SPVector3& b, std::vector<CPPtr<CPGameObject>>& result) const
{
    for (const CPPtr<CPGameObject>& object : m_enemyObjects) {
        const SPVector3& p = object->GetPosition();
        if (a.x * p.x + a.y * p.y + a.z > 0 && b.x * p.x + b.y * p.y + b.z < 0)
            result.push_back(object);
    }
}

SPVector3 CPLevel::EyePosition() const
{
    return m_camera ? m_camera->GetCamera()->Eye() : SPVector3{};
}
