#version 130
#include "production.glsl"
// Transparent Blocks: a floor of dark tiles on a grid turned by 45 degrees streams towards the camera; every
// whole second a new random choice of tiles carries marks and translucent blocks that jump on the pulse.
uniform float iTime;       // seconds since the scene's start
uniform vec2 iResolution;  // image size in pixels

const vec3 c = vec3(1.,0.,-1.);
const float pi = acos(-1.);

float a,       // aspect ratio, width/height
    pulse;     // the beat pulse, 0 to 1
vec2 ind;      // tile index of the last scene evaluation

void rand(in vec2 x, out float n);
void dbox(in vec2 x, in vec2 b, out float d);
void zextrude(in float z, in float d2d, in float h, out float d);
void stroke(in float d0, in float s, out float d);
void add(in vec2 sda, in vec2 sdb, out vec2 sdf);
void normal(in vec3 x, out vec3 n, in float dx);

// Anti-aliased fill mask: 1 inside (d <= -1.5 pixels), 0 outside (d >= 1.5 pixels).
float sm(float d)
{
    return smoothstep(1.5/iResolution.y, -1.5/iResolution.y, d);
}

// Floor point in the pattern frame: scrolled 1 unit per second (a little more on the pulse) along -y, then
// turned counter-clockwise by pi/4.
vec2 pattern(vec2 x)
{
    x.y += iTime*(1.+.01*pulse);
    float cs = cos(.25*pi), sn = sin(.25*pi);
    return mat2(cs, sn, -sn, cs)*x;
}

// The tile's random value, drawn anew at every whole second; above 0.7 the tile is marked.
float tilevalue()
{
    float r;
    rand(ind-100.*floor(iTime), r);
    return r;
}

// Distance and material at x: 1 = block, 2 = tile floor (tops at z = 0). Sets ind.
void scene(in vec3 x, out vec2 sdf)
{
    vec2 p = pattern(x.xy);
    ind = floor(p/.1)+.5; // tiles of pitch 0.1
    vec2 w = mod(p, .1)-.05;

    // tile: half-size 0.045, 0.025 thick below z = 0
    float b, e;
    dbox(w, .05*c.xx, b);
    zextrude(x.z, -b-.005, .05, e);
    sdf = vec2(abs(max(x.z, e)), 2.);

    float r = tilevalue();
    if(r > .7)
    {
        // block: half-size 0.03, centred on z = 0, twice as tall at a pulse peak
        zextrude(x.z, -b-.02, (r-.7)*(.5+.5*pulse), e);
        stroke(e, .001, e);
        add(sdf, vec2(e, 1.), sdf);
    }
}

// Tile colour at floor position p; the tile value comes from ind, which the scene evaluation just before at
// the same x and y has set.
void colorize(in vec2 p, out vec3 col)
{
    vec2 w = mod(pattern(p), .1)-.05;
    float r = tilevalue();

    col = mix(.14, .33, r)*c.xxx;
    if(r <= .7) return;

    vec3 fill = vec3(1., .8, .8), band1, band2;
    if(r > .9)
    {
        fill = vec3(1., 1., .8);
        band1 = vec3(1., .8, .8);
        band2 = c.xyy;
    }
    else if(r > .8)
    {
        band1 = vec3(.94, .94, .8);
        band2 = vec3(.7, .7, 0.);
    }
    else
    {
        band1 = vec3(1., .9, .8);
        band2 = vec3(1., .5, 0.);
    }

    // pale inner square of half-size 0.035 with a band around its edge and two hairlines beside it
    float e;
    dbox(w, .035*c.xx, e);
    col = mix(col, fill, sm(e));
    float e1 = abs(e)-.0025;
    col = mix(col, band1, sm(e1));
    col = mix(col, band2, sm(abs(e1-.004)-.002));
}

// Diffuse and specular light on a tile floor colour at x with normal n, seen along dir.
vec3 lightfloor(vec3 col, vec3 x, vec3 n, vec3 dir)
{
    vec3 l = normalize(x+c.xzx);
    float v = dot(reflect(-l, n), dir);
    return .1*col+.8*col*abs(dot(l, n))+col*abs(v*v*v);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;

    // pulse: period a quarter beat, peaks at whole multiples of it, rising and falling over 5/29 s
    pulse = beatPulse(iTime, 7.5/BPM, 15./BPM, 5./BPM);

    vec2 uv = fragCoord/iResolution.y-.5*vec2(a, 1.);
    vec3 o = c.yzx, // camera at (0,-1,1)
        t = uv.x*c.xyy+uv.y*vec3(0.,1.,1.)/sqrt(2.),
        dir = normalize(t-o),
        x,
        col = c.yyy;
    vec2 s;

    // march from the plane z = 0.15, the top of the tallest block
    float d = -(o.z-.15)/dir.z;
    bool hit = false;
    for(int i = 0; i < 100; ++i)
    {
        x = o+d*dir;
        scene(x, s);
        if(s.x < 1.e-4)
        {
            hit = true;
            break;
        }
        if(x.z < -.05)
        {
            col = .2*c.xxx;
            break;
        }
        d += min(s.x, .005);
    }

    if(hit)
    {
        vec3 n;
        normal(x, n, .0005); // leaves ind at the hit point's tile
        if(s.y == 2.)
        {
            colorize(x.xy, col);
            col = lightfloor(col, x, n, dir);
        }
        else
        {
            float r = tilevalue();
            col = r > .9 ? c.xyy : r > .8 ? vec3(.7, .7, 0.) : vec3(1., .5, 0.);
            float sc = clamp((r-.7)/.3, 0., 1.);
            col = mix(mix(col, c.xxx, .1*sc), vec3(.4, 0., 0.), sc); // the higher, the darker red

            vec3 l = normalize(x+c.xzx);
            float v = dot(reflect(-l, n), dir);
            col = .3*col+.9*col*abs(dot(l, n))+1.3*col*abs(v*v*v);
            col = mix(col, c.xxx, .4);
            col *= col;

            // the floor seen through the block, where the same ray meets z = 0
            vec3 y = o-o.z/dir.z*dir;
            vec2 sy;
            scene(y, sy);
            vec3 c1;
            colorize(y.xy, c1);
            c1 = lightfloor(c1, y, c.yyx, dir);
            col = mix(col, c1, .3);
        }
    }

    col = 2.*col;
    col *= col;
    col *= mix(c.xxx, col, pulse); // the pulse raises the contrast

    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
