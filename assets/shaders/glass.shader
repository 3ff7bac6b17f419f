// Bottle glass: a faint tint, a bright fresnel edge and key-light streak, frost that
// grows from the overall _freezeAmount and the painted _FreezeMask (uv space, red
// channel), and the stencil decoration _stencil laid over it.
@queue transparent
@blend alpha
@zwrite off
@cull back
@property _Color color 0.86 0.95 1.0 0.14
@property _FresnelColor color 0.97 0.99 1.0 0.8
@property _FresnelPower float 2.6
// (_FresnelPower is read between 2 and 3.)
@property _FrostColor color 0.95 0.98 1.0 1.0
@property _freezeAmount float 0
@property _FreezeMask texture black
@property _stencil texture clear
// The v range of the glass the stencil picture covers (the body, like the overlay).
@property _StencilBand vector 0 1 0 0
@property _NoiseTex texture noise
// Until there is frost to draw (sprayed, or frozen past a trace) or a stencil on it, the
// glass draws with the plain shader, which reads no texture at all: the bottle fills the
// close-up, and a software rasteriser pays for every read even behind a branch.
@variant glass_decorated DECORATED
@vertex
out vec2 v_nxz;
out vec2 v_around;
// 1 - N.V (the fresnel term's base) and how much the normal lies across the axis, per vertex:
// both vary slowly over the glass.
out vec2 v_edge;
out float v_fog;
out vec2 v_uv;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    vec3 n = ObjectToWorldNormal(a_normal);
    // The view direction varies slowly over the glass: per vertex (and the fog with it).
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - wp);
    vec3 h = normalize(_LightDir.xyz + v);
    v_nxz = n.xz;
    v_around = h.xz / max(length(h.xz), 1e-3);
    v_edge = vec2(1.0 - clamp(dot(n, v), 0.0, 1.0), 1.0 - abs(n.y));
    v_fog = FogFactor(wp);
    v_uv = a_uv;
    gl_Position = WorldToClip(wp);
}
@fragment
in vec2 v_nxz;
in vec2 v_around;
in vec2 v_edge;
in float v_fog;
in vec2 v_uv;
uniform vec4 _Color;
uniform vec4 _FresnelColor;
uniform float _FresnelPower;
#ifdef DECORATED
uniform vec4 _FrostColor;
uniform float _freezeAmount;
uniform sampler2D _FreezeMask;
uniform sampler2D _stencil;
uniform vec4 _StencilBand;
uniform sampler2D _NoiseTex;
#endif
void main() {
    // Fresnel with the power between 2 and 3, without pow.
    float x = v_edge.x;
    float f = x * x * mix(1.0, x, clamp(_FresnelPower - 2.0, 0.0, 1.0));
    vec4 col = _Color;
    col.rgb = mix(col.rgb, _FresnelColor.rgb, f);
    col.a = mix(col.a, _FresnelColor.a, f);
    // A crisp vertical streak from the key light: on a tall round body the highlight
    // runs along the height, so only the direction around the axis decides it (per pixel:
    // it is narrower than the mesh's segments).
    float around = dot(v_nxz, v_around) * inversesqrt(max(dot(v_nxz, v_nxz), 1e-6));
    float specular = smoothstep(0.992, 0.997, around) * v_edge.y * 0.8;
    col.rgb = mix(col.rgb, vec3(1.0), specular);
    col.a = max(col.a, specular * 0.85);
#ifdef DECORATED
    // Frost: a speckled white layer; the mask says where it was sprayed.
    float mask = texture(_FreezeMask, v_uv).r;
    float frost = clamp(max(mask, _freezeAmount), 0.0, 1.0);
    float speckle = texture(_NoiseTex, v_uv * vec2(3.0, 6.0)).r;
    float cover = smoothstep(0.05, 0.6, frost * (0.6 + 0.8 * speckle));
    col.rgb = mix(col.rgb, _FrostColor.rgb, cover);
    col.a = mix(col.a, 0.9, cover);
    float sv = (v_uv.y - _StencilBand.x) / max(_StencilBand.y - _StencilBand.x, 1e-4);
    vec4 st = texture(_stencil, vec2(v_uv.x, clamp(sv, 0.0, 1.0)));
    st *= step(0.0, sv) * step(sv, 1.0);
    col.rgb = mix(col.rgb, st.rgb, st.a);
    col.a = max(col.a, st.a);
#endif
    fragColor = vec4(mix(_FogColor.rgb, col.rgb, v_fog), col.a);
}
