// Widens a uv-space mask by one texel into empty texels, so bilinear reads along uv seams
// do not pull in the unpainted border.
@input none
@zwrite off
@ztest always
@cull off
@property _MainTex texture black
@fragment
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    if (c.r <= 0.0) {
        vec2 t = _MainTex_TexelSize.xy;
        vec4 m = vec4(0.0);
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) m = max(m, texture(_MainTex, v_uv + vec2(float(x), float(y)) * t));
        c = m;
    }
    fragColor = c;
}
