#version 130
// Loading picture: a dotted dark background and a rounded trough that fills with a crimson-to-pink bar.
// Lengths are in units of the picture height, origin at the centre.

uniform float iProgress;     // 0..1
uniform vec2 iResolution;    // pixels

const float pi = acos(-1.);
const vec3 c = vec3(1.,0.,-1.);
float a;

// 3-pixel anti-aliased fill mask of a 2D distance.
float sm(float d)
{
    return smoothstep(1.5/iResolution.y, -1.5/iResolution.y, d);
}

// A copy of the library's segment distance: this program is linked alone. A zero-length segment is its
// first point.
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d)
{
    vec2 da = p2-p1;
    float dd = dot(da, da);
    d = length(x-mix(p1, p2, dd == 0. ? 0. : clamp(dot(x-p1, da)/dd, 0., 1.)));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;
    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.);
    vec3 col = vec3(.1);

    // dots on every multiple of 0.01
    vec2 g = abs(mod(uv, .01)-.005)-.003;
    col = mix(col, vec3(.3), sm(-min(g.x, g.y)));

    // trough with a thin white outline
    float d;
    dlinesegment(uv, vec2(-.25*a, 0.), vec2(.25*a, 0.), d);
    d = abs(d)-.05;
    col = mix(col, vec3(.3), sm(d));
    d = abs(d)-.001;
    col = mix(col, c.xxx, sm(d));

    // bar, dark crimson at its bottom edge to pink at its top
    dlinesegment(uv, vec2(-.25*a, 0.), vec2(-.25*a+.5*a*iProgress, 0.), d);
    d = abs(d)-.045;
    col = mix(col, mix(vec3(.41,0.,.11), vec3(1.,.36,.51), clamp((uv.y+.05)/.1, 0., 1.)), sm(d));

    col = col+col;
    col = col*col;
    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
