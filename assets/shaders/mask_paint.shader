// Freeze-mask brush. Draws the painted mesh laid out in its uv space, stamping a soft
// round brush at _PainterCenter (world) of _Radius, _Hardness (0 soft .. 1 hard edge)
// and _Strength into the red channel. The global "BlendOp" picks add (0) or
// reverse-subtract (2, erasing).
@blend one
@blendop BlendOp
@zwrite off
@ztest always
@cull off
@vertex
out vec3 v_worldPos;
void main() {
    v_worldPos = ObjectToWorldPos(a_position);
    gl_Position = vec4(a_uv * 2.0 - 1.0, 0.0, 1.0);
}
@fragment
in vec3 v_worldPos;
uniform vec4 _PainterCenter;
uniform float _Radius;
uniform float _Hardness;
uniform float _Strength;
void main() {
    float r = max(_Radius, 1e-5);
    float d = distance(v_worldPos, _PainterCenter.xyz);
    float inner = r * clamp(_Hardness, 0.0, 0.999);
    float stamp = (1.0 - smoothstep(inner, r, d)) * _Strength;
    fragColor = vec4(stamp);
}
