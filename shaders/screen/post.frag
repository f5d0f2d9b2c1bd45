#version 130
// Post-process pass: a square grid of iFSAA taps around every pixel (anti-aliasing that softens more towards
// the top and bottom edges), and in two time windows a 14-sector kaleidoscope.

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

    bool firstWindow = iTime > 66.27 && iTime < 82.76,
        secondWindow = !firstWindow && iTime > 120. && iTime < 136.;
    if(firstWindow || secondWindow)
    {
        // the fold blends in over the window's first second and out over its last
        float w = firstWindow
            ? smoothstep(66.27, 67.27, iTime)*(1.-smoothstep(81.76, 82.76, iTime))
            : smoothstep(120., 121., iTime)*(1.-smoothstep(135., 136., iTime));
        float phi = abs(mod(atan(uv.y, uv.x), pi/7.)-pi/14.);
        uv = length(uv)*vec2(cos(phi), sin(phi));
        p = mix(fragCoord, (uv+.5*vec2(a, 1.))*iResolution.y, w);
    }

    float bound = sqrt(iFSAA)-1.;
    // tap spacing in pixels per unit of the tap index: wider towards the top and bottom edges
    float k = (firstWindow || secondWindow)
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
