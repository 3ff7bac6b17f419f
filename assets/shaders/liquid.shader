// Bottle liquid (syrups, frozen filling). Bands come from _MainTex, one colour per row,
// row 0 at the bottom, read crisply at the fragment's fill height; above _LiquidLevel
// nothing is drawn. Shaking tilts the surface (_liquidAcceleration), ripples it (the
// liquid plane, _liquid), warps the bands (_liquidWarp, _random) and blends them towards
// one colour (_mixFac). _squeezeFac slides the filling up and out; the highlight sharpens
// with _HighlightSmoothness. Heights are in the mesh's own bounds.
// The syrup is see-through: drawn after everything opaque (the candies inside), blended,
// front faces only. Where the wall above the surface looks down onto the liquid, the top
// surface is drawn there instead, so no back face is ever shaded.
@queue 2400
// Premultiplied: the backdrop correction below needs no division per pixel.
@blend premultiplied
@cull back
// The rasteriser drops what the fragment stage would discard, before shading it.
@clip 2
@property _MainTex texture white
@property _LiquidLevel float 0
@property _HighlightSmoothness float 0.6
@property _squeezeFac float 0
@property _MeniscusColor color 1 1 1 0.45
@property _liquid texture gray
// Opacity looking straight through the middle, at the grazing edge, and of the top surface.
@property _Opacity vector 0.5 0.9 0.85 0
// What is usually seen behind the bottle (the light pastel set): the colour is worked out so
// that over it the syrup shows its own band colour, not a washed-out one.
@property _Backdrop color 0.96 0.9 0.9 1
@vertex
uniform sampler2D _MainTex;
uniform sampler2D _liquid;
uniform float _LiquidLevel;
uniform float _squeezeFac;
uniform vec4 _liquidAcceleration;
uniform float _mixFac;
uniform vec4 _liquidWarp;
uniform float _random;
uniform vec4 _bottleBboxSize;
out vec3 v_objPos;
out vec3 v_normal;
// Height in the bounds (0 bottom, 1 top) less the squeeze.
out float v_hs;
out float v_surface;
out float v_warp;
flat out vec3 v_mixed;
flat out vec3 v_objCamera;
// Per vertex, with the unit normal: N.L, N.V and N.H of the wall; N.V of the top surface.
out vec4 v_dots;
out float v_fog;

vec3 Band(float h) {
    ivec2 size = textureSize(_MainTex, 0);
    int row = clamp(int(floor(h * float(size.y))), 0, size.y - 1);
    return texelFetch(_MainTex, ivec2(0, row), 0).rgb;
}

// Everything that varies smoothly is worked out per vertex: a software rasteriser pays
// per pixel for every operation and every value it interpolates.
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_objPos = a_position;
    vec3 n = ObjectToWorldNormal(a_normal);
    v_normal = n;
    vec3 bmin = _ObjectBoundsMin.xyz;
    vec3 bmax = _ObjectBoundsMax.xyz;
    v_hs = (a_position.y - bmin.y) / max(bmax.y - bmin.y, 1e-4) - _squeezeFac;
    // The surface tilts against the acceleration and wobbles while shaken.
    vec3 centre = (_ObjectToWorld * vec4((bmin + bmax) * 0.5, 1.0)).xyz;
    vec2 off = (wp.xz - centre.xz) / max(_bottleBboxSize.xz, vec2(1e-3));
    vec3 acc = _liquidAcceleration.xyz;
    float tilt = clamp(dot(off, -acc.xz) * 0.6, -0.2, 0.2);
    // Ripples come from the liquid plane ("_liquid", blue: height around 0.5; grey, so
    // flat, where no buffer renders it).
    float wobble = (textureLod(_liquid, off * 0.5 + 0.5, 0.0).b - 0.5) * 0.2;
    v_surface = _LiquidLevel + tilt + wobble;
    // Bands warp around the bottle's axis as the shake accumulates.
    float angle = atan(a_position.z, a_position.x);
    v_warp = sin(angle * 3.0 + _random) * (_liquidWarp.x + _liquidWarp.y) * 0.02;
    vec3 mixed = vec3(0.0);
    for (int i = 0; i < 5; ++i) mixed += Band(_LiquidLevel * (float(i) + 0.5) / 5.0);
    v_mixed = mixed / 5.0;
    v_objCamera = (_WorldToObject * vec4(_WorldSpaceCameraPos.xyz, 1.0)).xyz;
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - wp);
    v_dots = vec4(dot(n, _LightDir.xyz), dot(n, v), dot(n, normalize(_LightDir.xyz + v)), v.y);
    v_fog = FogFactor(wp);
#ifndef GL_ES
    // Both are linear over a triangle, as the fragment tests below use them, so clipping
    // removes only fragments those tests would discard: the wall above the surface unless
    // the view looks down through it (the top may show there), and what the squeeze
    // pushed below the floor.
    float height = max(bmax.y - bmin.y, 1e-4);
    gl_ClipDistance[0] = max(v_surface - v_hs, (v_objCamera.y - a_position.y) / height);
    gl_ClipDistance[1] = v_hs;
#endif
    // An empty bottle draws nothing: every vertex behind the far plane.
    gl_Position = _LiquidLevel > 0.0 ? WorldToClip(wp) : vec4(0.0, 0.0, 2.0, 1.0);
}
@fragment
in vec3 v_objPos;
in vec3 v_normal;
in float v_hs;
in float v_surface;
in float v_warp;
flat in vec3 v_mixed;
flat in vec3 v_objCamera;
in vec4 v_dots;
in float v_fog;
uniform sampler2D _MainTex;
uniform float _LiquidLevel;
uniform float _HighlightSmoothness;
uniform float _squeezeFac;
uniform vec4 _MeniscusColor;
uniform vec4 _Opacity;
uniform vec4 _Backdrop;
uniform float _mixFac;

void main() {
    float hs = v_hs;
    if (hs < 0.0) discard;
    float front = 1.0;
    if (hs > v_surface) {
        // The wall here is above the liquid. Looking down through it, the view meets the
        // surface plane; inside a column as wide as the wall at this height (the widest,
        // seen through the lid), that is the top of the liquid, else nothing of it.
        vec3 bmin = _ObjectBoundsMin.xyz;
        vec3 bmax = _ObjectBoundsMax.xyz;
        vec3 d = v_objPos - v_objCamera;
        if (d.y >= 0.0) discard;
        float surfaceY = bmin.y + (v_surface + _squeezeFac) * (bmax.y - bmin.y);
        vec3 q = v_objPos + d * ((surfaceY - v_objPos.y) / d.y);
        vec2 centre = (bmin.xz + bmax.xz) * 0.5;
        vec2 span = max(bmax.xz - bmin.xz, vec2(1e-4));
        vec2 qc = (q.xz - centre) / span;
        vec2 pc = (v_objPos.xz - centre) / span;
        float column = v_normal.y > 0.7 ? 0.25 : dot(pc, pc);
        if (dot(qc, qc) >= column) discard;
        front = 0.0;
    }
    // The top shows the last band poured; only the body's bands warp.
    ivec2 size = textureSize(_MainTex, 0);
    float hb = clamp(hs + v_warp * front, 0.0, max(_LiquidLevel - 0.001, 0.0));
    int row = clamp(int(floor(hb * float(size.y))), 0, size.y - 1);
    vec3 band = texelFetch(_MainTex, ivec2(0, row), 0).rgb;
    vec3 albedo = mix(band, v_mixed, clamp(_mixFac, 0.0, 1.0));
    // The interpolated normal is a little short between vertices: the per-vertex dot
    // products are divided by its length, as a per-pixel normal would give them.
    vec4 dots = v_dots * vec4(vec3(inversesqrt(dot(v_normal, v_normal))), 1.0);
    // The top surface faces up and is a little lighter than the body.
    float ndl = mix(_LightDir.y, dots.x, front);
    float ndv = mix(dots.w, dots.y, front);
    albedo = mix(albedo * 1.12 + 0.06, albedo, front);
    // The toon shade, from the dot products.
    float upper = smoothstep(0.29, 0.41, ndl);
    float lower = smoothstep(-0.26, -0.14, ndl);
    float lit = mix(mix(0.0, 0.55, lower), 1.0, upper);
    vec3 col = albedo * mix(_AmbientColor.rgb, _LightColor.rgb, lit);
    float rim = smoothstep(0.55, 0.85, 1.0 - clamp(ndv, 0.0, 1.0)) * _RimColor.a;
    col += _RimColor.rgb * rim * (0.4 + 0.6 * lit);
    float meniscus = (1.0 - smoothstep(0.0, 0.02, v_surface - hs)) * front;
    col = mix(col, _MeniscusColor.rgb, meniscus * _MeniscusColor.a);
    // A crisp toon highlight; smoother liquid, smaller spot (no pow: it is costly per pixel).
    float w = mix(0.12, 0.008, clamp(_HighlightSmoothness, 0.0, 1.0));
    float specular = smoothstep(1.0 - w, 1.0 - 0.5 * w, dots.z) * front;
    // Thicker-looking towards the rim, clearest through the middle, where the candies are.
    float x = 1.0 - clamp(abs(dots.y), 0.0, 1.0);
    float alpha = mix(mix(_Opacity.x, _Opacity.y, x * x), _Opacity.z, 1.0 - front);
    alpha = max(alpha, max(meniscus * _MeniscusColor.a, specular));
    col = mix(_FogColor.rgb, col + _LightColor.rgb * specular * 0.45, v_fog);
    // Over the backdrop this shows col; premultiplied, so the colour is clamped to alpha.
    fragColor = vec4(clamp(col - (1.0 - alpha) * _Backdrop.rgb, vec3(0.0), vec3(alpha)), alpha);
}
