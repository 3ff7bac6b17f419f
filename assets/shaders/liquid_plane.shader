// Liquid plane buffer: a slowly moving height field for the global "_liquid" texture.
// Red/green: surface slope from the shake (0.5 = flat); blue: ripple height.
@input none
@zwrite off
@ztest always
@cull off
@fragment
in vec2 v_uv;
uniform vec4 _liquidAcceleration;
uniform float _random;
void main() {
    vec2 p = v_uv * 6.2831853;
    float ripple = sin(p.x * 2.0 + _Time.x * 3.0 + _random) * cos(p.y * 2.0 - _Time.x * 2.0);
    vec2 slope = clamp(_liquidAcceleration.xz * 0.05, vec2(-0.5), vec2(0.5));
    fragColor = vec4(0.5 + slope, 0.5 + ripple * 0.25 * clamp(length(_liquidAcceleration.xyz), 0.0, 1.0), 1.0);
}
