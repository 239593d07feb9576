// The light sprites' shared texture, "Data/Misc/LightMap.dds": an atlas in
// quarters that the lamps, pools, beams, cones and glare each pick from.
#pragma once

#include "writers/ImageWriters.h"

namespace tools {

// Lower-right a round sprite; the top-left corner of the upper-left quarter
// (u and v 0..0.25) a soft pool and beam spot; lower-left a cone with its
// apex at the bottom middle; upper-right the glare (top half) and the head
// and rear lamps (lower half, left and right).
ArgbImage LightAtlasImage();

} // namespace tools
