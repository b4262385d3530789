#pragma once
// GLSL bodies shared by GL 3.3 core, GLES 3.0 and WebGL 2; the renderer puts the #version line in front.
namespace Engine::GL::Shaders {

// The still picture keeps, in its alpha, the share of a pixel's colour that a mover's shadow would take:
// the sunlight that reached it (none where a still shadow lies already), less what fog covers.
inline constexpr const char* SunShareFunction = R"(
float SunShare(vec3 sun, vec3 shaded, float fog) {
    return clamp((1.0 - fog) * (sun.r + sun.g + sun.b) / max(shaded.r + shaded.g + shaded.b, 0.001), 0.0, 1.0);
}
)";

// Lit meshes: light, ambient and rim per vertex (the shapes are low-poly and flat-faced, so per pixel
// they would look the same). Software renderers shade every pixel on few cores, so a pixel keeps to one
// shadow tap and a fog factor that is linear in the position, worked out per vertex and exact after
// interpolation (fog by depth along the view). With SHADE_PER_VERTEX (small things, where a shadow's
// edge across a face is too small to see) the shadow tap and the fog are per vertex too and the pixel
// only takes its colour.
inline constexpr const char* LitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;  // orthographic: w stays 1
uniform vec4 uMatColor;
uniform vec3 uLightDir;     // towards the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uUnlit;
uniform float uShadowStrength;
uniform float uShadowOn;
uniform vec3 uCameraPos;
uniform vec3 uCameraFwd;
uniform vec2 uFogRange;
uniform float uNormalSign;  // -1 while drawing the back faces of a two-sided material
#ifdef SHADE_PER_VERTEX
uniform sampler2DShadow uShadowMap;
#ifdef TWO_MAPS
uniform sampler2DShadow uMoverMap;
#endif
uniform vec3 uFogColor;
out vec4 vColor;
#else
out vec4 vBase;         // what no shadow takes (rgb) and alpha
out vec4 vSun;          // what a shadow takes (rgb) and the fog's linear factor
out vec3 vShadowCoord;  // in the shadow map, with the depth bias
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vec4 base = aColor * iColor * uMatColor;
    vec3 ambient = base.rgb;
    vec3 direct = vec3(0.0);
    float shadowMix = 0.0;
    if (uUnlit < 0.5) {
        // Uniform-enough scales: the model matrix turns normals well.
        vec3 n = normalize(mat3(m) * aNormal) * uNormalSign;
        float ndl = dot(n, uLightDir);
        // Wrapped diffuse: soft, toy-like terminator.
        float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
        vec3 v = normalize(uCameraPos - w.xyz);
        float f = 1.0 - clamp(dot(n, v), 0.0, 1.0);
        float rim = f * f * f * 0.18;
        ambient = base.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5);
        direct = (base.rgb * uLightColor + vec3(rim)) * diffuse;
        shadowMix = uShadowStrength * step(0.0, ndl + 0.3);
    }
    // Without shadows the reference lies in front of everything: the tap says lit.
    vec3 sc = uShadowOn > 0.5 ? (uLightViewProj * w).xyz * 0.5 + 0.5 - vec3(0.0, 0.0, 0.0015) : vec3(0.5, 0.5, -1.0);
    float fogT = (dot(w.xyz - uCameraPos, uCameraFwd) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001);
#ifdef SHADE_PER_VERTEX
    float lit = textureLod(uShadowMap, sc, 0.0);
#ifdef TWO_MAPS
    lit *= textureLod(uMoverMap, sc, 0.0);
#endif
    float fog = clamp(fogT, 0.0, 1.0);
    vec3 shaded = mix(ambient + direct * (1.0 - shadowMix * (1.0 - lit)), uFogColor, fog * fog);
#ifdef PICTURE
    vColor = vec4(shaded, SunShare(direct * shadowMix * lit, shaded, fog * fog));
#else
    vColor = vec4(shaded, base.a);
#endif
#else
    vBase = vec4(ambient + direct * (1.0 - shadowMix), base.a);
    vSun = vec4(direct * shadowMix, fogT);
    vShadowCoord = sc;
#endif
    gl_Position = uViewProj * w;
}
)";

// The shadow map's outermost texels are never drawn into, so a tap outside the map (clamped to its edge)
// reads lit.
inline constexpr const char* LitFragment = R"(
#ifdef SHADE_PER_VERTEX
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
#else
in vec4 vBase;
in vec4 vSun;
in vec3 vShadowCoord;
uniform sampler2DShadow uShadowMap;  // still casters, and this frame's movers when there are any
#ifdef TWO_MAPS
uniform sampler2DShadow uMoverMap;   // the movers alone
#endif
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    // One hardware-filtered tap (2x2 PCF): cheap on software renderers.
    float lit = texture(uShadowMap, vShadowCoord);
#ifdef TWO_MAPS
    lit *= texture(uMoverMap, vShadowCoord);
#endif
    vec3 sun = vSun.rgb * lit;
    float fog = clamp(vSun.a, 0.0, 1.0);
    vec3 shaded = mix(vBase.rgb + sun, uFogColor, fog * fog);
#ifdef PICTURE
    fragColor = vec4(shaded, SunShare(sun, shaded, fog * fog));
#else
    fragColor = vec4(shaded, vBase.a);
#endif
}
#endif
)";

inline constexpr const char* DepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

inline constexpr const char* DepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline constexpr const char* SpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aParams;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec2 vParams;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vParams = aParams;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// aParams.x: radial fill amount (1 = whole), aParams.y: 1 when the texture is an alpha mask (glyphs).
// WHOLE_FILL leaves the fill out, for the UI, whose fills are geometry: a software renderer works out both
// sides of a branch for every pixel, so the angle would cost the UI's many blended pixels all the time.
inline constexpr const char* SpriteFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec2 vParams;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    if (vParams.y > 0.5) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 c = t * vColor;
#ifndef WHOLE_FILL
    if (vParams.x < 0.9999) {
        vec2 d = vLocal - vec2(0.5);
        float a = atan(d.x, d.y);
        if (a < 0.0) a += 6.2831853;
        if (a / 6.2831853 > vParams.x) discard;
    }
#endif
    if (c.a < 0.003) discard;
    fragColor = c;
}
)";

// The 3D view drawn up from its scaled target to the window: one triangle over the whole screen, made
// from the vertex index (no buffers), and a bilinear tap a pixel.
inline constexpr const char* PresentVertex = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* PresentFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUV).rgb, 1.0); }
)";

// The movers' shadows laid on the still picture: a box around the ground a mover's shadow can fall on.
// Each pixel in it takes the picture's depth back to the world, taps the movers' map there and darkens
// the picture's colour by the sun share kept in its alpha. It writes the picture's own colour where no
// mover shades, so overlapping boxes agree and their order does not matter.
inline constexpr const char* DecalVertex = R"(
layout(location = 0) in vec3 aCorner;  // 0..1 on each axis
layout(location = 1) in vec3 iMin;
layout(location = 2) in vec3 iSize;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(iMin + aCorner * iSize, 1.0); }
)";

inline constexpr const char* DecalFragment = R"(
uniform highp sampler2D uPictureColor;
uniform highp sampler2D uPictureDepth;
uniform sampler2DShadow uMoverMap;
uniform mat4 uInvViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uViewport;  // x, y, 2 / width, 2 / height
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 c = texelFetch(uPictureColor, p, 0);
    float d = texelFetch(uPictureDepth, p, 0).r;
    vec4 w = uInvViewProj * vec4((gl_FragCoord.xy - uViewport.xy) * uViewport.zw - 1.0, d * 2.0 - 1.0, 1.0);
    vec3 sc = (uLightViewProj * vec4(w.xyz / w.w, 1.0)).xyz * 0.5 + 0.5 - vec3(0.0, 0.0, 0.0015);
    float shade = 1.0 - texture(uMoverMap, sc);
    fragColor = vec4(c.rgb * (1.0 - c.a * shade), 1.0);
}
)";

// The kept picture put back as the start of a frame, colour and depth, one texel a pixel (drawn with the
// present program's screen triangle).
inline constexpr const char* RestoreFragment = R"(
uniform highp sampler2D uPictureColor;
uniform highp sampler2D uPictureDepth;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    fragColor = vec4(texelFetch(uPictureColor, p, 0).rgb, 1.0);
    gl_FragDepth = texelFetch(uPictureDepth, p, 0).r;
}
)";

}  // namespace Engine::GL::Shaders
