// Drawing and measuring text with a bitmap font. Pen positions are whole
// numbers of the 800 x 600 space; each string is one indexed draw.
#include "graphics/GameFont.h"

#include "graphics/D3DRender.h"

#include <cmath>
#include <cstring>

namespace {

// A null text gives 0. The length is capped at 254 characters, so 4 vertices per character stay
// within m_Vertices (255 quads).
std::size_t DrawnLength(const char* text)
{
    return text ? strnlen(text, FONT_MAX_TEXT) : 0;
}

// The pen after a glyph of a proportional line, cut to a whole number.
float NextPen(float pen, float s, const FontGlyph& g, float spacing)
{
    // Scaled first, then truncated. With pen 10, s 1.5, width 6.5 and spacing 1: 1.5 × 7.5 + 10 =
    // 21.25, so the pen moves to 21.
    return std::trunc(s * (g.fWidth + spacing) + pen);
}

} // namespace

void CGameFont::SetQuad(std::uint32_t quad, const FontGlyph& g, float left, float right, float top, float bottom,
                        DWORD topColour, DWORD bottomColour)
{
    // Positions come in the 800 x 600 space and are scaled to the back buffer. The vertex order is
    // left-top, left-bottom, right-top, right-bottom, so odd indices are the bottom ones and take
    // bottomColour.
    const float sx = g_D3DRender.m_fScaleX;
    const float sy = g_D3DRender.m_fScaleY;
    CScreenVertex* v = &m_Vertices[quad * 4];
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {top, bottom, top, bottom};
    const float us[4] = {g.fLeft, g.fLeft, g.fRight, g.fRight};
    const float vs[4] = {g.fTop, g.fBottom, g.fTop, g.fBottom};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i] * sx;
        v[i].y = ys[i] * sy;
        v[i].colour = (i & 1) ? bottomColour : topColour;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
}

float CGameFont::DrawTextGradient(int x, int y, const char* text, DWORD topColour, DWORD bottomColour, float size,
                                  int fixedWidth)
{
    // The caller's size is multiplied by the font's own scale.
    const float s = size * m_fScale;
    float pen = static_cast<float>(x);
    const std::size_t n = DrawnLength(text);
    std::uint32_t quads = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t glyph = GlyphOf(text[i]);
        // A character with no glyph adds no quad and does not move the pen.
        if (glyph == FONT_NO_GLYPH)
            continue;
        const FontGlyph& g = m_Glyphs[glyph];
        float left = pen;
        float right = pen + s * g.fWidth;
        if (fixedWidth) {
            // Centres the glyph in the cell. With cell 10, width 6 and s 1: left = pen + 2 and
            // right = pen + 8.
            left = pen + (m_fCellWidth / 2.0f - g.fWidth / 2.0f) * s;
            right = pen + (g.fWidth / 2.0f + m_fCellWidth / 2.0f) * s;
        }
        const float top = static_cast<float>(y);
        // At most 254 quads are filled, since n is capped by DrawnLength.
        SetQuad(quads++, g, left, right, top, top + s * g.fHeight, topColour, bottomColour);
        pen = fixedWidth ? std::trunc(s * m_fCellWidth + pen) : NextPen(pen, s, g, m_fLetterSpacing);
    }
    IDirect3DDevice9* device = g_D3DRender.m_pDevice;
    // Without glyphs or a device, nothing is drawn but the pen is still returned, so layout still
    // works.
    if (quads == 0 || !device)
        return pen;
    g_D3DRender.SetLighting(FALSE);
    g_D3DRender.SetZEnable(FALSE);
    g_D3DRender.SetTexture(m_nTexture, 1);
    device->SetFVF(SCREEN_VERTEX_FVF);
    // One user-pointer draw covers all the quads: 4 vertices and 2 triangles each.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, m_Indices, D3DFMT_INDEX16,
                                   m_Vertices, sizeof(CScreenVertex));
    // The triangles are added to the renderer's counter of the current pass.
    g_D3DRender.AddDrawnFaces(quads * 2);
    return pen;
}

float CGameFont::DrawText(int x, int y, const char* text, DWORD colour, float size, int fixedWidth)
{
    return DrawTextGradient(x, y, text, colour, colour, size, fixedWidth);
}

// The text's first characters that, drawn from the pen at x, end by the
// right edge; the pen moves exactly as the drawing moves it.
std::size_t CGameFont::FittingLength(int x, const char* text, float size, float right) const
{
    const float s = size * m_fScale;
    float pen = static_cast<float>(x);
    const std::size_t n = DrawnLength(text);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t glyph = GlyphOf(text[i]);
        if (glyph == FONT_NO_GLYPH)
            continue;
        const FontGlyph& g = m_Glyphs[glyph];
        // Only the glyph's own right edge must fit; the spacing after it may cross the edge. The
        // count returned includes any characters without glyphs that came before the first one
        // that does not fit.
        if (pen + s * g.fWidth > right)
            return i;
        pen = NextPen(pen, s, g, m_fLetterSpacing);
    }
    return n;
}

float CGameFont::DrawTextWithin(int x, int y, const char* text, DWORD colour, float size, float right)
{
    // The buffer is zeroed, so copying at most 254 bytes leaves a terminator. fixedWidth 0 keeps
    // the same proportional steps that FittingLength measured.
    char fitted[FONT_MAX_TEXT + 1] = {};
    const std::size_t n = FittingLength(x, text, size, right);
    if (n > 0)
        std::memcpy(fitted, text, n);
    return DrawText(x, y, fitted, colour, size, 0);
}

float CGameFont::DrawGlowText(int x, int y, const char* text, DWORD colour, DWORD glowColour, float size,
                              int unused)
{
    const float s = size * m_fScale;
    const float lineHeight = GetLineHeight(s);
    const std::size_t n = DrawnLength(text);
    if (n == 0)
        return static_cast<float>(x);
    float pen = static_cast<float>(x);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t glyph = GlyphOf(text[i]);
        if (glyph == FONT_NO_GLYPH)
            continue;
        const FontGlyph& g = m_Glyphs[glyph];
        // Blanks get no halo but still advance the pen.
        if (text[i] != ' ')
            CScreenDraw::DrawDisc(pen + s * g.fWidth / 2.0f, lineHeight / 2.0f + static_cast<float>(y) + 1.0f,
                                  g.fHeight * 0.6f * s, glowColour, glowColour & 0x00FFFFFFu, 1.0f, 1.0f, nullptr);
        pen = std::trunc((g.fWidth + m_fLetterSpacing) * s + pen);
    }
    // The text is drawn after the halos so it lies on top of them.
    return DrawTextGradient(x, y, text, colour, colour, s, 0);
}

// The sum is cut to a whole number per character before it is scaled, so it
// can differ by a few units from the pen of the drawing, which is cut after.
float CGameFont::GetTextWidth(const char* text, float size, int fixedWidth) const
{
    float sum = 0.0f;
    // A null text gives 0. Unlike drawing, this sum is not capped at 254 characters.
    for (const char* c = text; c && *c; ++c) {
        const std::uint16_t glyph = GlyphOf(*c);
        if (glyph == FONT_NO_GLYPH)
            continue;
        // For two glyphs of width 5.6 with spacing 1 at size 2: the sum is 6, then 12, giving 24.
        // The drawing pen would move 13.2 to 13, then 26.2 to 26.
        sum = std::trunc(sum + (fixedWidth ? m_fCellWidth : m_Glyphs[glyph].fWidth + m_fLetterSpacing));
    }
    return sum * size * m_fScale;
}

float CGameFont::GetLineHeight(float size) const
{
    // The line height is in units of the 800 x 600 space.
    return size * m_fScale * m_fGlyphHeight;
}
