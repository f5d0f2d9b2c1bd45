#version 130
#include "production.glsl"
// Blood Cells: seen from 45 degrees above, rounded Voronoi cells over a grey floor, each cut into contour rings
// that creep inwards; half of every ring is a sheet at its own height, swelling into a ribbon on the pulse.
uniform float iTime;       // seconds since the scene's start
uniform vec2 iResolution;  // image size in pixels

const vec3 c = vec3(1.,0.,-1.);
const float pi = acos(-1.);

float a,       // aspect ratio, width/height
    pulse;     // the beat pulse, 0 to 1

void hsv2rgb(in vec3 hsv, out vec3 rgb);
void rgb2hsv(in vec3 rgb, out vec3 hsv);
void rand(in vec2 x, out float n);
void lfnoise(in vec2 t, out float n);
void stroke(in float d0, in float s, out float d);
void zextrude(in float z, in float d2d, in float h, out float d);
void smoothmin(in float a, in float b, in float k, out float dst);
void add(in vec2 sda, in vec2 sdb, out vec2 sdf);
void normal(in vec3 x, out vec3 n, in float dx);

// Voronoi border distance on the unit lattice with the borders blended by a smooth minimum whose strength
// drifts with a noise moving along +x at one unit per second; z is the nearest feature point.
void dsmoothvoronoi(in vec2 x, out float d, out vec2 z)
{
    float n, h, k;
    lfnoise(x-vec2(iTime, 0.), n);
    k = .4+.38*n; // 0.02 to 0.78

    // nearest feature point; feature points lie on the diagonal of their cell, the earlier one wins ties
    vec2 y = floor(x),
        pf = c.yy, p;
    float dmin = 10.;
    for(int i=-1; i<=1; ++i)
        for(int j=-1; j<=1; ++j)
        {
            vec2 cell = y+vec2(float(i), float(j));
            rand(cell, h);
            p = cell+h;
            float dp = length(x-p);
            if(dp < dmin)
            {
                dmin = dp;
                pf = p;
            }
        }

    // smooth minimum of the distances to the bisectors between pf and its neighbours
    d = 1.;
    for(int i=-1; i<=1; ++i)
        for(int j=-1; j<=1; ++j)
        {
            vec2 cell = y+vec2(float(i), float(j));
            rand(cell, h);
            p = cell+h;
            vec2 o = p-pf;
            if(dot(o, o) == 0.) continue; // pf itself has no bisector
            smoothmin(d, length(.5*o-dot(x-pf, o)/dot(o, o)*o), k, d);
        }
    z = pf;
}

// Distance and material at x: 1 = floor, 2 = rings.
void scene(in vec3 x, out vec2 sdf)
{
    x.y += .3*iTime; // the pattern streams towards the camera at 0.3 units per second

    // cells of pattern scale 2, shrinking to scale 3 between 10 s and 12 s
    float dv, w, y, yi, hn, e;
    vec2 z;
    dsmoothvoronoi(mix(2., 3., smoothstep(10., 12., iTime))*x.xy-1337., dv, z);
    stroke(dv, .1, w); // walls: within 0.1 of the smoothed borders

    // contour bands of w, 0.04 wide, drifting towards the cell centres at 0.02 per second
    y = mod(w-.02*iTime, .04)-.02;
    yi = (w-y)/.04;
    lfnoise(2.*yi*c.xx-.3*iTime, hn); // one height per band

    // the half band y <= 0 as a sheet at height 0.05*hn, thickened and swollen on the pulse
    zextrude(x.z-.05*hn, -y, mix(0., .05+.05*hn, pulse), e);
    stroke(e, mix(0., .02, pulse), e);

    add(vec2(e, 2.), vec2(x.z+.05, 1.), sdf); // floor plane z = -0.05 wins ties
}

// Floor colour at x: grey everywhere.
void colorize(in vec2 x, out vec3 col)
{
    col = vec3(.5);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;
    // one pulse per beat, peaking half a beat into it, rising over 5/29 s and falling over 15/29 s; the pulses
    // die away between 51 s and 52 s
    pulse = beatPulse(iTime, 0., 60./BPM, 15./BPM);
    pulse *= 1.-smoothstep(51., 52., iTime);

    // camera at (0,-1,1) looking at the origin, 45 degrees down
    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.);
    vec3 o = c.yzx,
        t = uv.x*c.xyy+uv.y*c.yxx/sqrt(2.),
        dir = normalize(t-o),
        col = c.yyy,
        x, n, l;

    // march from the plane z = 0.1, in short steps near surfaces so that the flat sheets are still found
    float d = -(o.z-.1)/dir.z;
    vec2 s;
    bool hit = false;
    for(int i=0; i<200; ++i)
    {
        x = o+d*dir;
        scene(x, s);
        if(s.x < 1.e-4)
        {
            hit = true;
            break;
        }
        if(x.z < -.1)
        {
            col = vec3(.2);
            break;
        }
        d += s.x >= .01 ? s.x : min(s.x, .0005);
    }

    if(hit)
    {
        normal(x, n, .005);
        // Deep inside a swollen ribbon (where a ray starts above the start plane or a long step overshoots)
        // the field is flat and the differences vanish: light such a point as a flat top.
        if(any(isnan(n))) n = c.yyx;
        if(s.y == 1.)
        {
            l = normalize(x+vec3(0., -.5, .5));
            float v = dot(reflect(x-l, n), dir);
            colorize(x.xy, col);
            col = .1*col+col*abs(dot(l, n))+1.5*col*v*v;
        }
        else
        {
            // between orange and purple; on the pulse the mix swings with a phase across the picture
            l = normalize(x+c.xzx);
            float v = dot(reflect(x-l, n), dir), r;
            lfnoise(x.xy-iTime, r);
            vec3 O = vec3(.99, .43, .15), P = vec3(.44, .07, .66),
                phi = 2.*pulse*r*x,
                c0 = mix(O, P, .5+.5*sin(phi)),
                c1 = mix(O, P, .5*sin(phi));
            col = mix(c0, c1, .5+.5*r);
            col = .1*col+.8*col*abs(dot(l, n))+6.5*col*abs(v*v*v);
        }
    }

    col = col*col*col;

    // fade into darkness with distance over 4 units (measured from the plane z = 0.2, not the start plane)
    col = mix(col, c.yyy, clamp((d-2.-(o.z-.2)/dir.z)/4., 0., 1.));

    // between pulses the colour is squared again; at the peak it is multiplied by its grey level
    col *= mix(col, vec3(length(col)/sqrt(3.)), pulse);

    // fade in over the first second, out from 53.69 s to 54.69 s and black until the demo ends: the clamped
    // colour fades, so it reaches black
    float fade = smoothstep(0., 1., iTime)*(1.-smoothstep(53.69, 54.69, iTime));
    fragColor = vec4(fade*clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
