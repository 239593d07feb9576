// The rectangles of the text lines a screen drew, read back from the
// recording device: each indexed draw of screen quads is one string (the font
// draws a whole string in one call), its rectangle the span of its quads in
// the 800 x 600 layout. A string drawn on at the pen where the last one
// ended (a label and its value) continues that line: the tightened letter
// spacing lets its first quad start a little inside the last one's.
#pragma once

#include "graphics/D3DRender.h"
#include "graphics/ScreenVertex.h"
#include "platform/D3D9Recording.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace test {

struct TextBox {
    float left, top, right, bottom;
};

inline std::ostream& operator<<(std::ostream& out, const TextBox& b)
{
    return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

inline std::vector<TextBox> DrawnTextBoxes(const plat::DeviceLog& log)
{
    std::vector<TextBox> boxes;
    const float sx = g_D3DRender.m_fScaleX, sy = g_D3DRender.m_fScaleY;
    for (const plat::D3DCall& call : log.Of(plat::D3DOp::DrawIndexedPrimitiveUP)) {
        const std::size_t count = call.data.size() / sizeof(CScreenVertex);
        if (call.e != sizeof(CScreenVertex) || count == 0)
            continue;
        std::vector<CScreenVertex> v(count);
        std::memcpy(v.data(), call.data.data(), count * sizeof(CScreenVertex));
        TextBox box{v[0].x, v[0].y, v[0].x, v[0].y};
        for (const CScreenVertex& p : v) {
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
        const TextBox line{box.left / sx, box.top / sy, box.right / sx, box.bottom / sy};
        if (!boxes.empty()) {
            TextBox& last = boxes.back();
            const float slack = 0.25f * (line.bottom - line.top);
            if (line.top == last.top && line.left >= last.right - slack && line.left <= last.right + slack) {
                last.right = std::max(last.right, line.right);
                last.bottom = std::max(last.bottom, line.bottom);
                continue;
            }
        }
        boxes.push_back(line);
    }
    return boxes;
}

inline bool Overlap(const TextBox& a, const TextBox& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace test
