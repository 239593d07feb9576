// Operations on point lists shared by the route builders. Counts are
// unsigned: loop bounds are computed in signed arithmetic so that a short
// list never wraps them.
#include "world/Landscape.h"

#include "shell/VectorHelpers.h"

#include <cmath>

namespace {

bool InRange(std::uint8_t type, int lo, int hi)
{
    return type >= static_cast<std::uint8_t>(lo) && type <= static_cast<std::uint8_t>(hi);
}

// Loops compare against Signed(count) - 1 or - 3, so an empty or short list gives a negative bound
// and the loop does not run, where unsigned count - 1 on 0 would wrap to 4294967295.
long Signed(std::uint32_t count)
{
    return static_cast<long>(count);
}

void RemoveAt(D3DXVECTOR3* points, std::uint32_t* count, std::uint32_t index)
{
    // Shifts every later point down one place and shortens the list, keeping the order; the index
    // must be below the count, or the count still drops by one.
    for (std::uint32_t i = index; i + 1 < *count; ++i)
        points[i] = points[i + 1];
    --*count;
}

} // namespace

// A full list or a cell off the grid leaves the list unchanged without telling the caller; m_Route
// is indexed row first.
void CLandscape::AppendRouteCellPoint(D3DXVECTOR3* points, std::uint32_t* count, int column, int row) const
{
    if (*count >= ROUTE_MAX_POINTS || column < 0 || row < 0 || column >= LANDSCAPE_GRID || row >= LANDSCAPE_GRID)
        return;
    points[(*count)++] = m_Route[row][column].m_vPosition;
}

// `cells` runs parallel to `points`: cell i decides whether point i moves. The shift is the XZ
// perpendicular of the segment to the next point, so each moved point goes to the same side of the
// direction of travel.
void CLandscape::OffsetPathToLane(D3DXVECTOR3* points, std::uint32_t count, const RouteCellPair* cells,
                                  int lowestType, int highestType, float offset) const
{
    if (count == 0)
        return;
    D3DXVECTOR3 lastMove(0.0f, 0.0f, 0.0f);
    for (long i = 0; i < Signed(count) - 1; ++i) {
        const RouteCell& cell = m_Route[cells[i].row][cells[i].column];
        if (!InRange(cell.m_nType, lowestType, highestType))
            continue;
        const D3DXVECTOR3 d = points[i + 1] - points[i];
        D3DXVECTOR3 side(d.z, 0.0f, -d.x);
        Vec3Normalize(&side, &side);
        // An offset of -1 takes the amount from the cell's width class, e.g. class 50 gives 0.2 *
        // (6 + 4.5) = 2.1.
        const float amount = offset == -1.0f ? 0.2f * (6.0f + 9.0f * cell.m_nWidthClass / 100.0f) : offset;
        lastMove = side * amount;
        points[i] += lastMove;
    }
    // The last point has no segment of its own, so in range it repeats the last shift applied to
    // any earlier point, or zero when none moved.
    const RouteCellPair& last = cells[count - 1];
    if (InRange(m_Route[last.row][last.column].m_nType, lowestType, highestType))
        points[count - 1] += lastMove;
}

void CLandscape::HalvePath(D3DXVECTOR3* points, std::uint32_t* count) const
{
    if (*count < 3)
        return;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < *count; i += 2)
        points[kept++] = points[i];
    // The last point is kept even when the step of two skips it: 6 points keep 0, 2, 4 and 5; 5
    // points keep 0, 2 and 4, the last among them already.
    if ((*count - 1) % 2 != 0)
        points[kept++] = points[*count - 1];
    *count = kept;
}

void CLandscape::SmoothPath(D3DXVECTOR3* points, std::uint32_t count, int passes) const
{
    if (count < 3)
        return;
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t i = 0; i + 2 < count; ++i) {
            // Averaging in place, each point uses its already smoothed predecessor; the end points
            // and every y stay as they are.
            points[i + 1].x = (points[i].x + points[i + 1].x + points[i + 2].x) / 3.0f;
            points[i + 1].z = (points[i].z + points[i + 1].z + points[i + 2].z) / 3.0f;
        }
}

void CLandscape::MergeTightPathPoints(D3DXVECTOR3* points, std::uint32_t* count, float radius) const
{
    if (*count < 4)
        return;
    for (long i = 0; i < Signed(*count) - 3; ++i) {
        const D3DXVECTOR3 c = (points[i] + points[i + 1] + points[i + 2]) / 3.0f;
        bool tight = true;
        for (long k = i; k < i + 3; ++k) {
            const D3DXVECTOR3 d = points[k] - c;
            tight = tight && std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < radius;
        }
        if (tight) {
            // The higher index goes first so that i + 1 still names the middle point; the three
            // collapse into their centroid at i. The bound stops before the final point, which
            // never merges.
            RemoveAt(points, count, static_cast<std::uint32_t>(i + 2));
            RemoveAt(points, count, static_cast<std::uint32_t>(i + 1));
            points[i] = c;
        }
    }
}

void CLandscape::CutPathCorners(D3DXVECTOR3* points, std::uint32_t* count, int passes, int lowestType,
                                int highestType) const
{
    if (*count < 3)
        return;
    for (int pass = 0; pass < passes; ++pass)
        for (long i = 0; i < Signed(*count) - 2; ++i) {
            const D3DXVECTOR3 mid = (points[i] + points[i + 2]) / 2.0f;
            // A middle point goes when the midpoint of its neighbours lies on a cell of the range;
            // the new neighbour at i + 1 is then tested from the same i + 1 onwards.
            if (InRange(GetRouteCellType(&mid), lowestType, highestType))
                RemoveAt(points, count, static_cast<std::uint32_t>(i + 1));
        }
    if (*count < 3 || !(m_fCellSize > 0.0f))
        return;
    const D3DXVECTOR3 first = points[0], last = points[*count - 1];
    const D3DXVECTOR3 span = last - first;
    const float length = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    if (!std::isfinite(length) || length <= 0.0f)
        return;
    const D3DXVECTOR3 dir = span / length;
    const float step = m_fCellSize / 4;
    // A line the grid can hold crosses fewer than 2 x 600 cells; a longer one
    // (a damaged cell size, a point far off the map) leaves the route cells
    // somewhere, and walking it a quarter cell at a time could take hours.
    if (!(length / step < 4.0f * 2.0f * static_cast<float>(LANDSCAPE_GRID)))
        return;
    // Samples run from the first point in quarter-cell steps while the next step is short of the
    // length: length 10 and step 2.5 sample 0, 2.5 and 5. One sample out of range keeps the path
    // as it is.
    for (long k = 0; static_cast<float>(k + 1) * step < length; ++k) {
        const D3DXVECTOR3 p = first + dir * (static_cast<float>(k) * step);
        if (!InRange(GetRouteCellType(&p), lowestType, highestType))
            return;
    }
    // Every sample in range: only the two end points are kept.
    points[1] = last;
    *count = 2;
}

void CLandscape::RemovePathPoint(D3DXVECTOR3* points, std::uint32_t* count, std::uint32_t index) const
{
    if (index < *count)
        RemoveAt(points, count, index);
}
