// The rectangles of the text lines a screen drew, read back from the
// recording device: each indexed draw of screen quads is one string (the font
// draws a whole string in one call), its rectangle the span of its quads in
// the 800 x 600 layout. A string drawn on at the pen where the last one
// ended (a label and its value) continues that line: the tightened letter
// spacing lets its first quad start a little inside the last one's. The
// cut-corner frames (bars' frames) are read back the same way: each is a
// closed line strip of nine points; the filled cut-corner panels (bubbles)
// are a strip of eight triangles' points.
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

inline std::vector<CScreenVertex> ScreenVertices(const plat::D3DCall& call)
{
    std::vector<CScreenVertex> v(call.data.size() / sizeof(CScreenVertex));
    if (!v.empty())
        std::memcpy(v.data(), call.data.data(), v.size() * sizeof(CScreenVertex));
    return v;
}

// The span of the points in the 800 x 600 layout.
inline TextBox Span(const std::vector<CScreenVertex>& v)
{
    TextBox box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const CScreenVertex& p : v) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    const float sx = g_D3DRender.m_fScaleX, sy = g_D3DRender.m_fScaleY;
    return TextBox{box.left / sx, box.top / sy, box.right / sx, box.bottom / sy};
}

// The spans of the screen-space draws of one primitive type and point count.
inline std::vector<TextBox> DrawnShapes(const plat::DeviceLog& log, D3DPRIMITIVETYPE type, std::size_t points)
{
    std::vector<TextBox> shapes;
    for (const plat::D3DCall& call : log.Of(plat::D3DOp::DrawPrimitiveUP)) {
        const std::vector<CScreenVertex> v = ScreenVertices(call);
        if (call.a == DWORD(type) && call.d == sizeof(CScreenVertex) && v.size() == points)
            shapes.push_back(Span(v));
    }
    return shapes;
}

inline std::vector<TextBox> DrawnFrames(const plat::DeviceLog& log)
{
    return DrawnShapes(log, D3DPT_LINESTRIP, 9);
}

inline std::vector<TextBox> DrawnPanels(const plat::DeviceLog& log)
{
    return DrawnShapes(log, D3DPT_TRIANGLESTRIP, 8);
}

inline std::vector<TextBox> DrawnTextBoxes(const plat::DeviceLog& log)
{
    std::vector<TextBox> boxes;
    for (const plat::D3DCall& call : log.Of(plat::D3DOp::DrawIndexedPrimitiveUP)) {
        const std::vector<CScreenVertex> v = ScreenVertices(call);
        if (call.e != sizeof(CScreenVertex) || v.empty())
            continue;
        const TextBox line = Span(v);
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
