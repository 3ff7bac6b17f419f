// Reward reveal: the model as a flat silhouette that fills bottom-up with a lit colour
// as _silhouetteProgress goes 0 → 1, within the box _silhouetteCenter ± _silhouetteBounds/2
// (world space), with a glowing wavy edge. The filled part shows the model's own colours:
// _FillColor (the colour of the material it replaces) times its vertex colours, as far as
// _VertexTint says (0 for meshes whose vertex colours are data, not paint).
@queue geometry
@property _SilhouetteColor color #3A2C4A
@property _FillColor color #FFFFFF
@property _EdgeColor color #FFC531
@property _VertexTint float 1
@vertex
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_color;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_normal = ObjectToWorldNormal(a_normal);
    v_color = a_color;
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
uniform vec4 _SilhouetteColor;
uniform vec4 _FillColor;
uniform vec4 _EdgeColor;
uniform float _VertexTint;
uniform float _silhouetteProgress;
uniform vec4 _silhouetteBounds;
uniform vec4 _silhouetteCenter;
void main() {
    float size = max(_silhouetteBounds.y, 1e-4);
    float h = (v_worldPos.y - (_silhouetteCenter.y - size * 0.5)) / size;
    h += sin(v_worldPos.x * 18.0 + _Time.x * 4.0) * 0.008;
    float p = clamp(_silhouetteProgress, 0.0, 1.0);
    float w = max(fwidth(h), 1e-4);
    float filled = 1.0 - smoothstep(p - w, p + w, h);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    vec3 lit = ToonShade(_FillColor.rgb * mix(vec3(1.0), v_color.rgb, _VertexTint), n, v, vec3(1.0));
    vec3 col = mix(_SilhouetteColor.rgb, lit, filled);
    if (p > 0.0 && p < 1.0) {
        float edge = 1.0 - smoothstep(0.0, 0.025, abs(h - p));
        col = mix(col, _EdgeColor.rgb, edge);
    }
    fragColor = vec4(col, 1.0);
}
