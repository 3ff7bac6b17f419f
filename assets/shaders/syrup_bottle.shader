// The pouring syrup bottle's body: toon-shaded in the syrup's colour _color1, lighter
// towards the top, with a glossy streak so it reads as a filled squeeze bottle.
@property _color1 color 1 1 1 1
@vertex
out vec3 v_worldPos;
out vec3 v_normal;
out float v_height;
void main() {
    vec3 wp = ObjectToWorldPos(a_position);
    v_worldPos = wp;
    v_normal = ObjectToWorldNormal(a_normal);
    v_height = clamp((a_position.y - _ObjectBoundsMin.y) / max(_ObjectBoundsMax.y - _ObjectBoundsMin.y, 1e-4), 0.0, 1.0);
    gl_Position = WorldToClip(wp);
}
@fragment
in vec3 v_worldPos;
in vec3 v_normal;
in float v_height;
uniform vec4 _color1;
void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_worldPos);
    vec3 albedo = mix(_color1.rgb, min(_color1.rgb * 1.25 + 0.08, vec3(1.0)), v_height);
    vec3 col = ToonShade(albedo, n, v, vec3(1.0));
    vec3 h = normalize(_LightDir.xyz + v);
    float streak = smoothstep(0.9, 0.95, dot(n, h));
    fragColor = vec4(ApplyFog(mix(col, vec3(1.0), streak * 0.7), v_worldPos), 1.0);
}
