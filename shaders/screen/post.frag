#version 130
#include "production.glsl"
// Post-process pass: a square grid of iFSAA taps around every pixel (anti-aliasing that softens more towards
// the top and bottom edges), and in the production's kaleidoscope windows a 14-sector kaleidoscope.

uniform sampler2D iChannel0;   // the image to process
uniform float iFSAA;           // number of taps, a perfect square
uniform vec2 iResolution;      // pixels
uniform float iTime;           // demo seconds; 0 in the loading screen

const float pi = acos(-1.);

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    float a = iResolution.x/iResolution.y;
    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.),
        p = fragCoord;   // sampling position, pixels

    // the fold's weight: it blends in from x to y of the window and out from z to w (the windows do not overlap)
    bool inWindow = false;
    float w;
    for(int i = 0; i < kaleidoscopeWindowCount; ++i)
    {
        vec4 window = kaleidoscopeWindows[i];
        if(iTime > window.x && iTime < window.w)
        {
            inWindow = true;
            w = smoothstep(window.x, window.y, iTime)*(1.-smoothstep(window.z, window.w, iTime));
        }
    }
    if(inWindow)
    {
        float phi = abs(mod(atan(uv.y, uv.x), pi/7.)-pi/14.);
        uv = length(uv)*vec2(cos(phi), sin(phi));
        p = mix(fragCoord, (uv+.5*vec2(a, 1.))*iResolution.y, w);
    }

    float bound = sqrt(iFSAA)-1.;
    // tap spacing in pixels per unit of the tap index: wider towards the top and bottom edges
    float k = inWindow
        ? 3.
        : mix(3., 15., 2.*abs(p.y/iResolution.y-.5))*exp(-abs(.01*length(p)/iResolution.y-.5));

    vec3 col = vec3(0.);
    for(float i = -.5*bound; i <= .5*bound; i += 1.)
        for(float j = -.5*bound; j <= .5*bound; j += 1.)
            col += texture(iChannel0, p/iResolution+vec2(i, j)*k/max(bound, 1.)/iResolution).rgb;
    fragColor = vec4(col/iFSAA, 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
