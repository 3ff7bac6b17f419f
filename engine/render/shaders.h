// Built-in shaders and what every shader gets.
//
// Built-ins (always registered, compiled at first use or in WarmUpShaders):
//   "Unlit"      _Color × _MainTex × vertex colour
//   "Toon"       soft three-band toon: warm key light, ambient, cool rim; _Color, _MainTex,
//                _ShadeColor (tint of the darkest band), _RimPower, _Glossiness
//   "Particles"  transparent, unlit: _MainTex (white: a soft round sprite) × _Color ×
//                vertex colour; additive with BlendMode::Additive
//   "UI"         the Batch2D shader
//   "Blit"       copies _MainTex
//   "Sky"        @input none, for Renderer::SetSky: a gradient by view elevation from
//                _SkyHorizon (at sin elevation _SkyRange.x) to _SkyTop (at _SkyRange.y)
//   "Error"      magenta, drawn in place of a shader that failed to compile
//
// Prelude: every shader body is compiled after "#version 330 core" and these
// declarations (GLSL names as written):
//   uniform mat4 _ObjectToWorld, _WorldToObject, _NormalMatrix;   per draw
//   uniform vec4 _ObjectBoundsMin, _ObjectBoundsMax;              mesh-local bounds, per draw
//   uniform mat4 _MatrixV, _MatrixP, _MatrixVP;                   per camera
//   uniform vec4 _WorldSpaceCameraPos;                            per camera
//   uniform vec4 _ScreenParams;       target width, height, 1/width, 1/height
//   uniform vec4 _Time;               t, t/20, sin t, cos t (seconds)
//   uniform vec4 _LightDir;           world direction towards the light (normalised)
//   uniform vec4 _LightColor, _AmbientColor;
//   uniform vec4 _RimColor;           rgb, a = strength
//   uniform vec4 _FogColor, _FogParams;  fog (see Renderer::SetFog); read by ApplyFog
//   VertexInput::Mesh:  in vec3 a_position; in vec3 a_normal; in vec2 a_uv; in vec4 a_color;
//   vertex helpers:     vec3 ObjectToWorldPos(vec3), vec3 ObjectToWorldDir(vec3),
//                       vec3 ObjectToWorldNormal(vec3), vec4 WorldToClip(vec3)
//   fragment:           out vec4 fragColor;
//                       vec3 ToonShade(vec3 albedo, vec3 nWS, vec3 viewDirWS, vec3 shadeTint)
//                       float Fresnel(vec3 nWS, vec3 viewDirWS, float power)
//                       float Hash12(vec2), float ValueNoise(vec2)
//                       vec3 ApplyFog(vec3 color, vec3 worldPos)   the scene's fog over a colour
//   both stages:        float FogFactor(vec3 worldPos)   how much of a colour the fog leaves
// Unlit and Toon apply fog; a world shader of a file applies it by ending with
// fragColor.rgb = ApplyFog(fragColor.rgb, v_worldPos) or the like.
// A sampler uniform X may be paired with "uniform vec4 X_TexelSize;" (1/w, 1/h, w, h).
// A fragment body that tests ENG_WHITE_MAINTEX (#ifdef) is also compiled with it defined,
// and that program draws whenever _MainTex resolves to the white texture: the place to
// leave out a fetch whose answer is 1 (Toon and UI do).
//
// Shader files (".shader", loaded by Renderer::LoadShaderFile; the name is the file stem):
//   @queue geometry|alphatest|transparent|overlay|<number>
//   @blend opaque|alpha|premultiplied|additive|multiply|one
//   @blendop add|sub|revsub|min|max|<property name>   (a property: read per draw)
//   @zwrite on|off          @ztest lequal|less|always|equal|greater|gequal
//   @cull back|front|off    @colorwrite on|off          @input mesh|none
//   @property <name> float <x> | vector <x y z w> | color <r g b a> | color #RRGGBB[AA]
//           | texture white|black|gray|clear|normal|noise
//   @variant <name> <MACRO> also registers the shader as <name> with MACRO defined in both
//                           bodies: features cut out by #ifdef cost nothing where unused
//                           (a software rasteriser runs both sides of every branch)
//   @vertex                 the vertex body follows, up to
//   @fragment               the fragment body, to the end
// Lines starting with "//" before @vertex are comments.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/render_types.h"

namespace eng {

inline constexpr std::string_view kShaderUnlit = "Unlit";
inline constexpr std::string_view kShaderToon = "Toon";
inline constexpr std::string_view kShaderParticles = "Particles";
inline constexpr std::string_view kShaderUI = "UI";
inline constexpr std::string_view kShaderBlit = "Blit";
inline constexpr std::string_view kShaderSky = "Sky";
inline constexpr std::string_view kShaderError = "Error";

// Parses a shader file's text into a description (name given by the caller). Answers
// false and sets error on a malformed directive or a missing section.
bool ParseShaderSource(std::string_view text, std::string name, ShaderDesc& out, std::string* error);

// The shader `variant` of base names: base's state and properties, its bodies with the
// variant's macro defined, no variants of its own.
ShaderDesc ShaderVariant(const ShaderDesc& base, const ShaderVariantDesc& variant);

} // namespace eng
