#version 130
#include "production.glsl"
// Voronoi Canyon: seen from 45 degrees above, a valley floor of bulging Voronoi plates streams towards the
// camera; the plates rise as terraces to both sides and each carries a bead that flashes on the pulse.
uniform float iTime;       // seconds since the scene's start
uniform vec2 iResolution;  // image size in pixels

const vec3 c = vec3(1.,0.,-1.);
const float pi = acos(-1.);

float a,       // aspect ratio, width/height
    pulse;     // the beat pulse, 0 to 1
vec2 ind;      // coarse Voronoi feature point of the last scene evaluation (6 cells per unit)

void hsv2rgb(in vec3 hsv, out vec3 rgb);
void rgb2hsv(in vec3 rgb, out vec3 hsv);
void rand(in vec2 x, out float n);
void mfnoise(in vec2 x, in float d, in float b, in float e, out float n);
void stroke(in float d0, in float s, out float d);
void add(in vec2 sda, in vec2 sdb, out vec2 sdf);
void dvoronoi(in vec2 x, out float d, out vec2 z);
void normal(in vec3 x, out vec3 n, in float dx);

// Anti-aliased fill mask: 1 inside (d <= -1.5 pixels), 0 outside (d >= 1.5 pixels). Written with rising edges,
// the only order of smoothstep's edges that every compiler defines.
float sm(float d)
{
    return 1.-smoothstep(-1.5/iResolution.y, 1.5/iResolution.y, d);
}

// Distance and material at x: 1 = ground, 2 = beads. Sets ind.
void scene(in vec3 x, out vec2 sdf)
{
    x.y += .3*iTime; // the pattern streams towards the camera at 0.3 units per second

    float dc, df, nz, nb;
    vec2 p, p2;
    dvoronoi(6.*x.xy, dc, p);   // coarse plates
    dvoronoi(12.*x.xy, df, p2); // fine plates
    ind = p;

    // terraces: each pair of plates is lifted by 0.4 times the product of their feature points' x
    x.z -= -.1+.4*p.x*p2.x/72.;

    // the ground bulges from the cracks (slope 1/2 on the coarse plates, 1/5 on the fine) and undulates
    mfnoise(x.xy-vec2(0., iTime), 2., 12., .25, nz);
    sdf = vec2(x.z-.1-dc/12.+.1*nz-.2*df/12., 1.);

    // a bead of radius 0.02 over every coarse feature point, riding the same undulation
    mfnoise(p/6.-vec2(0., iTime), 2., 12., .25, nb);
    add(sdf, vec2(length(x-vec3(p/6., .14-.1*nb))-.02, 2.), sdf);
}

// Ground colour at the world position x: dark olive with salmon coarse cracks and orange fine cracks.
void colorize(in vec2 x, out vec3 col)
{
    col = vec3(.09, .10, .07);
    x.y += .3*iTime;

    float dc, df, e;
    vec2 z;
    dvoronoi(6.*x, dc, z);
    dvoronoi(12.*x, df, z);
    stroke(dc, .02, e);
    col = mix(col, vec3(.79, .44, .36), sm(e));
    stroke(df, .02, e);
    col = mix(col, vec3(.89, .44, .26), sm(e));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;
    // one pulse per beat, peaking half a beat into it, rising and falling over 5/29 s
    pulse = beatPulse(iTime, 0., 60./BPM, 5./BPM);

    // camera at (0,-1,1) looking at the origin, 45 degrees down
    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.);
    vec3 o = c.yzx,
        t = uv.x*c.xyy+uv.y*c.yxx/sqrt(2.),
        dir = normalize(t-o),
        col = c.yyy,
        x, n, l;

    // march from the plane z = 0.2: walls that rise above it are hit at once and end in flat tops
    float d = -(o.z-.2)/dir.z;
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
        d += s.x >= .05 ? s.x : min(s.x, .002);
    }

    if(hit)
    {
        normal(x, n, .001); // leaves ind at the hit's plate
        if(s.y == 1.)
        {
            l = normalize(x+vec3(0., -.5, .5));
            float v = dot(reflect(x-l, n), dir);
            colorize(x.xy, col);
            col = .1*col+1.8*col*abs(dot(l, n))+2.5*col*v*v;
        }
        else
        {
            l = normalize(x+c.xzx);
            float v = dot(reflect(x-l, n), dir), r;
            rand(ind, r);
            col = mix(vec3(.99, .43, .15), vec3(.44, .07, .66), pulse*r);
            col = .1*col+.8*col*abs(dot(l, n))+6.5*col*abs(v*v*v);
        }
    }

    col *= col;

    // fade into darkness with distance, starting 2 units past the plane z = 0.2, over 4 units
    col = mix(col, c.yyy, clamp((d-2.-(o.z-.2)/dir.z)/4., 0., 1.));

    // half of the saturation goes at the pulse peak
    col = mix(col, vec3(length(col)/1.732), .5*pulse);

    // fade in over the first second, out over the last one of the scene's 16.55 s: the clamped colour fades, so
    // it reaches black
    float fade = smoothstep(0., 1., iTime)*(1.-smoothstep(15.55, 16.55, iTime));
    fragColor = vec4(fade*clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
