#pragma once
// GLSL bodies shared by GL 3.3 core, GLES 3.0 and WebGL 2; the renderer puts the #version line in front.
namespace Engine::GL::Shaders {

// Lit meshes: light, ambient and rim per vertex (the shapes are low-poly and flat-faced, so per pixel
// they would look the same), the shadow and the fog per pixel. Software renderers shade every pixel on
// few cores, so the fragment keeps to two shadow taps and a distance.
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
uniform mat4 uLightViewProj;
uniform vec4 uMatColor;
uniform vec3 uLightDir;     // towards the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uUnlit;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform float uNormalSign;  // -1 while drawing the back faces of a two-sided material
out vec3 vAmbient;     // what the surface shows in shade
out vec3 vDirect;      // what the sun adds where nothing shades it
out float vShadowMix;  // how much a shadow takes of vDirect
out float vAlpha;
out vec4 vShadowPos;
out vec3 vWorld;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vec4 base = aColor * iColor * uMatColor;
    vWorld = w.xyz;
    vAlpha = base.a;
    vAmbient = base.rgb;
    vDirect = vec3(0.0);
    vShadowMix = 0.0;
    if (uUnlit < 0.5) {
        // Uniform-enough scales: the model matrix turns normals well.
        vec3 n = normalize(mat3(m) * aNormal) * uNormalSign;
        float ndl = dot(n, uLightDir);
        // Wrapped diffuse: soft, toy-like terminator.
        float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
        vec3 v = normalize(uCameraPos - w.xyz);
        float f = 1.0 - clamp(dot(n, v), 0.0, 1.0);
        float rim = f * f * f * 0.18;
        vAmbient = base.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5);
        vDirect = (base.rgb * uLightColor + vec3(rim)) * diffuse;
        vShadowMix = uShadowStrength * step(0.0, ndl + 0.3);
    }
    vShadowPos = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* LitFragment = R"(
in vec3 vAmbient;
in vec3 vDirect;
in float vShadowMix;
in float vAlpha;
in vec4 vShadowPos;
in vec3 vWorld;
uniform float uShadowOn;
uniform sampler2DShadow uShadowMap;  // still casters, and this frame's movers when there are any
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float Shadow() {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (uShadowOn < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One hardware-filtered tap (2x2 PCF) on a soft-edged map: cheap on software renderers.
    return texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
}

void main() {
    vec3 color = vAmbient + vDirect * mix(1.0, Shadow(), vShadowMix);
    float d = length(vWorld - uCameraPos);
    float fog = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog);
    fragColor = vec4(color, vAlpha);
}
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
    if (vParams.x < 0.9999) {
        vec2 d = vLocal - vec2(0.5);
        float a = atan(d.x, d.y);
        if (a < 0.0) a += 6.2831853;
        if (a / 6.2831853 > vParams.x) discard;
    }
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

}  // namespace Engine::GL::Shaders
