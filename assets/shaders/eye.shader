// Eyes: a white ball with a dark iris and pupil that look along _Forward (object space),
// turned by _LeftRight and _UpDown (0..1, 0.5 = straight; 0 = towards the head's right,
// 0 = up), and a highlight placed by _matCapOffset (0..1 across the eye).
@queue geometry
@property _Forward vector 0 0 1 0
@property _ScleraColor color #FFFFFF
@property _IrisColor color #3A2C4A
@property _PupilSize float 0.42
@property _LookRange float 0.8
@property _LeftRight float 0.5
@property _UpDown float 0.5
@property _matCapOffset float 0.5
@vertex
out vec3 v_worldPos;
out vec3 v_objNormal;
out vec3 v_normal;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_objNormal = a_normal;
    v_normal = ObjectToWorldNormal(a_normal);
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_objNormal;
in vec3 v_normal;
uniform vec4 _Forward;
uniform vec4 _ScleraColor;
uniform vec4 _IrisColor;
uniform float _PupilSize;
uniform float _LookRange;
uniform float _LeftRight;
uniform float _UpDown;
uniform float _matCapOffset;
void main() {
    vec3 fwd = normalize(_Forward.xyz);
    vec3 up = abs(fwd.y) > 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
    vec3 right = normalize(cross(up, fwd));
    up = cross(fwd, right);
    vec3 look = normalize(fwd + right * (0.5 - _LeftRight) * 2.0 * _LookRange + up * (0.5 - _UpDown) * 2.0 * _LookRange);
    float c = dot(normalize(v_objNormal), look);
    float w = max(fwidth(c), 1e-4);
    float iris = smoothstep(cos(_PupilSize) - w, cos(_PupilSize) + w, c);
    vec3 n = normalize(v_normal);
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    vec3 albedo = mix(_ScleraColor.rgb, _IrisColor.rgb, iris);
    vec3 col = ToonShade(albedo, n, v, vec3(1.0));
    // Highlight: a fixed spot in view space, slid across by _matCapOffset.
    vec3 vn = normalize(mat3(_MatrixV) * n);
    vec2 spot = vec2(mix(-0.45, 0.45, clamp(_matCapOffset, 0.0, 1.0)), 0.4);
    float hl = 1.0 - smoothstep(0.12, 0.16, length(vn.xy - spot));
    fragColor = vec4(ApplyFog(mix(col, vec3(1.0), hl), v_worldPos), 1.0);
}
