// Stencil preview overlay: the picture _TextureSample1 at _alpha, dissolving into frost
// as _transition runs from 0 (whole) to 10 (gone).
@queue 3010
@blend alpha
@zwrite off
@cull back
@property _TextureSample1 texture clear
@property _alpha float 1
@property _transition float 0
@property _EdgeColor color 0.9 0.97 1.0 1.0
@property _NoiseTex texture noise
@vertex
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = WorldToClip(ObjectToWorldPos(a_position));
}
@fragment
in vec2 v_uv;
uniform sampler2D _TextureSample1;
uniform float _alpha;
uniform float _transition;
uniform vec4 _EdgeColor;
uniform sampler2D _NoiseTex;
void main() {
    vec4 t = texture(_TextureSample1, v_uv);
    float cut = clamp(_transition / 10.0, 0.0, 1.0) * 1.1;
    float n = texture(_NoiseTex, v_uv * 0.4).r * 0.7 + texture(_NoiseTex, v_uv * 1.1).g * 0.3;
    float keep = smoothstep(cut - 0.04, cut + 0.04, n);
    float edge = (1.0 - smoothstep(0.0, 0.06, abs(n - cut))) * step(0.001, cut);
    vec3 rgb = mix(t.rgb, _EdgeColor.rgb, edge);
    fragColor = vec4(rgb, t.a * clamp(_alpha, 0.0, 1.0) * max(keep, edge));
}
