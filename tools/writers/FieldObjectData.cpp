/*
 * Decides which landscape cells carry grass, trees or stones, and writes the ground-colour map and
 * the grass and branch textures. AddFieldObjectCells walks every cell in row order and picks a
 * class from the cell's place in the street grid and a position hash. It then drops the class near
 * roads and shops, or when the sector's cap is reached, before storing it in placeMap. Hash gives
 * each cell and blade a fixed pseudo-random number, so repeated runs over the same maps pick the
 * same cells and draw the same textures.
 */
#include "writers/FieldObjectData.h"

#include "writers/CityPlacement.h"
#include "writers/FileBytes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace tools {
namespace {

// Road lines are 30 cells apart. A cell on one of these columns or rows is street and lies in no
// block; the four column gaps and six row gaps make 24 blocks.
constexpr int kRoadColumns[] = {296, 326, 356, 386, 416};
constexpr int kRoadRows[] = {395, 425, 455, 485, 515, 545, 575};

// Mixes the coordinates and a salt into a well-spread 32-bit number, so one cell can draw
// independent choices: salt 1 for placement, 7 for colour noise, 3 to 6 for tuft blades and 10 to
// 13 for leaf clusters.
std::uint32_t Hash(int x, int y, int salt)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Takes central differences over the four neighbours, clamped at the grid edge. Flat ground gives
// 1; a rise of six cell sizes across the two neighbours makes nx = -3 and gives 1/sqrt(10), about
// 0.32.
float NormalY(const LandscapeMaps& m, int column, int row)
{
    const int last = m.frame.cells - 1;
    const float c = m.frame.cellSize;
    const float dx = m.altitude[row * kGridSide + std::min(column + 1, last)] -
                     m.altitude[row * kGridSide + std::max(column - 1, 0)];
    const float dz = m.altitude[std::min(row + 1, last) * kGridSide + column] -
                     m.altitude[std::max(row - 1, 0) * kGridSide + column];
    const float nx = -dx / (2 * c), nz = -dz / (2 * c);
    return 1.0f / std::sqrt(nx * nx + 1.0f + nz * nz);
}

// The block a cell lies in, with the cell's offsets from the block's north
// and west road lines (30 cells between lines).
bool InBlock(int column, int row, int* block, int* dc, int* dr)
{
    // Example: column 340, row 470 lies between columns 326 and 356 (b = 1) and rows 455 and 485
    // (a = 2). That gives block 12 with dc 14 and dr 15.
    for (int b = 0; b + 1 < static_cast<int>(std::size(kRoadColumns)); ++b)
        for (int a = 0; a + 1 < static_cast<int>(std::size(kRoadRows)); ++a)
            if (column > kRoadColumns[b] && column < kRoadColumns[b + 1] && row > kRoadRows[a] &&
                row < kRoadRows[a + 1]) {
                *block = b * 10 + a;
                *dc = column - kRoadColumns[b];
                *dr = row - kRoadRows[a];
                return true;
            }
    return false;
}

// Blocks whose yard holds a shop, the trick ramp's park or a race point:
// grass only.
bool GrassOnlyBlock(int block)
{
    // Block 22 is b 2, a 2; blocks 34 and 35 are b 3, a 4 and 5.
    return block == 22 || block == 34 || block == 35;
}

// The workshop north-west of the grid and the drive to its door.
bool NearWorkshop(int column, int row)
{
    return column >= 268 && column <= 298 && row >= 368 && row <= 396;
}

// Grass grows taller than a car's bonnet, so the ground is kept mown two
// cells either side of every road and drive, and around the shops with
// their forecourts and showrooms.
constexpr int kMownCells = 2;
constexpr float kShopLawn = 34.0f;

// Searches the 5 x 5 window around the cell, clipped to the grid, for route type 2 or 3.
bool NearRoad(const LandscapeMaps& m, int column, int row)
{
    for (int r = std::max(row - kMownCells, 0); r <= std::min(row + kMownCells, kGridSide - 1); ++r)
        for (int c = std::max(column - kMownCells, 0); c <= std::min(column + kMownCells, kGridSide - 1); ++c) {
            const std::uint8_t type = m.route[static_cast<std::size_t>(r) * kGridSide + c].type;
            if (type == 2 || type == 3)
                return true;
        }
    return false;
}

// Collected once per run so the per-cell shop test does not rebuild the prop list.
std::vector<PlacedProp> Shops()
{
    std::vector<PlacedProp> shops;
    for (const PlacedProp& p : SampleCityProps())
        if (p.path.find("/WorkShops/") != std::string::npos || p.path.find("/AvtoShops/") != std::string::npos)
            shops.push_back(p);
    return shops;
}

// Measures flat x/z distance from the cell's centre, so each shop clears a disc of radius
// kShopLawn.
bool NearShop(const LandscapeMaps& m, const std::vector<PlacedProp>& shops, int column, int row)
{
    for (const PlacedProp& p : shops)
        if (std::hypot(m.CentreX(column) - p.x, m.CentreZ(row) - p.z) < kShopLawn)
            return true;
    return false;
}

// Running totals for one sector, capped at 400 grass-class cells, 200 trees and 200 stones.
struct SectorCounts {
    int trees = 0, stones = 0, grass = 0;
};

} // namespace

void AddFieldObjectCells(LandscapeMaps& m)
{
    const int cells = m.frame.cells, perSector = m.frame.cellsPerSector;
    // Counts whole sectors along an edge, at least one; perSector is kept above zero for the
    // division.
    const int sectors = std::max(1, cells / std::max(perSector, 1));
    std::vector<SectorCounts> counts(static_cast<std::size_t>(sectors * sectors));
    // Cells lower than 8% of the frame height minus 2 get nothing. With a height of 100, that is
    // anything below 6.
    const float lowest = m.frame.height * 0.08f - 2.0f;
    const std::vector<PlacedProp> shops = Shops();
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            if (m.Cell(column, row).type != 0 || m.Altitude(column, row) < lowest)
                continue;
            const float normalY = NormalY(m, column, row);
            int block = 0, dc = 0, dr = 0;
            const std::uint32_t h = Hash(column, row, 1);
            std::uint8_t value = 0;
            // Example: dc 14, dr 15 is yard. dc 4, dr 9 is verge and gets a tree, since verge
            // trees stand on every third row (6, 9, ..., 24).
            if (InBlock(column, row, &block, &dc, &dr)) {
                // The buildings stand along the north and south streets: the
                // yard between them and the verges inside the east and west
                // walkways stay green, with trees and a few boulders.
                const bool yard = dr >= 11 && dr <= 19 && dc >= 4 && dc <= 26;
                const bool verge = (dc == 4 || dc == 26) && dr >= 4 && dr <= 26;
                if (yard || verge) {
                    value = kPlaceGrass;
                    if (!GrassOnlyBlock(block)) {
                        if (verge ? dr % 3 == 0 : h % 7 == 0)
                            value = kPlaceTree;
                        else if (yard && h % 37 == 0)
                            value = kPlaceStone;
                    }
                    if (yard && h % 3 == 0 && value == kPlaceGrass)
                        value = 0; // patches, not a lawn
                }
            } else if (row >= 300 && row < 392 && column >= 250 && column < 460 && !NearWorkshop(column, row)) {
                // The open land north of the streets: meadows with copses.
                if (h % 17 == 0)
                    value = kPlaceTree;
                else if (h % 61 == 0)
                    value = kPlaceStone;
                else if (h % 4 == 0)
                    value = kPlaceGrass;
            }
            // A tree on ground whose normal has a y below 0.3 (steeper than about 72 degrees)
            // becomes grass.
            if (value == kPlaceTree && normalY < 0.3f)
                value = kPlaceGrass;
            // Values up to 169 count as grass class. They are cleared within two cells of a road
            // or drive and within kShopLawn of a shop; larger values stay there.
            if (value != 0 && value <= 169 && (NearRoad(m, column, row) || NearShop(m, shops, column, row)))
                value = 0;
            if (value == 0)
                continue;
            // Cells past the last whole sector are counted in the last one. The scan runs row by
            // row, so a sector's caps fill from its northern rows first, and later rows lose their
            // grass and stones.
            SectorCounts& s = counts[static_cast<std::size_t>(std::min(row / perSector, sectors - 1) * sectors +
                                                              std::min(column / perSector, sectors - 1))];
            const bool grassy = value <= 169;
            if (grassy && s.grass >= 400)
                continue;
            // A tree beyond the sector's 200 becomes grass instead of vanishing.
            if (value == kPlaceTree && s.trees >= 200)
                value = kPlaceGrass;
            if (value == kPlaceStone && s.stones >= 200)
                continue;
            // Each bool adds 0 or 1.
            s.grass += grassy;
            s.trees += value == kPlaceTree;
            s.stones += value == kPlaceStone;
            m.placeMap[static_cast<std::size_t>(row) * kGridSide + column] = value;
        }
}

// Produces 300 x 300 RGB triples (270000 bytes), each pixel sampled from every second cell and
// clamped to the last cell. Example: noise 10 over altitude 5 gives (130, 150, 40); over altitude
// 20 it gives (80, 130, 40).
std::string EncodePlaceColor(const LandscapeMaps& m)
{
    const int side = 300;
    std::string out(static_cast<std::size_t>(side) * side * 3, '\0');
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int column = std::min(x * 2, m.frame.cells - 1), row = std::min(y * 2, m.frame.cells - 1);
            const float h = m.altitude[static_cast<std::size_t>(row) * kGridSide + column];
            const std::uint32_t n = Hash(x, y, 7) % 40;
            // Lush green in the city, drier and yellower on the coast.
            int r = 70 + static_cast<int>(n), g = 120 + static_cast<int>(n), b = 40;
            if (h < 12.0f) {
                r += 50;
                g += 20;
            }
            const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 3;
            out[at] = static_cast<char>(std::min(r, 255));
            out[at + 1] = static_cast<char>(std::min(g, 255));
            out[at + 2] = static_cast<char>(b);
        }
    return out;
}

namespace {

// Alpha is shifted in unchecked, while the colour channels are clamped to 255 so a large value
// cannot spill into the neighbouring byte.
std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return a << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

// Blades rising from the bottom edge of a quarter, bent to either side.
void DrawTuft(ArgbImage& img, unsigned ox, unsigned oy, unsigned size, int variant)
{
    // Draws 9, 11, 13 or 15 blades for variants 0 to 3. A blade starts at 15 to 85% of the width
    // and rises 50 to 95% of the height, so its rows stay inside the quarter.
    const int blades = 9 + variant * 2;
    for (int i = 0; i < blades; ++i) {
        const float base = (0.15f + 0.7f * static_cast<float>(Hash(i, variant, 3) % 100) / 100.0f) * size;
        const float height = (0.5f + 0.45f * static_cast<float>(Hash(i, variant, 4) % 100) / 100.0f) * size;
        // The sideways offset reaches up to 30% of the size either way and grows with the square
        // of the height fraction, so tips curve most. The half-width tapers from 3 px to 0.5, and
        // pixels past the side edges are skipped.
        const float bend = (static_cast<float>(Hash(i, variant, 5) % 100) / 100.0f - 0.5f) * 0.6f * size;
        // Shade runs from 150 to 249, with blue at three quarters: shade 200 paints (200, 200,
        // 150).
        const unsigned shade = 150 + Hash(i, variant, 6) % 100;
        for (unsigned t = 0; t < static_cast<unsigned>(height); ++t) {
            const float k = static_cast<float>(t) / height;
            const float x = base + bend * k * k;
            const float width = 2.5f * (1.0f - k) + 0.5f;
            for (int dx = static_cast<int>(-width); dx <= static_cast<int>(width); ++dx) {
                const int px = static_cast<int>(x) + dx;
                if (px < 0 || px >= static_cast<int>(size))
                    continue;
                const unsigned py = size - 1 - t;
                img.pixels[(oy + py) * img.width + ox + static_cast<unsigned>(px)] =
                    Argb(255, shade, shade, shade * 3 / 4);
            }
        }
    }
}

// A round cluster of leaves, denser in the middle.
void DrawCluster(ArgbImage& img, unsigned ox, unsigned oy, unsigned size, int variant, std::uint32_t leaves)
{
    // d is distance from the centre, 1 at the quarter's edge, and the noise is shared by 3 x 3
    // pixel blocks. A pixel stays when noise/100 is at least 0.9 d². At the centre every pixel
    // stays; at d = 0.9 only noise 73 and up, 27 of 100.
    const float c = size / 2.0f;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            const float dx = (x - c) / c, dy = (y - c) / c;
            const float d = std::sqrt(dx * dx + dy * dy);
            const std::uint32_t n = Hash(static_cast<int>(x / 3), static_cast<int>(y / 3), variant + 10) % 100;
            if (d > 0.95f || static_cast<float>(n) / 100.0f < d * d * 0.9f)
                continue;
            // Brightness scales each leaf channel by 0.6 to 1.0.
            const float k = 0.6f + 0.4f * static_cast<float>(n) / 100.0f;
            img.pixels[(oy + y) * img.width + ox + x] =
                Argb(255, static_cast<unsigned>(((leaves >> 16) & 0xFF) * k),
                     static_cast<unsigned>(((leaves >> 8) & 0xFF) * k), static_cast<unsigned>((leaves & 0xFF) * k));
        }
}

} // namespace

ArgbImage GrassAtlas()
{
    // The background has alpha 0, so only drawn pixels are opaque. Quarter q starts at ((q%2)*64,
    // (q/2)*64): variant 0 is top-left and variant 3 bottom-right.
    ArgbImage img = SolidImage(128, 128, 0x00304010u);
    for (int q = 0; q < 4; ++q)
        DrawTuft(img, (q % 2) * 64, (q / 2) * 64, 64, q);
    return img;
}

ArgbImage BranchAtlas(std::uint32_t leaves)
{
    ArgbImage img = SolidImage(128, 128, 0x00203010u);
    for (int q = 0; q < 4; ++q)
        DrawCluster(img, (q % 2) * 64, (q / 2) * 64, 64, q, leaves);
    return img;
}

// create_directories without an error_code throws on failure instead of returning false. The &&
// chain stops at the first failed write, so later files are not written.
bool WriteFieldObjectData(const std::string& root)
{
    LandscapeMaps maps = SampleCityMaps();
    const std::string nature = root + "/Data/Static/Nature/";
    std::filesystem::create_directories(nature + "Grass");
    std::filesystem::create_directories(nature + "Trees");
    return WriteFileBytes(root + "/Data/Landscape/PlaceColor.dat", EncodePlaceColor(maps)) &&
           WriteImageFile(nature + "Grass/Grass.dds", EncodeDds({GrassAtlas()}, DdsPixels::A8R8G8B8, 1)) &&
           WriteImageFile(nature + "Trees/Branch01.dds", EncodeDds({BranchAtlas(0xFF3C7A2Au)}, DdsPixels::A8R8G8B8, 1)) &&
           WriteImageFile(nature + "Trees/Branch02.dds", EncodeDds({BranchAtlas(0xFF5A8C30u)}, DdsPixels::A8R8G8B8, 1));
}

} // namespace tools
