// Bottle liquid (syrups, frozen filling). Bands come from _MainTex, one colour per row,
// row 0 at the bottom, read crisply at the fragment's fill height; above _LiquidLevel
// nothing is drawn. Back faces show the top surface. Shaking tilts and wobbles the
// surface (_liquidAcceleration), warps the bands (_liquidWarp, _random) and blends them
// towards one colour (_mixFac). _squeezeFac slides the filling up and out; the
// highlight sharpens with _HighlightSmoothness. Heights are in the mesh's own bounds.
@queue 2400
@cull off
@property _MainTex texture white
@property _LiquidLevel float 0
@property _HighlightSmoothness float 0.6
@property _squeezeFac float 0
@property _MeniscusColor color 1 1 1 0.45
@vertex
uniform sampler2D _MainTex;
uniform float _LiquidLevel;
uniform vec4 _liquidAcceleration;
uniform float _mixFac;
uniform vec4 _liquidWarp;
uniform float _random;
uniform vec4 _bottleBboxSize;
out vec3 v_worldPos;
out vec3 v_objPos;
out vec3 v_normal;
out float v_surface;
out float v_warp;
out vec3 v_mixed;

vec3 Band(float h) {
    ivec2 size = textureSize(_MainTex, 0);
    int row = clamp(int(floor(h * float(size.y))), 0, size.y - 1);
    return texelFetch(_MainTex, ivec2(0, row), 0).rgb;
}

// Everything that varies smoothly is worked out per vertex: a software rasteriser pays
// per pixel for what it is given.
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_objPos = a_position;
    v_normal = ObjectToWorldNormal(a_normal);
    vec3 bmin = _ObjectBoundsMin.xyz;
    vec3 bmax = _ObjectBoundsMax.xyz;
    // The surface tilts against the acceleration and wobbles while shaken.
    vec3 centre = (_ObjectToWorld * vec4((bmin + bmax) * 0.5, 1.0)).xyz;
    vec2 off = (wp.xz - centre.xz) / max(_bottleBboxSize.xz, vec2(1e-3));
    vec3 acc = _liquidAcceleration.xyz;
    float tilt = clamp(dot(off, -acc.xz) * 0.6, -0.2, 0.2);
    float wobble = sin(_Time.x * 7.0 + off.x * 9.0 + _random) * clamp(length(acc) * 0.03, 0.0, 0.05);
    v_surface = _LiquidLevel + tilt + wobble;
    // Bands warp around the bottle's axis as the shake accumulates.
    float angle = atan(a_position.z, a_position.x);
    v_warp = sin(angle * 3.0 + _random) * (_liquidWarp.x + _liquidWarp.y) * 0.02;
    vec3 mixed = vec3(0.0);
    for (int i = 0; i < 5; ++i) mixed += Band(_LiquidLevel * (float(i) + 0.5) / 5.0);
    v_mixed = mixed / 5.0;
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_objPos;
in vec3 v_normal;
in float v_surface;
in float v_warp;
in vec3 v_mixed;
uniform sampler2D _MainTex;
uniform float _LiquidLevel;
uniform float _HighlightSmoothness;
uniform float _squeezeFac;
uniform vec4 _MeniscusColor;
uniform float _mixFac;

void main() {
    if (_LiquidLevel <= 0.0) discard;
    float height = max(_ObjectBoundsMax.y - _ObjectBoundsMin.y, 1e-4);
    float hs = (v_objPos.y - _ObjectBoundsMin.y) / height - _squeezeFac;
    if (hs > v_surface || hs < 0.0) discard;
    ivec2 size = textureSize(_MainTex, 0);
    float hb = clamp(hs + v_warp, 0.0, max(_LiquidLevel - 0.001, 0.0));
    int row = clamp(int(floor(hb * float(size.y))), 0, size.y - 1);
    vec3 band = texelFetch(_MainTex, ivec2(0, row), 0).rgb;
    vec3 albedo = mix(band, v_mixed, clamp(_mixFac, 0.0, 1.0));
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    // Back faces are seen from inside, through the surface: draw them as the (lighter)
    // top of the liquid, facing up.
    float front = gl_FrontFacing ? 1.0 : 0.0;
    vec3 n = mix(vec3(0.0, 1.0, 0.0), normalize(v_normal), front);
    albedo = mix(albedo * 1.12 + 0.06, albedo, front);
    vec3 col = ToonShade(albedo, n, v, vec3(1.0));
    float meniscus = (1.0 - smoothstep(0.0, 0.02, v_surface - hs)) * front;
    col = mix(col, _MeniscusColor.rgb, meniscus * _MeniscusColor.a);
    // A crisp toon highlight; smoother liquid, smaller spot (no pow: it is costly per pixel).
    float w = mix(0.12, 0.008, clamp(_HighlightSmoothness, 0.0, 1.0));
    vec3 hv = normalize(_LightDir.xyz + v);
    float specular = smoothstep(1.0 - w, 1.0 - 0.5 * w, dot(n, hv)) * front;
    fragColor = vec4(ApplyFog(col + _LightColor.rgb * specular * 0.45, v_worldPos), 1.0);
}
