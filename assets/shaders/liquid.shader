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
out vec3 v_worldPos;
out vec3 v_objPos;
out vec3 v_normal;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_objPos = a_position;
    v_normal = ObjectToWorldNormal(a_normal);
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_objPos;
in vec3 v_normal;
uniform sampler2D _MainTex;
uniform float _LiquidLevel;
uniform float _HighlightSmoothness;
uniform float _squeezeFac;
uniform vec4 _MeniscusColor;
uniform vec4 _liquidAcceleration;
uniform float _mixFac;
uniform vec4 _liquidWarp;
uniform float _random;
uniform vec4 _bottleBboxSize;

vec3 Band(float h) {
    ivec2 size = textureSize(_MainTex, 0);
    int row = clamp(int(floor(h * float(size.y))), 0, size.y - 1);
    return texelFetch(_MainTex, ivec2(0, row), 0).rgb;
}

void main() {
    if (_LiquidLevel <= 0.0) discard;
    vec3 bmin = _ObjectBoundsMin.xyz;
    vec3 bmax = _ObjectBoundsMax.xyz;
    float height = max(bmax.y - bmin.y, 1e-4);
    float h01 = (v_objPos.y - bmin.y) / height;
    // The surface tilts against the acceleration and wobbles while shaken.
    vec3 centre = (_ObjectToWorld * vec4((bmin + bmax) * 0.5, 1.0)).xyz;
    vec2 size = max(_bottleBboxSize.xz, vec2(1e-3));
    vec2 off = (v_worldPos.xz - centre.xz) / size;
    vec3 acc = _liquidAcceleration.xyz;
    float tilt = clamp(dot(off, -acc.xz) * 0.6, -0.2, 0.2);
    float wobble = sin(_Time.x * 7.0 + off.x * 9.0 + _random) * clamp(length(acc) * 0.03, 0.0, 0.05);
    float surface = _LiquidLevel + tilt + wobble;
    float hs = h01 - _squeezeFac;
    if (hs > surface || hs < 0.0) discard;
    // Band lookup, warped around the bottle's axis by the accumulated shake.
    float angle = atan(v_objPos.z, v_objPos.x);
    float warp = sin(angle * 3.0 + _random + hs * 12.0) * (_liquidWarp.x + _liquidWarp.y) * 0.02;
    float hb = clamp(hs + warp, 0.0, max(_LiquidLevel - 0.001, 0.0));
    vec3 band = Band(hb);
    vec3 mixed = vec3(0.0);
    for (int i = 0; i < 5; ++i) mixed += Band(_LiquidLevel * (float(i) + 0.5) / 5.0);
    mixed /= 5.0;
    vec3 albedo = mix(band, mixed, clamp(_mixFac, 0.0, 1.0));
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    if (!gl_FrontFacing) {
        // Seen from inside: the top surface, a little lighter.
        vec3 top = albedo * 1.12 + 0.06;
        fragColor = vec4(ToonShade(top, vec3(0.0, 1.0, 0.0), v, vec3(1.0)), 1.0);
        return;
    }
    vec3 n = normalize(v_normal);
    vec3 col = ToonShade(albedo, n, v, vec3(1.0));
    float meniscus = 1.0 - smoothstep(0.0, 0.02, surface - hs);
    col = mix(col, _MeniscusColor.rgb, meniscus * _MeniscusColor.a);
    float power = mix(8.0, 160.0, clamp(_HighlightSmoothness, 0.0, 1.0));
    vec3 hv = normalize(_LightDir.xyz + v);
    float spec = smoothstep(0.45, 0.55, pow(max(dot(n, hv), 0.0), power));
    col += _LightColor.rgb * spec * 0.45;
    fragColor = vec4(col, 1.0);
}
