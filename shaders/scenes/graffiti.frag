#version 130
#include "production.glsl"
// Graffiti: a camera looks down at 45 degrees on a rippling grey floor; generated letters scroll by, first
// painted on the floor, then rising out of it as lit solid strokes. Linked with its library units.
uniform float iTime;       // seconds since the scene's start
uniform vec2 iResolution;  // image size in pixels

// The build also makes this program for the scene's early time ranges (see the scene table), each with the end
// of its range in scene seconds: work that can only show later is then compiled out, because a software
// renderer spends the time of a branch that no pixel takes.
#ifndef TIME_RANGE_END
#define TIME_RANGE_END 1e30 // the program for every time
#endif
bool rangeReaches(float seconds) { return TIME_RANGE_END > seconds; }

const vec3 c = vec3(1.,0.,-1.);
const float pi = acos(-1.);

float a,       // aspect ratio, width/height
    pulse,     // the beat pulse, 0 to 1
    ind;       // cell value of the last graf evaluation
bool below;    // whether scene gives a lower bound on its distance, without the cost of the letters' curves

void rand(in vec2 x, out float n);
void lfnoise(in vec2 t, out float n);
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d);
void dspline2(in vec2 x, in vec2 p0, in vec2 p1, in vec2 p2, out float ds);
void stroke(in float d0, in float s, out float d);
void zextrude(in float z, in float d2d, in float h, out float d);
void smoothmin(in float a, in float b, in float k, out float dst);
void add(in vec2 sda, in vec2 sdb, out vec2 sdf);
void normal(in vec3 x, out vec3 n, in float dx);

// Anti-aliased fill mask: 1 inside (d <= -1.5 pixels), 0 outside (d >= 1.5 pixels).
float sm(float d)
{
    return smoothstep(1.5/iResolution.y, -1.5/iResolution.y, d);
}

// One stroke from the cell's bottom (sy = -1) or top (sy = 1) edge to the joint pc: straight when r < 0.5,
// else a quadratic curve whose control point lies on that edge straight below or above the joint. Below, the
// curve's distance is bounded by that of the box of its ends, which holds the curve (its control point is a
// corner of the box) and so the point of it that dspline2 measures to.
void grafstroke(in vec2 y, in vec2 hs, in vec2 pc, in float r, in float sy, out float d)
{
    vec2 p0 = vec2(hs.x*(4.*(r-.5)-1.), sy*hs.y);
    if(r < .5) dlinesegment(y, vec2(hs.x*(4.*r-1.), sy*hs.y), pc, d);
    else if(below) d = length(max(max(min(p0, pc)-y, y-max(p0, pc)), 0.));
    else dspline2(y, p0, vec2(pc.x, sy*hs.y), pc, d);
}

// Signed 2D distance to the letter strokes: one glyph per cell of the given size along the band whose
// centre line is y = 0.1; strokes of half-width w, thickened or broken off by a width noise.
void graf(in vec2 x, in vec2 size, in float w, out float dst)
{
    x.x += .3*iTime; // letters scroll 0.3 units per second towards -x
    x.y -= .1;

    vec2 y = vec2(mod(x.x, size.x)-.5*size.x, x.y);
    ind = (y.x-x.x)/size.x; // -floor(x.x/size.x)-0.5, one value per cell

    size.x -= 2.*w;
    vec2 hs = .5*size;

    float r1, r2, r3;
    rand(vec2(ind, 0.), r1);
    rand(vec2(ind, 1337.), r2);
    rand(vec2(ind, 2337.), r3);

    vec2 pc = vec2(hs.x*(2.*r2-1.), 0.);
    float lower, upper;
    grafstroke(y, hs, pc, r1, -1., lower);
    grafstroke(y, hs, pc, r3, 1., upper);
    dst = min(lower, upper);

    // k in {-2, -1, 0, 1}: negative values make the half-width negative, which leaves a gap
    float n1, n2;
    lfnoise(12.*x, n1);
    lfnoise(22.*x, n2);
    float k = floor(.2+n1+.3*n2);
    stroke(dst, w+.08*k, dst);
}

// Distance and material at x: 1 = floor plane at z = -0.05, 2 = letters. Below, the distance is at most the
// scene's: a curve's bound is at most its distance, and every step after the strokes' distances (never negative)
// is non-decreasing in them: their minimum, the stroke widths, the slabs, the smooth minima, the blend and the
// union with the floor.
void scene(in vec3 x, out vec2 sdf)
{
    float m;
    lfnoise(5.*x.xy+vec2(iTime, 0.), m);
    x.z += .03*m; // the ripple moves the floor and the letters alike

    // solid letters grow in from 19 s to 23 s; before, their distance is 1 and need not be computed
    float d = 1., blend = smoothstep(19., 23., iTime);
    if(rangeReaches(19.) && blend > 0.)
    {
        float da, h, r;
        for(int i = 0; i < 2; ++i)
        {
            float fi = float(i);
            graf(x.xy-vec2(1337.333*fi, 0.), vec2(.4, .6), .05, da);
            rand(vec2(100.*fi), r);
            h = .07+.06*r;
            // the letters so far become a slab of thickness h that widens away from z = 0
            zextrude(x.z, -d+.5*abs(x.z), h, d);
            stroke(d, mix(.02, .04, pulse), d);
            smoothmin(d, da, .2, d);
        }
        d = mix(1., d, blend);
    }
    // Without the letter code d stays 1 as blend is 0; the height still goes into it, as into the letters, so
    // that the compiler rounds the floor's distance the same way in every program of the scene.
    if(!rangeReaches(19.)) d = mix(1., x.z, blend);

    add(vec2(d, 2.), vec2(x.z+.05, 1.), sdf);
}

// Floor colour at floor position p: grey with a white grid, and the painted letters with black outlines.
void colorize(in vec2 p, out vec3 col)
{
    p.x += .3*iTime;
    p.y -= .05;

    col = .5*c.xxx;

    // white lines 0.01 wide every 0.1 units
    vec2 q = mod(p, .1)-.05;
    float e = min(abs(q.x)-.005, abs(q.y)-.005);
    col = mix(col, c.xxx, sm(e));

    // the solid letters' glyphs, 0.05 further along +y, widened into a band
    // painted letters fade in from 15 s to 19 s; before, their distance is 1 and need not be computed
    float d = 1., blend = smoothstep(15., 19., iTime);
    if(rangeReaches(15.) && blend > 0.)
    {
        float da;
        for(int i = 0; i < 2; ++i)
        {
            graf(p-vec2(1337.333*float(i)+.3*iTime, 0.), vec2(.4, .6), .05, da);
            stroke(da, .18, da);
            smoothmin(d, da, .2, d);
        }
        d = mix(1., d, blend);
    }

    vec3 c1 = vec3(.78, .61*abs(2.*p.y), .15);
    col = mix(col, c1, sm(d));

    if(rangeReaches(15.) && d != 1.)
    {
        e = abs(d-.03)-.03;
        col = mix(col, c.yyy, sm(e));
    }
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;

    // one pulse per beat, peaking half a beat into it, rising over 5/29 s and falling over 15/29 s
    pulse = beatPulse(iTime, 0., 60./BPM, 15./BPM);

    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.);
    vec3 o = c.yzx, // camera at (0,-1,1)
        t = uv.x*c.xyy+uv.y*vec3(0.,1.,1.)/sqrt(2.),
        dir = normalize(t-o),
        x,
        col = c.yyy;
    vec2 s;

    // March from the plane z = 0.08, above every letter. While the scene's distance is bounded from below by more
    // than the step .005 (with a margin for rounding), the step is .005 and nothing is hit: those first steps take
    // the bound, and the rest the whole scene (a software renderer runs a loop only for as many passes as its
    // pixels need, and the compiler leaves the other case's code out of each loop).
    float d = -(o.z-.08)/dir.z;
    bool hit = false;
    int i = 0;
    for(below = true; i < 150; ++i)
    {
        scene(o+d*dir, s);
        if(s.x < .0051) break;
        d += .005;
    }
    for(below = false; i < 150; ++i)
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
            col = .2*c.xxx;
            break;
        }
        d += min(s.x, .005);
    }

    if(hit)
    {
        vec3 n, l;
        normal(x, n, .005);
        // Deep inside a letter's slab (where a ray starts or a step lands) the field is flat and the differences
        // vanish: light such a point as a flat top.
        if(any(isnan(n))) n = c.yyx;
        if(s.y == 1.)
        {
            l = normalize(x+c.yzx*.5);
            colorize(x.xy, col);
            float v = dot(reflect(x-l, n), dir);
            col = .1*col+col*abs(dot(l, n))+1.5*col*v*v;
        }
        else
        {
            l = normalize(x+c.xzx);
            float m;
            lfnoise(x.xy, m);
            // plain orange between pulses; the pulse shifts each channel by the hit point's x, y and z
            col = mix(vec3(.99, .43, .15), vec3(.44, .07, .66), sin(2.*pulse*m*x));
            float v = dot(reflect(x-l, n), dir);
            col = .1*col+.8*col*abs(dot(l, n))+6.5*col*abs(v*v*v);
        }
    }

    col *= col;

    // the far floor fades into darkness
    col = mix(col, c.yyy, clamp((d-2.-(o.z-.2)/dir.z)/4., 0., 1.));

    // fade in over the first second, out from 48.655 s to 49.655 s: the clamped colour fades, so it reaches black
    float fade = smoothstep(0., 1., iTime)*(1.-smoothstep(48.655, 49.655, iTime));
    fragColor = vec4(fade*clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
