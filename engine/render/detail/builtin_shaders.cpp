// The shader prelude and the engine's built-in shaders (GLSL 330 core).
#include "engine/render/detail/renderer_state.h"

namespace eng::detail {
namespace {

// Supplies the GLSL text for the built-in shaders and joins it to the shared preludes.
// BuiltinShaderDescs pairs vertex and fragment bodies with render state and property defaults; the
// two Compose functions later turn such a descriptor into complete source for one stage. GLSL
// needs a name declared before it is used, so the order of the pieces matters: the uniforms come
// first, then the fog helper that reads them, then the stage's own helpers, then the shader body.
// A body can therefore use the shared uniforms and its stage's helpers without declaring them.
const char* kUniforms = R"(
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _NormalMatrix;
uniform vec4 _ObjectBoundsMin;
uniform vec4 _ObjectBoundsMax;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform mat4 _MatrixVP;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _ScreenParams;
uniform vec4 _Time;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
uniform vec4 _RimColor;
uniform vec4 _FogColor;
uniform vec4 _FogParams;
)";

// Skinning is folded into a_position and a_normal, so every mesh shader draws skinned
// meshes unchanged: the names are macros over the raw attributes. _SkinBones is 0 for
// unskinned draws (the bone streams are then absent and never read).
const char* kVertexMesh = R"(
layout(location = 0) in vec3 eng_Position;
layout(location = 1) in vec3 eng_Normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 eng_BoneIndices;
layout(location = 5) in vec4 eng_BoneWeights;
uniform mat4 _BoneMatrices[32];
uniform float _SkinBones;
mat4 SkinMatrix() {
    if (_SkinBones < 0.5) return mat4(1.0);
    vec4 w = eng_BoneWeights;
    float total = w.x + w.y + w.z + w.w;
    if (total <= 0.0) return mat4(1.0);
    ivec4 b = ivec4(eng_BoneIndices + 0.5);
    return _BoneMatrices[b.x] * w.x + _BoneMatrices[b.y] * w.y + _BoneMatrices[b.z] * w.z + _BoneMatrices[b.w] * w.w;
}
#define a_position ((SkinMatrix() * vec4(eng_Position, 1.0)).xyz)
#define a_normal (mat3(SkinMatrix()) * eng_Normal)
)";

// In both stages: a shader may work the fog out per vertex (it varies smoothly) and mix
// it in per fragment.
const char* kFogHelper = R"(
// Distance fog (_FogParams: mode 0 off, 1 linear, 2 exponential, 3 exponential squared;
// start, end, density): how much of the colour stays. Every mode's factor is computed and
// one picked: a software rasteriser runs both sides of a branch anyway.
float FogFactor(vec3 worldPos) {
    float d = length(worldPos - _WorldSpaceCameraPos.xyz);
    float linear = clamp((_FogParams.z - d) / max(_FogParams.z - _FogParams.y, 1e-4), 0.0, 1.0);
    float e = _FogParams.w * d;
    float m = _FogParams.x;
    return m < 0.5 ? 1.0 : (m < 1.5 ? linear : (m < 2.5 ? exp(-e) : exp(-e * e)));
}
)";

// Positions go through with w = 1, so translation applies; directions use only the 3x3 part, so
// translation drops out and the length is not normalised. Normals take the separate _NormalMatrix
// and are normalised afterwards. WorldToClip expects a world position, so it follows
// ObjectToWorldPos.
const char* kVertexHelpers = R"(
vec3 ObjectToWorldPos(vec3 p) { return (_ObjectToWorld * vec4(p, 1.0)).xyz; }
vec3 ObjectToWorldDir(vec3 d) { return mat3(_ObjectToWorld) * d; }
vec3 ObjectToWorldNormal(vec3 n) { return normalize(mat3(_NormalMatrix) * n); }
vec4 WorldToClip(vec3 p) { return _MatrixVP * vec4(p, 1.0); }
)";

// ApplyFog calls FogFactor, so this text must follow the fog helper; fragColor is declared here,
// so fragment bodies must not declare it again. ValueNoise blends the hashes of the four
// surrounding lattice points, and at whole coordinates it returns that point's hash. In ToonShade
// an ndl of 0.5 gives band 1, 0 gives 0.55 and -0.5 gives 0; the 0.06 half-width smooths the steps
// at 0.35 and -0.2. The rim is scaled down to 0.4 in full shade, so it never disappears there
// entirely.
const char* kFragmentHelpers = R"(
out vec4 fragColor;

float Hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = Hash12(i);
    float b = Hash12(i + vec2(1.0, 0.0));
    float c = Hash12(i + vec2(0.0, 1.0));
    float d = Hash12(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

vec3 ApplyFog(vec3 color, vec3 worldPos) { return mix(_FogColor.rgb, color, FogFactor(worldPos)); }

float Fresnel(vec3 n, vec3 v, float power) {
    return pow(1.0 - clamp(dot(n, v), 0.0, 1.0), power);
}

// Soft three-band toon: the key light's N.L falls into lit, middle and shade bands with
// smoothed edges; the shade band takes the ambient colour (times tint); a cool rim
// brightens grazing angles.
vec3 ToonShade(vec3 albedo, vec3 n, vec3 v, vec3 shadeTint) {
    float ndl = dot(n, _LightDir.xyz);
    float w = 0.06;
    float upper = smoothstep(0.35 - w, 0.35 + w, ndl);
    float lower = smoothstep(-0.2 - w, -0.2 + w, ndl);
    float band = mix(mix(0.0, 0.55, lower), 1.0, upper);
    vec3 shade = _AmbientColor.rgb * shadeTint;
    vec3 lightC = _LightColor.rgb;
    vec3 col = albedo * mix(shade, lightC, band);
    float rim = smoothstep(0.55, 0.85, 1.0 - clamp(dot(n, v), 0.0, 1.0)) * _RimColor.a;
    return col + _RimColor.rgb * rim * (0.4 + 0.6 * band);
}
)";

// Needs no vertex buffer: vertex numbers 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence clip
// corners (-1,-1), (3,-1) and (-1,3). This single triangle covers the whole viewport, and v_uv
// runs from 0 to 1 across the visible part.
const char* kFullscreenVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// a_position and a_normal are macros that each evaluate SkinMatrix, so each is used just once
// here; another mention would repeat the bone blend. Skinning happens in object space, before the
// object-to-world transform. The world position is passed on for fog and view directions.
const char* kStandardVertex = R"(
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_normal = ObjectToWorldNormal(a_normal);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = WorldToClip(wp);
}
)";

// Tint, texel and vertex colour multiply together, alpha included. Fog then changes only the rgb
// part, so a faded surface keeps its own opacity.
const char* kUnlitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 col = _Color * texture(_MainTex, v_uv) * v_color;
    if (_FogParams.x > 0.5) col.rgb = ApplyFog(col.rgb, v_worldPos);
    fragColor = col;
}
)";

// Interpolation shortens normals, so they are normalised again, and back faces flip theirs so that
// the visible side is the one lit. A _Glossiness of 0 switches the highlight off, which also keeps
// the exponent of pow above zero; max keeps its base from going negative. The narrow smoothstep
// from 0.5 to 0.55 gives the highlight a crisp edge to match the bands. ENG_WHITE_MAINTEX drops
// the texture fetch, so that variant fits only draws whose texture is plain white.
const char* kToonFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _ShadeColor;
uniform float _Glossiness;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
#ifdef ENG_WHITE_MAINTEX
    vec4 albedo = _Color * v_color;
#else
    vec4 albedo = _Color * texture(_MainTex, v_uv) * v_color;
#endif
    vec3 col = ToonShade(albedo.rgb, n, v, _ShadeColor.rgb);
    if (_Glossiness > 0.0) {
        vec3 h = normalize(_LightDir.xyz + v);
        float specular = smoothstep(0.5, 0.55, pow(max(dot(n, h), 0.0), _Glossiness));
        col += _LightColor.rgb * specular * 0.35;
    }
    // A uniform condition is a real branch even on llvmpipe: draws without fog skip it.
    if (_FogParams.x > 0.5) col = ApplyFog(col, v_worldPos);
    fragColor = vec4(col, albedo.a);
}
)";

// With _SoftCircle on, the texel is replaced by a white disc whose alpha is 1 out to r = 0.55 and
// fades to 0 at r = 1. The quad's centre, uv (0.5, 0.5), has r = 0 and is opaque; a corner has r
// of about 1.41 and is fully transparent. The uvs must span 0 to 1 over the quad for this to hold.
const char* kParticleFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _SoftCircle;
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    if (_SoftCircle > 0.5) {
        float r = length(v_uv * 2.0 - 1.0);
        tex = vec4(1.0, 1.0, 1.0, 1.0 - smoothstep(0.55, 1.0, r));
    }
    fragColor = _Color * tex * v_color;
}
)";

// Its v_uv comes from kFullscreenVertex, which is chosen because the blit descriptor leaves
// vertexSource empty.
const char* kBlitFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() { fragColor = texture(_MainTex, v_uv); }
)";

// The sky: one triangle at the far plane; each pixel's view ray picks the colour by its
// elevation (sin of the angle above the horizon), from _SkyHorizon at _SkyRange.x up to
// _SkyTop at _SkyRange.y. Equal colours make a plain colour sky.
const char* kSkyVertex = R"(
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec4 clip = vec4(p * 2.0 - 1.0, 1.0, 1.0);
    vec4 world = inverse(_MatrixVP) * clip;
    v_dir = world.xyz / world.w - _WorldSpaceCameraPos.xyz;
    gl_Position = clip;
}
)";

// The ray is interpolated across the triangle and so has no unit length; without normalize its y
// would not be the sine of the elevation. With the default range of -0.05 to 0.45, an elevation of
// 0.2 gives t = 0.5, an even mix, and anything below -0.05 is pure horizon colour.
const char* kSkyFragment = R"(
in vec3 v_dir;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyRange;
void main() {
    float elevation = normalize(v_dir).y;
    float t = smoothstep(_SkyRange.x, _SkyRange.y, elevation);
    fragColor = vec4(mix(_SkyHorizon.rgb, _SkyTop.rgb, t), 1.0);
}
)";

// Opaque magenta that reads no uniform or texture, so it shows whatever the material holds.
const char* kErrorFragment = R"(
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// The locations 0 to 6 must match the attributes that GlDevice::CreateUiBuffers sets up. Here
// a_position is a real input, whereas kVertexMesh defines a macro of that name, so the mesh
// prelude must not be put in front of this source.
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outline;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec4 a_shape;
layout(location = 6) in vec4 a_extra;
uniform mat4 _UiProjection;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_outline;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_outline = a_outline;
    v_local = a_local;
    v_shape = a_shape;
    v_extra = a_extra;
    gl_Position = _UiProjection * vec4(a_position, 0.0, 1.0);
}
)";

// Modes: 0 image (texture × colour, rounded by the shape), 1 shape, 2 glyph (distance
// field in the red channel, uv in atlas pixels), 3 soft shadow. Written without branches
// or derivatives: llvmpipe runs every side of a branch anyway, so one distance (canvas
// pixels, < 0 inside) serves all modes (4 is a shadow masked by its panel), and _UiScale (target pixels per canvas pixel)
// gives the antialiasing width. Runs of quads without a texture (shapes, shadows, plain
// images) draw with the ENG_WHITE_MAINTEX program, which fetches nothing; runs without a
// masked shadow with the ENG_UI_UNMASKED one, which skips the panel's second distance.
const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outline;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_extra;
uniform sampler2D _MainTex;
uniform float _UiScale;

float RoundRectDistance(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    float mode = v_extra.x;
    float isImage = 1.0 - step(0.5, mode);
    float isShadow = step(2.5, mode);
    float outline = v_shape.w;
    float shapeDistance = RoundRectDistance(v_local, v_shape.xy, v_shape.z);
#ifdef ENG_WHITE_MAINTEX
    vec4 tex = vec4(1.0);
    float d = shapeDistance;
#else
    float isGlyph = step(1.5, mode) * (1.0 - step(2.5, mode));
    // Glyph uvs are atlas pixels, so the atlas may grow without moving them.
    vec2 uvScale = mix(vec2(1.0), 1.0 / vec2(textureSize(_MainTex, 0)), isGlyph);
    vec4 tex = textureLod(_MainTex, v_uv * uvScale, 0.0);
    // A glyph's outline grows outwards: its outer edge is the glyph's edge + outline.
    float glyphDistance = (0.5 - tex.r) * v_extra.z - outline;
    float d = mix(shapeDistance, glyphDistance, isGlyph);
#endif
    float aa = 1.0 / max(_UiScale, 1e-3);
    float width = mix(aa, max(aa, 2.0 * v_extra.y), isShadow);
    float cover = clamp(0.5 - d / width, 0.0, 1.0);
#ifndef ENG_UI_UNMASKED
    // A masked shadow vanishes under its panel (extra.zw: shadow centre − panel centre).
    float isMasked = step(3.5, mode);
    float underPanel = RoundRectDistance(v_local + v_extra.zw, v_shape.xy, v_shape.z);
    cover *= mix(1.0, clamp(0.5 + underPanel / aa, 0.0, 1.0), isMasked);
#endif
    float inner = clamp(0.5 - (d + outline) / aa, 0.0, 1.0);
    vec4 fill = v_color * mix(vec4(1.0), tex, isImage);
    // Without an outline the edge is the fill itself: the vertex outline colour is then the
    // untextured tint, which would ring a transparent picture with a faint frame.
    vec4 col = mix(fill, mix(v_outline, fill, inner), step(1e-6, outline));
    fragColor = vec4(col.rgb, col.a * cover);
}
)";

// A scalar travels in the x component of the vector value; the other three stay zero.
ShaderPropertyDefault FloatDefault(const char* name, float v) {
    ShaderPropertyDefault d;
    d.name = name;
    d.value.type = PropertyType::Float;
    d.value.vector = Vector4(v, 0.0f, 0.0f, 0.0f);
    return d;
}

// Colours have no property type of their own: they are stored as a Vector, ready for a vec4
// uniform.
ShaderPropertyDefault ColorDefault(const char* name, Color c) {
    ShaderPropertyDefault d;
    d.name = name;
    d.value.type = PropertyType::Vector;
    d.value.vector = c.ToVector();
    return d;
}

// The default texture is given by name, such as "white", not by a device id, so descriptors can be
// built before any texture exists.
ShaderPropertyDefault TextureDefault(const char* name, const char* which) {
    ShaderPropertyDefault d;
    d.name = name;
    d.value.type = PropertyType::Texture;
    d.textureDefault = which;
    return d;
}

// The version line and, for ES, default precisions: highp everywhere, so both stages
// declare the shared uniforms alike (ES requires matching precisions across stages).
const char* VersionPrelude(GlslDialect dialect) {
    // GLSL allows only blanks and comments before #version, so this text has to open the source.
    // Every dialect other than Core330 gets the ES 3.00 header.
    if (dialect == GlslDialect::Core330) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
}

} // namespace

// The mesh attributes go in only for VertexInput::Mesh; the UI source declares its own inputs at
// the same locations and would clash with them. A descriptor with VertexInput::None may omit its
// vertex source and gets the fullscreen triangle, as the blit does, or bring its own, as the sky
// does.
std::string ComposeVertexSource(const ShaderDesc& desc, GlslDialect dialect) {
    std::string s = VersionPrelude(dialect);
    s += kUniforms;
    s += kFogHelper;
    if (desc.input == VertexInput::Mesh) s += kVertexMesh;
    s += kVertexHelpers;
    if (desc.input == VertexInput::None && desc.vertexSource.empty()) {
        s += kFullscreenVertex;
    } else {
        // Restarts the line count, so compile errors give lines of the shader's own source and not
        // of the joined text.
        s += "#line 1\n";
        s += desc.vertexSource;
    }
    return s;
}

// Unlike the vertex stage, the prelude is the same for every input kind. The fragment body must
// define main, since nothing here supplies one.
std::string ComposeFragmentSource(const ShaderDesc& desc, GlslDialect dialect) {
    std::string s = VersionPrelude(dialect);
    s += kUniforms;
    s += kFogHelper;
    s += kFragmentHelpers;
    s += "#line 1\n";
    s += desc.fragmentSource;
    return s;
}

// Builds fresh descriptors on each call, so a caller may change its copy. Fields not set here keep
// their ShaderDesc defaults. kStandardVertex reads a_position, which only the mesh prelude
// defines, so the entries that use it and leave input alone rely on the default being Mesh.
std::vector<ShaderDesc> BuiltinShaderDescs() {
    std::vector<ShaderDesc> out;

    ShaderDesc unlit;
    unlit.name = std::string(kShaderUnlit);
    unlit.vertexSource = kStandardVertex;
    unlit.fragmentSource = kUnlitFragment;
    unlit.properties = {ColorDefault("_Color", Color::White()), TextureDefault("_MainTex", "white")};
    out.push_back(unlit);

    // The defaults are neutral: a white _ShadeColor leaves the ambient colour as it is, and a
    // _Glossiness of 0 means no highlight.
    ShaderDesc toon;
    toon.name = std::string(kShaderToon);
    toon.vertexSource = kStandardVertex;
    toon.fragmentSource = kToonFragment;
    toon.properties = {ColorDefault("_Color", Color::White()), TextureDefault("_MainTex", "white"),
                       ColorDefault("_ShadeColor", Color::White()), FloatDefault("_Glossiness", 0.0f)};
    out.push_back(toon);

    // Depth writes are off so that overlapping translucent particles do not cut each other out,
    // and culling is off so that quads show from both sides.
    ShaderDesc particles;
    particles.name = std::string(kShaderParticles);
    particles.vertexSource = kStandardVertex;
    particles.fragmentSource = kParticleFragment;
    particles.renderQueue = kQueueTransparent;
    particles.state.blend = BlendMode::Alpha;
    particles.state.zWrite = false;
    particles.state.cull = CullMode::Off;
    particles.properties = {ColorDefault("_Color", Color::White()), TextureDefault("_MainTex", "white"),
                            FloatDefault("_SoftCircle", 1.0f)};
    out.push_back(particles);

    // With the depth test always passing and no depth writes, draw order alone decides which
    // element ends up on top.
    ShaderDesc ui;
    ui.name = std::string(kShaderUI);
    ui.input = VertexInput::Ui;
    ui.vertexSource = kUiVertex;
    ui.fragmentSource = kUiFragment;
    ui.renderQueue = kQueueOverlay;
    ui.state.blend = BlendMode::Alpha;
    ui.state.zWrite = false;
    ui.state.zTest = CompareFunc::Always;
    ui.state.cull = CullMode::Off;
    ui.properties = {TextureDefault("_MainTex", "white")};
    out.push_back(ui);

    // Depth is neither tested nor written, so a copy leaves the target's depth as it was.
    ShaderDesc blit;
    blit.name = std::string(kShaderBlit);
    blit.input = VertexInput::None;
    blit.fragmentSource = kBlitFragment;
    blit.state.zWrite = false;
    blit.state.zTest = CompareFunc::Always;
    blit.state.cull = CullMode::Off;
    blit.properties = {TextureDefault("_MainTex", "black")};
    out.push_back(blit);

    // kSkyVertex puts the triangle at depth 1, the far plane. LessEqual lets it pass where depth
    // was cleared to 1, which Less would reject, while nearer geometry already drawn hides it.
    ShaderDesc sky;
    sky.name = std::string(kShaderSky);
    sky.input = VertexInput::None;
    sky.vertexSource = kSkyVertex;
    sky.fragmentSource = kSkyFragment;
    sky.renderQueue = kQueueBackground;
    sky.state.zWrite = false;
    sky.state.zTest = CompareFunc::LessEqual;
    sky.state.cull = CullMode::Off;
    // Only x and y are read by the shader: the elevations where the horizon colour ends and the
    // top colour is reached.
    ShaderPropertyDefault range;
    range.name = "_SkyRange";
    range.value.type = PropertyType::Vector;
    range.value.vector = Vector4(-0.05f, 0.45f, 0.0f, 0.0f);
    sky.properties = {ColorDefault("_SkyTop", Color::FromHex("#9ED8FF")), ColorDefault("_SkyHorizon", Color::FromHex("#FFE6F2")),
                      range};
    out.push_back(sky);

    // Uses the normal mesh vertex stage, so a mesh drawn with it still appears in its proper place
    // and pose.
    ShaderDesc error;
    error.name = std::string(kShaderError);
    error.vertexSource = kStandardVertex;
    error.fragmentSource = kErrorFragment;
    out.push_back(error);
    return out;
}

} // namespace eng::detail
