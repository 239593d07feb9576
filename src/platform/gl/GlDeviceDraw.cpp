// Draw calls of the drawing device: render states, textures and samplers,
// the program for the current states, its uniforms and the vertex layout.
#include "platform/d3d9/Formats.h"
#include "platform/d3dx9/Effect.h"
#include "platform/gl/EffectSource.h"
#include "platform/gl/GlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace plat::gl {

namespace {

// Render and sampler states that hold floats keep the float's bit pattern in a DWORD. This reads
// those bits back as a float without converting, so a state set from 1.0f comes back as 1.0f.
float FloatOf(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Maps a device blend code to a GL factor by table index. Entry 0 is filler, so code 1 lands on
// GL_ZERO, code 2 on GL_ONE and code 5 on GL_SRC_ALPHA. Codes from 11 up fall back to GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    static const GLenum kFactors[] = {GL_ZERO,      GL_ZERO,           GL_ONE,       GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return blend < sizeof kFactors / sizeof kFactors[0] ? kFactors[blend] : GL_ONE;
}

GLenum BlendEquation(DWORD op)
{
    // Subtract and reverse subtract get their GL equations, op codes 4 and 5 get GL_MIN and
    // GL_MAX, and every other value, add included, gets GL_FUNC_ADD.
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD func)
{
    // Both APIs list the eight comparisons in the same order, so the GL value is GL_NEVER plus the
    // distance from D3DCMP_NEVER. D3DCMP_LESSEQUAL is fourth, so it gives GL_NEVER + 3, which is
    // GL_LEQUAL. Codes out of range, zero included, pass everything with GL_ALWAYS.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GLenum(GL_NEVER + (func - D3DCMP_NEVER)) : GL_ALWAYS;
}

GLenum AddressMode(DWORD mode)
{
    // Mirror-once clamps like clamp. Wrap and any unknown code repeat.
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    // Lists, strips and fans map one to one. Any other type draws as a triangle list.
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Inverse transpose of the upper 3x3 of m (for normals); identity when singular.
void NormalMatrix(const D3DMATRIX& m, float out[9])
{
    // Builds the cofactors of the nine entries in row order. Divided by the determinant, which is
    // expanded along the first row, they are the inverse transpose itself. For a uniform scale of
    // 2, the diagonal cofactors are 4 and the determinant is 8, so the diagonal becomes 0.5.
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    const float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                          b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    const float det = a * cof[0] + b * cof[1] + c * cof[2];
    // Indices 0, 4 and 8 are the diagonal of the 3x3, so a determinant within 1e-20 of zero yields
    // the identity instead of a division.
    for (int k = 0; k < 9; ++k)
        out[k] = std::fabs(det) > 1e-20f ? cof[k] / det : (k % 4 == 0 ? 1.0f : 0.0f);
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // This is a row-major product that must start from zero because entries are summed into it.
    // For row vectors, Multiply(world, view) applies world first, then view.
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// (x, y, z, w) x m.
void Transform(const float v[4], const D3DMATRIX& m, float out[4])
{
    // With w = 1 the matrix's fourth row, its translation, is added. With w = 0 only rotation and
    // scale act. SetLightUniforms relies on this to move positions and directions differently.
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

int MaterialSource(DWORD source, bool colorVertex, bool diffuse, bool specular)
{
    // Returns which colour a material term takes: 0 is the material itself, 1 the vertex diffuse,
    // 2 the vertex specular. A vertex colour is used only while colour-vertex is on and the format
    // carries that colour. Asking for diffuse from a format without it falls back to the material.
    if (!colorVertex)
        return 0;
    if (source == D3DMCS_COLOR1 && diffuse)
        return 1;
    if (source == D3DMCS_COLOR2 && specular)
        return 2;
    return 0;
}

// The effect's programs per pass and key, valid for one program-cache epoch;
// an effect has few, so they are searched in order.
struct EffectPrograms final : d3d::BackendObject {
    struct Entry {
        const fx::Pass* pass;
        ProgramKey key;
        Program* program;
    };
    // The program-cache epoch these entries were made in. When it differs, the list is emptied
    // before the next search.
    unsigned epoch = 0;
    // Parameter declarations of the effect's file. They are made once, when the cache is attached,
    // and reused by the sources of every pass.
    std::string declarations;
    // An entry may hold a null program for a pass that did not compile, so its failure is reported
    // once per key and epoch, not on every draw.
    std::vector<Entry> programs;
};

} // namespace

// Sends, through m_gl, the states GL keeps as fixed pipeline state: viewport, depth, culling,
// fill, blending, colour mask and clip distance. States the programs compute go into MakeKey and
// the uniforms instead.
void GlDevice::ApplyRenderStates()
{
    const auto& rs = m_renderStates;
    m_gl.Viewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
    m_gl.DepthRange(m_viewport.MinZ, m_viewport.MaxZ);
    // This reads m_hasDepth, which is why PrepareDraw runs BindTarget before this. A target
    // without depth draws with the test off whatever the state says.
    m_gl.Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] && m_hasDepth);
    m_gl.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    m_gl.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    // Clockwise on screen is counter-clockwise in GL's window space here
    // (rows run top down), so the device's clockwise faces are GL's front.
    const bool cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
    // Cull mode none, or any code other than the two orientations, turns culling off.
    m_gl.Enable(GL_CULL_FACE, cull);
    if (cull)
        m_gl.CullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    const DWORD fill = rs[D3DRS_FILLMODE];
    m_gl.PolygonMode(fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL);
    m_gl.Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    // Factors and equation are sent only while blending is on. While it is off, GL keeps whatever
    // was last set, and nothing reads it.
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        m_gl.BlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
        m_gl.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
    // The four channel write-enable bits are the low four; any higher bits are dropped.
    m_gl.ColorMask(unsigned(rs[D3DRS_COLORWRITEENABLE] & 0xF));
    // Only user clip plane 0 is carried. It becomes GL clip distance 0, and SetUniforms sends that
    // plane alone.
    m_gl.Enable(GL_CLIP_DISTANCE0, (rs[D3DRS_CLIPPLANEENABLE] & 1) != 0);
}

// Arguments an operation does not read are left out of the key: a value a
// pass left in one makes no program of its own.
static void DropUnreadArgs(std::uint8_t op, std::uint8_t args[3])
{
    // Only multiply-add and lerp read argument 0. Select-arg1 never reads argument 2, and
    // select-arg2 never reads argument 1. Clearing the unread ones lets draws that differ only in
    // such leftovers share one key.
    if (op != D3DTOP_MULTIPLYADD && op != D3DTOP_LERP)
        args[0] = 0;
    if (op == D3DTOP_SELECTARG1)
        args[2] = 0;
    if (op == D3DTOP_SELECTARG2)
        args[1] = 0;
}

// Builds the fixed-function program key from the vertex format, render states and texture stage
// states; BindTextures refines it afterwards with what is actually bound. Fields the drawing would
// not read stay at EmptyKey's values, so equal drawings give equal keys.
ProgramKey GlDevice::MakeKey() const
{
    const auto& rs = m_renderStates;
    ProgramKey key = EmptyKey();
    const DWORD position = m_fvf & D3DFVF_POSITION_MASK;
    key.rhw = position == D3DFVF_XYZRHW;
    key.normal = (m_fvf & D3DFVF_NORMAL) != 0;
    key.diffuse = (m_fvf & D3DFVF_DIFFUSE) != 0;
    key.specular = (m_fvf & D3DFVF_SPECULAR) != 0;
    // The texture set count sits in the format's count bits and is capped at 8 sets.
    key.texSets = std::uint8_t(std::min<DWORD>((m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8));
    // Two bits per set, starting at bit 16, give that set's coordinate size: code 0 is two floats,
    // 1 three, 2 four, 3 one. A format declaring set 0 with code 1 gives texSize[0] = 3.
    static constexpr std::uint8_t kFloatsByCode[4] = {2, 3, 4, 1};
    for (int i = 0; i < key.texSets; ++i)
        key.texSize[i] = kFloatsByCode[(m_fvf >> (i * 2 + 16)) & 3];
    // Pretransformed vertices are never lit, whatever the lighting state says.
    key.lighting = rs[D3DRS_LIGHTING] && !key.rhw;
    // Unlit and without a specular colour in the vertex, the specular added
    // is black: the switch left on by the passes before changes nothing.
    key.specularEnable = rs[D3DRS_SPECULARENABLE] != 0 && (key.lighting || key.specular);
    if (key.lighting) {
        const bool cv = rs[D3DRS_COLORVERTEX] != 0;
        key.diffuseSource = std::uint8_t(MaterialSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], cv, key.diffuse, key.specular));
        key.ambientSource = std::uint8_t(MaterialSource(rs[D3DRS_AMBIENTMATERIALSOURCE], cv, key.diffuse, key.specular));
        key.specularSource =
            std::uint8_t(MaterialSource(rs[D3DRS_SPECULARMATERIALSOURCE], cv, key.diffuse, key.specular));
        key.emissiveSource =
            std::uint8_t(MaterialSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], cv, key.diffuse, key.specular));
        key.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
        key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    }
    if (rs[D3DRS_FOGENABLE]) {
        // A table fog mode wins over the vertex fog mode. Modes past linear are stored as 0, no
        // fog.
        const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        key.fogMode = std::uint8_t(mode <= D3DFOG_LINEAR ? mode : 0);
        key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
    }
    // Alpha test off is stored as 0. A function code past always is capped to always.
    key.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? std::uint8_t(std::min<DWORD>(rs[D3DRS_ALPHAFUNC], D3DCMP_ALWAYS)) : 0;
    key.clipPlane = (rs[D3DRS_CLIPPLANEENABLE] & 1) != 0;
    key.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    // The loop stops at the first disabled stage. That stage keeps D3DTOP_DISABLE, and every later
    // stage keeps EmptyKey's values whatever its states hold.
    for (DWORD i = 0; i < kStages; ++i) {
        const auto& ss = m_stageStates[i];
        StageKey& st = key.stages[i];
        st.colorOp = std::uint8_t(ss[D3DTSS_COLOROP]);
        if (st.colorOp == D3DTOP_DISABLE)
            break;
        st.colorArg[0] = std::uint8_t(ss[D3DTSS_COLORARG0]);
        st.colorArg[1] = std::uint8_t(ss[D3DTSS_COLORARG1]);
        st.colorArg[2] = std::uint8_t(ss[D3DTSS_COLORARG2]);
        st.alphaOp = std::uint8_t(ss[D3DTSS_ALPHAOP]);
        st.alphaArg[0] = std::uint8_t(ss[D3DTSS_ALPHAARG0]);
        st.alphaArg[1] = std::uint8_t(ss[D3DTSS_ALPHAARG1]);
        st.alphaArg[2] = std::uint8_t(ss[D3DTSS_ALPHAARG2]);
        DropUnreadArgs(st.colorOp, st.colorArg);
        DropUnreadArgs(st.alphaOp, st.alphaArg);
        // 1 means the stage writes the temp register; 0 means it writes the current colour.
        st.result = (ss[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
        // The low three bits pick the coordinate set. From bit 16 up, the index carries the
        // coordinate generation mode, capped at 4. Pretransformed vertices get neither generation
        // nor a texture transform.
        st.texSet = std::uint8_t(ss[D3DTSS_TEXCOORDINDEX] & 7);
        st.texGen = key.rhw ? 0 : std::uint8_t(std::min<DWORD>(ss[D3DTSS_TEXCOORDINDEX] >> 16, 4));
        const DWORD ttff = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
        // The low byte is the count of transformed components, capped at 4. The projected flag is
        // read separately.
        st.transform = key.rhw ? 0 : std::uint8_t(std::min<DWORD>(ttff & 0xFF, 4));
        st.projected = (ttff & D3DTTFF_PROJECTED) != 0;
    }
    return key;
}

void GlDevice::ApplySampler(DWORD stage)
{
    const auto& s = m_samplerStates[stage];
    // The whole row of this stage's sampler states is compared with the row last sent to its
    // sampler object. GL is called only when any value differs.
    if (s == m_appliedSamplers[stage])
        return;
    m_appliedSamplers[stage] = s;
    const GLuint sampler = m_samplers[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressMode(s[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressMode(s[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressMode(s[D3DSAMP_ADDRESSW])));
    float border[4];
    ColorOf(s[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // Filters from linear up, anisotropic included, sample linearly.
    const bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
    // No mip filter keeps a minifier without mipmaps. Point picks the nearest level; linear and
    // above blend two levels. Linear minification with point mips gives GL_LINEAR_MIPMAP_NEAREST.
    if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(min));
    // The bias is a float kept as bits. The largest-detail level the device allows becomes GL's
    // minimum level of detail.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(s[D3DSAMP_MIPMAPLODBIAS]));
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
}

// Whether an operation reads the texture through one of the arguments it
// uses.
static bool ReadsTexture(std::uint8_t op, const std::uint8_t args[3])
{
    // Operation 0 counts as disabled. Argument 1 is read by every operation except select-arg2,
    // argument 2 by every one except select-arg1, and argument 0 only by multiply-add and lerp. So
    // MODULATE with argument 1 TEXTURE reads the texture, while SELECTARG2 with the same argument
    // does not.
    auto texture = [](std::uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    if (op == 0 || op == D3DTOP_DISABLE)
        return false;
    if (texture(args[1]) && op != D3DTOP_SELECTARG2)
        return true;
    if (texture(args[2]) && op != D3DTOP_SELECTARG1)
        return true;
    return texture(args[0]) && (op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP);
}

// Whether a running stage reads its texture.
static bool SamplesTexture(const StageKey& stage)
{
    // The texture-alpha blends read the texture's alpha even when no argument names the texture.
    auto blendsByTexture = [](std::uint8_t op) {
        return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
    };
    if (stage.colorOp == 0 || stage.colorOp == D3DTOP_DISABLE)
        return false;
    return ReadsTexture(stage.colorOp, stage.colorArg) || ReadsTexture(stage.alphaOp, stage.alphaArg) ||
           blendsByTexture(stage.colorOp) || blendsByTexture(stage.alphaOp);
}

// Whether a stage hands the current colour and alpha on unchanged.
static bool PassesCurrentOn(const StageKey& stage)
{
    auto passes = [](std::uint8_t op, const std::uint8_t args[3]) {
        // args[selected] is compared whole, so a CURRENT argument carrying any modifier bits does
        // not count as passing the value on.
        const int selected = op == D3DTOP_SELECTARG1 ? 1 : op == D3DTOP_SELECTARG2 ? 2 : 0;
        return selected != 0 && args[selected] == D3DTA_CURRENT;
    };
    // A stage whose result goes to temp never counts as passing on, whatever its operations are.
    return stage.result == 0 && passes(stage.colorOp, stage.colorArg) && passes(stage.alphaOp, stage.alphaArg);
}

// The stages after the first that only hand the colour on, with nothing
// after them, end the chain as a disabled stage does: the same drawing
// makes the same program whatever such a stage was left set to.
void GlDevice::EndAtPassThrough(ProgramKey* key)
{
    // last ends at the final running stage of the unbroken run that starts at stage 0.
    int last = 0;
    while (last + 1 < int(kStages) && key->stages[last + 1].colorOp != 0 &&
           key->stages[last + 1].colorOp != D3DTOP_DISABLE)
        ++last;
    int end = last + 1;
    // Stage 0 is never trimmed. Example: stage 0 modulates, stage 1 selects arg1 CURRENT for
    // colour and alpha, stage 2 is disabled. Then last is 1 and end falls to 1, so stages 1 and 2
    // are cleared and stage 1 becomes the disabled one.
    while (end > 1 && PassesCurrentOn(key->stages[end - 1]))
        --end;
    // Nothing is trimmed when the last running stage does not pass the colour on.
    if (end > last)
        return;
    // Clears the trimmed stages and the disabled one after them, if it lies inside the array, so
    // their leftover fields cannot split keys.
    for (int i = end; i <= last + 1 && i < int(kStages); ++i)
        key->stages[i] = StageKey{};
    key->stages[end].colorOp = D3DTOP_DISABLE;
}

// A stage that would read a texture none is bound to passes the current
// colour (or alpha) on unchanged, as the device does: untextured drawing
// with the usual "texture times diffuse" stage shows the vertex colour.
void GlDevice::PassThroughUntextured(StageKey* stage)
{
    // Only the half, colour or alpha, that read a texture falls back to select-arg1 of CURRENT.
    // The other half stays as set.
    const std::uint8_t current[3] = {D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT};
    if (ReadsTexture(stage->colorOp, stage->colorArg)) {
        stage->colorOp = D3DTOP_SELECTARG1;
        std::memcpy(stage->colorArg, current, 3);
    }
    if (ReadsTexture(stage->alphaOp, stage->alphaArg)) {
        stage->alphaOp = D3DTOP_SELECTARG1;
        std::memcpy(stage->alphaArg, current, 3);
    }
}

// Binds the textures of the stages on texture units of the same number and
// notes in the key which kind each stage samples.
void GlDevice::BindTextures(ProgramKey* key)
{
    // Stage n uses texture unit n and sampler object m_samplers[n].
    for (DWORD stage = 0; stage < kStages; ++stage) {
        GLenum target = 0;
        // SyncTexture yields the GL name and its target, 2D or cube map. No texture or a zero name
        // counts as untextured.
        const GLuint name = m_textures[stage] ? SyncTexture(m_textures[stage], &target) : 0;
        if (!name) {
            // Both targets of the unit are emptied, since either may still hold a texture from an
            // earlier draw.
            m_gl.BindTexture(stage, GL_TEXTURE_2D, 0);
            m_gl.BindTexture(stage, GL_TEXTURE_CUBE_MAP, 0);
            PassThroughUntextured(&key->stages[stage]);
            continue;
        }
        // texType is set only for stages that really sample: 1 for 2D, 2 for cube maps.
        m_gl.BindTexture(stage, target, name);
        m_gl.BindSampler(stage, m_samplers[stage]);
        ApplySampler(stage);
        // Only stages whose operations read it sample their texture: one
        // left bound on a stage that only hands the colour on makes no
        // program of its own.
        if (SamplesTexture(key->stages[stage]))
            key->stages[stage].texType = target == GL_TEXTURE_CUBE_MAP ? 2 : 1;
    }
    // Trimming runs after the untextured stages were turned into pass-throughs, so those stages
    // can be trimmed as well.
    EndAtPassThrough(key);
}

// An applied effect pass with a vertex or pixel shader takes its program from EffectProgram. Every
// other draw uses the fixed-function program for the key. A null result makes PrepareDraw skip the
// draw.
Program* GlDevice::ChooseProgram(const ProgramKey& key)
{
    if (m_effect && m_effect->ActivePass()) {
        const fx::Pass* pass = m_effect->ActivePass();
        if (pass->vertexShader >= 0 || pass->pixelShader >= 0)
            return EffectProgram(key);
    }
    // The programs used lately are found without making the cache's text key.
    for (const RecentProgram& recent : m_recent)
        if (recent.program && std::memcmp(&recent.key, &key, sizeof key) == 0)
            return recent.program;
    // The key's text form names the program in the shared cache. On a miss, both fixed-function
    // sources are generated from the same key and compiled.
    const std::string bytes = KeyBytes(key);
    Program* program = m_programs.Find(bytes);
    if (!program) {
        program = CompileTimed(bytes, FixedVertexSource(key), FixedFragmentSource(key), "fixed-function program");
        if (!program)
            return nullptr;
    }
    // The slot written is the oldest of the eight, in round-robin order. A failed compile returns
    // before this, so no null program enters the list.
    m_recent[m_nextRecent] = RecentProgram{key, program};
    m_nextRecent = (m_nextRecent + 1) % kRecentPrograms;
    return program;
}

Program* GlDevice::EffectProgram(const ProgramKey& fullKey)
{
    const fx::Pass* pass = m_effect->ActivePass();
    // The key is narrowed by KeyForEffectPass according to which of the two shaders the pass
    // brings.
    const ProgramKey key = KeyForEffectPass(fullKey, pass->vertexShader >= 0, pass->pixelShader >= 0);
    // The effect's programs live on the effect itself, in its backend slot, and are created there
    // on first use.
    auto* cache = dynamic_cast<EffectPrograms*>(m_effect->backend.get());
    if (!cache) {
        cache = new EffectPrograms;
        m_effect->backend.reset(cache);
        cache->declarations = ParameterDeclarations(m_effect->File());
    }
    // Entries from another program-cache epoch are all dropped before the search.
    if (cache->epoch != m_cacheEpoch) {
        cache->programs.clear();
        cache->epoch = m_cacheEpoch;
    }
    for (const EffectPrograms::Entry& entry : cache->programs)
        if (entry.pass == pass && std::memcmp(&entry.key, &key, sizeof key) == 0)
            return entry.program;
    const fx::EffectFile& file = m_effect->File();
    std::string log;
    Program* program = CompileEffectPass(file, cache->declarations, *pass, key, &log);
    if (!program)
        std::fprintf(stderr, "Effect pass %s failed: %s\n", pass->name.c_str(), log.c_str());
    // Uniform locations of the file's parameters are looked up once per program, in the file's
    // parameter order. SetEffectUniforms indexes them by that position.
    if (program && program->parameters.empty())
        for (const fx::Parameter& p : file.parameters)
            program->parameters.push_back(glGetUniformLocation(program->id, p.name.c_str()));
    // A failed pass is recorded with a null program too. Later draws of it return null at once,
    // with no new compile and no new message.
    cache->programs.push_back(EffectPrograms::Entry{pass, key, program});
    return program;
}

Program* GlDevice::CompileEffectPass(const fx::EffectFile& file, const std::string& declarations, const fx::Pass& pass,
                                     const ProgramKey& key, std::string* log)
{
    // The cache name joins the key bytes with both generated sources. Passes whose text comes out
    // identical share one program, even across effects.
    const std::string vs = EffectVertexSource(file, declarations, pass.vertexShader, key);
    const std::string fs = EffectFragmentSource(file, declarations, pass.pixelShader, key);
    const std::string full = KeyBytes(key) + vs + fs;
    Program* program = m_programs.Find(full);
    return program ? program : CompileTimed(full, vs, fs, "effect pass " + pass.name, log);
}

namespace {

// Copies now into seen and says so when they differ.
template <class T>
bool Changed(T& seen, const T& now, bool known)
{
    // With known false, the values are copied and reported as changed whatever they hold, which
    // forces a resend. The comparison is byte by byte over all of T.
    if (known && std::memcmp(&seen, &now, sizeof(T)) == 0)
        return false;
    std::memcpy(&seen, &now, sizeof(T));
    return true;
}

} // namespace

void GlDevice::SetTransformUniforms(Program& program, bool known)
{
    const GLint* loc = program.location;
    AppliedUniforms& seen = program.applied;
    const D3DMATRIX& world = m_transforms[D3DTS_WORLD];
    const D3DMATRIX& view = m_transforms[D3DTS_VIEW];
    // Both tests run up front so both seen copies are updated. The normal matrix below depends on
    // either one.
    const bool worldChanged = Changed(seen.world, world, known);
    const bool viewChanged = Changed(seen.view, view, known);
    if (worldChanged)
        glUniformMatrix4fv(loc[uWorld], 1, GL_FALSE, &world._11);
    if (viewChanged)
        glUniformMatrix4fv(loc[uView], 1, GL_FALSE, &view._11);
    if (Changed(seen.proj, m_transforms[D3DTS_PROJECTION], known))
        glUniformMatrix4fv(loc[uProj], 1, GL_FALSE, &m_transforms[D3DTS_PROJECTION]._11);
    if (loc[uNormalMatrix] >= 0 && (worldChanged || viewChanged)) {
        float normal[9];
        // The normal matrix comes from the combined world-view matrix, so normals end up in view
        // space, the same space the light positions are sent in.
        NormalMatrix(Multiply(world, view), normal);
        glUniformMatrix3fv(loc[uNormalMatrix], 1, GL_FALSE, normal);
    }
    // The eight texture transforms are consecutive in m_transforms from D3DTS_TEXTURE0 and are
    // compared and sent as one array of eight matrices.
    if (loc[uTexMatrix] >= 0 &&
        Changed(seen.texture, *reinterpret_cast<const D3DMATRIX(*)[8]>(&m_transforms[D3DTS_TEXTURE0]), known))
        glUniformMatrix4fv(loc[uTexMatrix], 8, GL_FALSE, &m_transforms[D3DTS_TEXTURE0]._11);
    // Lights are packed and compared only for programs that have light uniforms.
    if (loc[uLightDiffuse] >= 0 || loc[uLightAmbient] >= 0) {
        D3DLIGHT9 lights[kLights];
        PackLights(lights);
        // Light positions are sent in view space, so a new view sends them too.
        if (Changed(seen.lights, lights, known) || viewChanged)
            SetLightUniforms(loc, lights);
    }
}

// The enabled lights by kind (directional, point, spot), each kind in the
// order of its indices, the rest zero: the programs loop over them by the
// count of each kind.
void GlDevice::PackLights(D3DLIGHT9 lights[kLights]) const
{
    // Disabled lights and lights of other types are left out. Example: enabled lights 0 point, 2
    // directional and 3 point fill the slots as 2, 0, 3, and the remaining slots are zeroed.
    DWORD n = 0;
    for (D3DLIGHTTYPE kind : {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT})
        for (DWORD i = 0; i < kLights; ++i)
            if (m_lightEnabled[i] && m_lights[i].Type == kind)
                lights[n++] = m_lights[i];
    for (; n < kLights; ++n)
        lights[n] = D3DLIGHT9{};
}

void GlDevice::SetLightUniforms(const GLint* loc, const D3DLIGHT9 lights[kLights])
{
    const D3DMATRIX& view = m_transforms[D3DTS_VIEW];
    float diffuse[32], specular[32], ambient[32], position[24], direction[24], attenuation[32], spot[32];
    // counts holds directional, point and spot, the order PackLights sorts them in. Zeroed slots
    // have type 0 and are not counted.
    GLint counts[3] = {0, 0, 0};
    for (DWORD i = 0; i < kLights; ++i) {
        const D3DLIGHT9& l = lights[i];
        if (l.Type >= D3DLIGHT_POINT && l.Type <= D3DLIGHT_DIRECTIONAL)
            ++counts[l.Type == D3DLIGHT_DIRECTIONAL ? 0 : l.Type == D3DLIGHT_POINT ? 1 : 2];
        std::memcpy(diffuse + i * 4, &l.Diffuse, 16);
        std::memcpy(specular + i * 4, &l.Specular, 16);
        std::memcpy(ambient + i * 4, &l.Ambient, 16);
        const float p[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        const float d[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0.0f};
        float pv[4], dv[4];
        // The position, with w 1, takes the view's translation; the direction, with w 0, does not.
        // The direction is then normalised, and a zero direction stays zero.
        Transform(p, view, pv);
        Transform(d, view, dv);
        const float length = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
        for (int k = 0; k < 3; ++k) {
            position[i * 3 + k] = pv[k];
            direction[i * 3 + k] = length > 0.0f ? dv[k] / length : 0.0f;
        }
        const float a[4] = {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Range};
        // Theta and Phi are full cone angles, so the cosine of half of each is sent: a Theta of
        // π/2 gives cos(π/4), about 0.707. Range travels as the fourth attenuation value.
        const float s[4] = {std::cos(l.Theta * 0.5f), std::cos(l.Phi * 0.5f), l.Falloff, 0.0f};
        std::memcpy(attenuation + i * 4, a, 16);
        std::memcpy(spot + i * 4, s, 16);
    }
    // Each array goes as eight entries; the local arrays are sized for eight lights.
    glUniform4fv(loc[uLightDiffuse], 8, diffuse);
    glUniform4fv(loc[uLightSpecular], 8, specular);
    glUniform4fv(loc[uLightAmbient], 8, ambient);
    glUniform3fv(loc[uLightPosition], 8, position);
    glUniform3fv(loc[uLightDirection], 8, direction);
    glUniform4fv(loc[uLightAttenuation], 8, attenuation);
    glUniform4fv(loc[uLightSpot], 8, spot);
    glUniform3iv(loc[uLightCounts], 1, counts);
}

void GlDevice::SetColourUniforms(Program& program, bool known)
{
    const GLint* loc = program.location;
    AppliedUniforms& seen = program.applied;
    const auto& rs = m_renderStates;
    // The material's parts are sent together whenever any byte of it changed.
    if (Changed(seen.material, m_material, known)) {
        glUniform4fv(loc[uMatDiffuse], 1, &m_material.Diffuse.r);
        glUniform4fv(loc[uMatAmbient], 1, &m_material.Ambient.r);
        glUniform4fv(loc[uMatSpecular], 1, &m_material.Specular.r);
        glUniform4fv(loc[uMatEmissive], 1, &m_material.Emissive.r);
        glUniform1f(loc[uMatPower], m_material.Power);
    }
    float color[4];
    if (Changed(seen.ambient, rs[D3DRS_AMBIENT], known)) {
        ColorOf(rs[D3DRS_AMBIENT], color);
        glUniform4fv(loc[uAmbient], 1, color);
    }
    // Start and end are tested before the condition so both tests always run. Inside the ||, a
    // density change would skip them and leave their seen copies stale.
    const bool fogStart = Changed(seen.fogStart, rs[D3DRS_FOGSTART], known);
    const bool fogEnd = Changed(seen.fogEnd, rs[D3DRS_FOGEND], known);
    if (Changed(seen.fogDensity, rs[D3DRS_FOGDENSITY], known) || fogStart || fogEnd) {
        // The three fog values are floats kept as bits in the states and go together in one
        // vector.
        const float fog[4] = {FloatOf(rs[D3DRS_FOGSTART]), FloatOf(rs[D3DRS_FOGEND]), FloatOf(rs[D3DRS_FOGDENSITY]),
                              0.0f};
        glUniform4fv(loc[uFog], 1, fog);
    }
    if (Changed(seen.fogColor, rs[D3DRS_FOGCOLOR], known)) {
        ColorOf(rs[D3DRS_FOGCOLOR], color);
        glUniform4fv(loc[uFogColor], 1, color);
    }
    if (Changed(seen.textureFactor, rs[D3DRS_TEXTUREFACTOR], known)) {
        ColorOf(rs[D3DRS_TEXTUREFACTOR], color);
        glUniform4fv(loc[uTextureFactor], 1, color);
    }
    // The per-stage constant colours are gathered first so one comparison covers every stage.
    DWORD constants[kStages];
    for (DWORD i = 0; i < kStages; ++i)
        constants[i] = m_stageStates[i][D3DTSS_CONSTANT];
    if (loc[uStageConstant] >= 0 && Changed(seen.stageConstant, constants, known)) {
        float values[32];
        for (DWORD i = 0; i < kStages; ++i)
            ColorOf(constants[i], values + i * 4);
        glUniform4fv(loc[uStageConstant], 8, values);
    }
    // Only the low byte of the reference counts, sent as 0 to 255: 0x180 sends 128.
    if (Changed(seen.alphaRef, rs[D3DRS_ALPHAREF], known))
        glUniform1f(loc[uAlphaRef], float(rs[D3DRS_ALPHAREF] & 0xFF));
}

// What each program was last sent is kept on that program, so switching programs resends only what
// changed since it last ran.
void GlDevice::SetUniforms(Program& program)
{
    AppliedUniforms& seen = program.applied;
    // When the device's uniform epoch has moved since this program last ran, known is false and
    // everything is sent again.
    const bool known = seen.epoch == m_uniformEpoch;
    seen.epoch = m_uniformEpoch;
    const GLint* loc = program.location;
    SetTransformUniforms(program, known);
    SetColourUniforms(program, known);
    // Only clip plane 0 is sent, matching the single clip distance turned on in ApplyRenderStates.
    if (Changed(seen.clipPlane, *reinterpret_cast<const float(*)[4]>(m_clipPlanes[0].data()), known))
        glUniform4fv(loc[uClipPlane], 1, m_clipPlanes[0].data());
    if (Changed(seen.viewport, m_viewport, known)) {
        // Width and height are sent as at least 1, even for a zero-sized viewport.
        const float viewport[4] = {float(m_viewport.X), float(m_viewport.Y),
                                   float(std::max<DWORD>(m_viewport.Width, 1)),
                                   float(std::max<DWORD>(m_viewport.Height, 1))};
        glUniform4fv(loc[uViewport], 1, viewport);
        glUniform2f(loc[uDepthRange], m_viewport.MinZ, m_viewport.MaxZ);
    }
    // The register banks go only to the programs that read them, after a write.
    std::uint32_t* banks = seen.constants;
    // Each bank's revision is compared with the one this program last received: 0 is vertex
    // floats, 1 vertex integers, 2 pixel floats, 3 pixel integers.
    if (loc[uVsConst] >= 0 && (!known || banks[0] != m_constantRevision[0]))
        glUniform4fv(loc[uVsConst], kVertexConstRegisters, m_vsConstF.data());
    if (loc[uVsConstI] >= 0 && (!known || banks[1] != m_constantRevision[1]))
        glUniform4iv(loc[uVsConstI], kIntConstRegisters, m_vsConstI.data());
    if (loc[uPsConst] >= 0 && (!known || banks[2] != m_constantRevision[2]))
        glUniform4fv(loc[uPsConst], kPixelConstRegisters, m_psConstF.data());
    if (loc[uPsConstI] >= 0 && (!known || banks[3] != m_constantRevision[3]))
        glUniform4iv(loc[uPsConstI], kIntConstRegisters, m_psConstI.data());
    // Revisions are recorded even for banks the program lacks, since it never reads them.
    std::copy(m_constantRevision, m_constantRevision + 4, banks);
}

// A texture that shaders read by name goes on a unit of its own with a
// sampler set up the way its declaration asks.
void GlDevice::BindNamedTexture(const fx::Parameter& p, IDirect3DBaseTexture9* texture, GLint unit)
{
    // slot counts from kFirstNamedUnit into the eight named samplers and their recorded settings.
    const int slot = unit - kFirstNamedUnit;
    const GLuint sampler = m_namedSamplers[slot];
    // One number per filter and address pair, e.g. filter 1 with address 2 gives 10. The sampler
    // is reprogrammed only when this differs from what the slot last had.
    const int setting = int(p.filter) * 8 + int(p.address);
    if (m_namedSamplerSetting[slot] != setting) {
        m_namedSamplerSetting[slot] = setting;
        const bool point = p.filter == fx::Filter::Point;
        // Clamp and mirror map directly; every other address mode repeats. Point filtering takes
        // the nearest texel and level, and any other filter is trilinear.
        const GLint wrap = p.address == fx::Address::Clamp    ? GL_CLAMP_TO_EDGE
                           : p.address == fx::Address::Mirror ? GL_MIRRORED_REPEAT
                                                              : GL_REPEAT;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    }
    GLenum target = 0;
    // The unit is bound on every draw, even when parameter values are not resent.
    const GLuint name = texture ? SyncTexture(texture, &target) : 0;
    const GLenum wanted = p.type == fx::ParamType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // A texture of the other kind would break the draw: the unit stays empty.
    m_gl.BindTexture(GLuint(unit), wanted, target == wanted ? name : 0);
    m_gl.BindSampler(GLuint(unit), sampler);
}

// Parameter values of the applied effect, sent when the effect changed any
// since this program last had them; textures that no stage carries go on
// texture units 8 and up.
void GlDevice::SetEffectUniforms(Program& program)
{
    // Nothing is done without an applied effect pass.
    if (!m_effect || !m_effect->ActivePass())
        return;
    auto* effect = const_cast<fx::Effect*>(m_effect);
    // The effect's stamp is compared with the one this program last recorded to decide whether
    // values are resent.
    const bool send = program.applied.effectStamp != effect->Stamp() || program.applied.epoch != m_uniformEpoch;
    program.applied.effectStamp = effect->Stamp();
    const auto& parameters = effect->File().parameters;
    GLint unit = kFirstNamedUnit;
    // The loop covers only parameters the program looked up locations for. A negative location is
    // one the program does not use.
    for (size_t i = 0; i < parameters.size() && i < program.parameters.size(); ++i) {
        const fx::Parameter& p = parameters[i];
        const GLint location = program.parameters[i];
        if (location < 0)
            continue;
        if (p.IsTexture()) {
            // Textures tied to stages 0 to 7 already sit on their stage's unit, so only that unit
            // number is sent.
            if (p.stage >= 0 && p.stage < 8) {
                if (send)
                    glUniform1i(location, p.stage);
                continue;
            }
            // Named units are handed out in parameter order, one per texture. Textures past
            // kLastNamedUnit are skipped.
            if (unit > kLastNamedUnit)
                continue;
            IDirect3DBaseTexture9* texture = nullptr;
            effect->GetTexture(p.name.c_str(), &texture);
            BindNamedTexture(p, texture, unit);
            // GetTexture hands back a counted reference, which is given up once the texture is
            // bound.
            if (texture)
                texture->Release();
            if (send)
                glUniform1i(location, unit);
            ++unit;
            continue;
        }
        if (!send)
            continue;
        // Floats send their first value, vectors four values, and matrices sixteen values as
        // stored. Other types are not sent.
        if (p.type == fx::ParamType::Float)
            glUniform1f(location, p.value[0]);
        else if (p.type == fx::ParamType::Vector)
            glUniform4fv(location, 1, p.value);
        else if (p.type == fx::ParamType::Matrix)
            glUniformMatrix4fv(location, 1, GL_FALSE, p.value);
        else if (p.type == fx::ParamType::Int)
            glUniform1i(location, p.integer);
    }
}

// The attributes of the current vertex format, read from the bound buffer
// at base with the given stride.
void GlDevice::SetupVertexArray(GLuint buffer, GLintptr base, UINT stride)
{
    const DWORD fvf = m_fvf;
    // This runs after PrepareDraw has bound the device's single vertex array, which stores these
    // pointers. m_layout remembers what that array was set up for, so an unchanged format, buffer,
    // base and stride skips every call.
    if (m_layout.known && m_layout.fvf == fvf && m_layout.buffer == buffer && m_layout.base == base &&
        m_layout.stride == stride)
        return;
    m_layout = VertexLayout{true, fvf, buffer, base, stride};
    m_gl.BindArrayBuffer(buffer);
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Offsets are byte offsets into the bound buffer. Example: XYZ, DIFFUSE and one two-float set
    // with a 24-byte stride put position at base, diffuse at base + 12 and set 0 at base + 16.
    GLintptr offset = base;
    auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalized, GLintptr bytes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalized, GLsizei(stride), reinterpret_cast<const void*>(offset));
        offset += bytes;
    };
    // Attribute 0 is position, 1 normal, 2 diffuse, 3 specular, and 4 to 11 the texture sets. All
    // twelve are switched off first so a previous format's arrays do not linger.
    for (GLuint i = 0; i < 12; ++i)
        glDisableVertexAttribArray(i);
    // Attributes without an array read these constants, so a format without diffuse draws white
    // and one without specular draws black.
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 0.0f);
    // Pretransformed and XYZW positions are four floats; all others are three.
    if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        attribute(0, 4, GL_FLOAT, GL_FALSE, 16);
    } else {
        attribute(0, 3, GL_FLOAT, GL_FALSE, 12);
        if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5)
            offset += 4 * ((position - D3DFVF_XYZ) / 2); // blend weights: no vertex blending here
    }
    if (fvf & D3DFVF_NORMAL)
        attribute(1, 3, GL_FLOAT, GL_FALSE, 12);
    // A point size field is stepped over and fed to no attribute.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    // D3DCOLOR is stored B, G, R, A: GL reads it the same way with GL_BGRA.
    if (fvf & D3DFVF_DIFFUSE)
        attribute(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (fvf & D3DFVF_SPECULAR)
        attribute(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    static constexpr GLint kFloatsByCode[4] = {2, 3, 4, 1};
    const DWORD sets = std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (DWORD i = 0; i < sets; ++i) {
        const GLint floats = kFloatsByCode[(fvf >> (i * 2 + 16)) & 3];
        attribute(4 + i, floats, GL_FLOAT, GL_FALSE, 4 * floats);
    }
}

// The GL copy of a vertex buffer, copied again only after a change.
GLuint GlDevice::VertexBufferName(d3d::BufferStore& store)
{
    // CurrentBuffer gives zero when there is no current GL copy. SyncBuffer then uploads one
    // through the array buffer binding, so the state cache is told which buffer is bound.
    GLuint name = CurrentBuffer(store);
    if (!name) {
        name = SyncBuffer(store, GL_ARRAY_BUFFER);
        m_gl.ArrayBufferChanged(name);
    }
    return name;
}

// Index buffers belong to the vertex array, which is always this device's.
void GlDevice::BindIndexBuffer(d3d::BufferStore& store)
{
    // m_elementBuffer mirrors the vertex array's element binding so an unchanged buffer is not
    // bound again. After SyncBuffer, the uploaded buffer is taken to be bound there.
    GLuint name = CurrentBuffer(store);
    if (!name)
        name = SyncBuffer(store, GL_ELEMENT_ARRAY_BUFFER);
    else if (name != m_elementBuffer)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_elementBuffer = name;
}

bool GlDevice::PrepareDraw()
{
    // A GL deletion since the last draw may have freed names the caches still hold, so all cached
    // state is dropped. The all-ones buffer name matches no real buffer, so the next index binding
    // is always sent.
    if (m_seenDeletions != GlDeletions()) {
        m_seenDeletions = GlDeletions();
        m_gl.Forget();
        m_layout.known = false;
        m_elementBuffer = 0xFFFFFFFFu;
    }
    // The target comes first because ApplyRenderStates reads m_hasDepth. If the target cannot be
    // bound, the draw is skipped.
    if (!BindTarget())
        return false;
    ApplyRenderStates();
    ProgramKey key = MakeKey();
    // Textures are bound after MakeKey because binding them edits the key the program is chosen
    // by.
    BindTextures(&key);
    Program* program = ChooseProgram(key);
    if (!program)
        return false;
    m_gl.UseProgram(program->id);
    SetUniforms(*program);
    SetEffectUniforms(*program);
    // The vertex array is bound last; the callers then set the vertex layout into it.
    m_gl.BindVertexArray(m_vao);
    return true;
}

void GlDevice::DrawArrays(D3DPRIMITIVETYPE type, UINT first, UINT primitives)
{
    glDrawArrays(PrimitiveMode(type), GLint(first), GLsizei(d3d::VerticesOfPrimitives(type, primitives)));
}

void GlDevice::DrawElements(D3DPRIMITIVETYPE type, UINT primitives, GLenum indexType, GLintptr offset,
                            GLint baseVertex)
{
    glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(d3d::VerticesOfPrimitives(type, primitives)), indexType,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    // The recording device checks and records the call first, and its result is returned whether
    // or not GL drew. A failed check, zero primitives or an unprepared draw leaves GL untouched.
    const HRESULT hr = RecordingDevice::DrawPrimitive(type, startVertex, primitiveCount);
    if (FAILED(hr) || primitiveCount == 0 || !PrepareDraw())
        return hr;
    auto* vb = static_cast<d3d::VertexBuffer*>(m_stream.buffer);
    // The stream offset, in bytes, becomes the attributes' base, while startVertex becomes GL's
    // first vertex.
    SetupVertexArray(VertexBufferName(vb->Store()), GLintptr(m_stream.offset), m_stream.stride);
    DrawArrays(type, startVertex, primitiveCount);
    return hr;
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                       UINT startIndex, UINT primitiveCount)
{
    const HRESULT hr =
        RecordingDevice::DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    if (FAILED(hr) || primitiveCount == 0 || !PrepareDraw())
        return hr;
    // The checks above found both buffers to be the layer's own.
    auto* vb = static_cast<d3d::VertexBuffer*>(m_stream.buffer);
    auto* ib = static_cast<d3d::IndexBuffer*>(m_indices);
    SetupVertexArray(VertexBufferName(vb->Store()), GLintptr(m_stream.offset), m_stream.stride);
    BindIndexBuffer(ib->Store());
    // Index offsets are in bytes: startIndex 30 with 16-bit indices starts 60 bytes in. GL adds
    // baseVertex to each index; minIndex and vertexCount are not passed on.
    const bool wide = ib->Format() == D3DFMT_INDEX32;
    DrawElements(type, primitiveCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                 GLintptr(startIndex) * (wide ? 4 : 2), baseVertex);
    return hr;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    const HRESULT hr = RecordingDevice::DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    if (FAILED(hr) || primitiveCount == 0 || !PrepareDraw())
        return hr;
    // Each draw uploads afresh, from the start of the caller's memory, just the vertices the
    // primitives use. They go into the stream buffer, laid out from offset 0.
    const size_t bytes = size_t(d3d::VerticesOfPrimitives(type, primitiveCount)) * stride;
    m_gl.BindArrayBuffer(m_streamVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    SetupVertexArray(m_streamVertices, 0, stride);
    DrawArrays(type, 0, primitiveCount);
    return hr;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, UINT stride)
{
    const HRESULT hr = RecordingDevice::DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices,
                                                               indexFormat, vertices, stride);
    if (FAILED(hr) || primitiveCount == 0 || !PrepareDraw())
        return hr;
    const size_t indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    m_gl.BindArrayBuffer(m_streamVertices);
    // Indices may reach minIndex + vertexCount - 1, so that many vertices are uploaded: minIndex
    // 4, vertexCount 10 and stride 32 upload 448 bytes.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + vertexCount) * stride), vertices, GL_STREAM_DRAW);
    SetupVertexArray(m_streamVertices, 0, stride);
    // The stream index buffer is bound into the vertex array unless it is already there, then
    // refilled with this draw's indices.
    if (m_elementBuffer != m_streamIndices)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIndices);
    m_elementBuffer = m_streamIndices;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 GLsizeiptr(size_t(d3d::VerticesOfPrimitives(type, primitiveCount)) * indexSize), indices,
                 GL_STREAM_DRAW);
    DrawElements(type, primitiveCount, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, 0, 0);
    return hr;
}

} // namespace plat::gl
