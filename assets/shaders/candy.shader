// Candies: soft toon with a coloured fresnel rim. With _USECOLOR_ON = 1 the body is a
// two-tone gradient from _color1 (bottom) to _color2 (top) of the mesh's bounds;
// otherwise _Color × _MainTex × vertex colour.
@queue geometry
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _FresnelColor color 1 1 1 0.6
@property _FresnelPower float 3
@property _color1 color #FF4D6D
@property _color2 color #FFE14D
@property _USECOLOR_ON float 0
@vertex
out vec3 v_worldPos;
out vec3 v_objPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_objPos = a_position;
    v_normal = ObjectToWorldNormal(a_normal);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_objPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _FresnelColor;
uniform float _FresnelPower;
uniform vec4 _color1;
uniform vec4 _color2;
uniform float _USECOLOR_ON;
void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    vec4 albedo;
    if (_USECOLOR_ON > 0.5) {
        float h = (v_objPos.y - _ObjectBoundsMin.y) / max(_ObjectBoundsMax.y - _ObjectBoundsMin.y, 1e-4);
        albedo = mix(_color1, _color2, smoothstep(0.3, 0.7, h));
    } else {
#ifdef ENG_WHITE_MAINTEX
        albedo = _Color * v_color;
#else
        albedo = _Color * texture(_MainTex, v_uv) * v_color;
#endif
    }
    vec3 col = ToonShade(albedo.rgb, n, v, vec3(1.0));
    col += _FresnelColor.rgb * Fresnel(n, v, _FresnelPower) * _FresnelColor.a;
    vec3 hv = normalize(_LightDir.xyz + v);
    col += vec3(smoothstep(0.9, 0.94, dot(n, hv))) * 0.5;
    if (_FogParams.x > 0.5) col = ApplyFog(col, v_worldPos);
    fragColor = vec4(col, albedo.a);
}
