#version 130
#include "font_values.glsl"
#include "production.glsl"
// Text overlay, the last pass of a frame: the running time display and, until titlesEnd, the title cards and
// credits, drawn as distance fields from the vector font and strings over the finished scene picture in
// iChannel0. The first include holds the font: in the programs the frame loop draws with, the font compiler's
// words decoded (fontValues4) and whether any glyph has an arc; in the smallest form (the party build's, and the
// general form the tests compare with), FONT_FROM_TEXTURE and a stand-in array: the words are read from iFont.
// The production compiler writes the second: the title cards and titlesEnd.
//
// A software renderer such as llvmpipe runs both sides of every branch and skips nothing but loop passes, so
// the title loop runs over the cards that show at this time and hold this pixel, and the build also makes this
// program for the times from titlesEnd on, with TIME_RANGE_START there: the title sequence is compiled out.
#ifndef FONT_FROM_TEXTURE
#define FONT_FROM_TEXTURE 0 // the words compiled in
#endif
#ifndef TIME_RANGE_START
#define TIME_RANGE_START -1e30 // the program for every time
#endif

uniform vec2 iResolution;  // image size, pixels
uniform float iTime;       // demo time, seconds
uniform sampler2D iChannel0;
uniform sampler2D iFont;   // the font block, where FONT_FROM_TEXTURE
uniform float iFontWidth;  // texels per row of iFont

const vec3 c = vec3(1., 0., -1.);
const float pi = acos(-1.);

float a; // aspect ratio, width/height

// Word off of the font block as a whole number: words are little-endian 16-bit, two per RGBA8 texel.
void rshort(in float off, out float val)
{
    float h = mod(off, 2.),
        m = off/2.;
    // For odd words m carries a half, which lands 0.55 texel into the same texel.
    vec4 texel = texture(iFont, (vec2(mod(m, iFontWidth), floor(m/iFontWidth)) + .05)/iFontWidth);
    vec2 bytes = mix(texel.rg, texel.ba, h);
    val = round(255.*bytes.x + 65280.*bytes.y);
}

// Word off of the font block, decoded: from the words compiled in, or read as binary16 (no infinities or NaNs in
// the block).
void rfloat(in float off, out float val)
{
    if(FONT_FROM_TEXTURE == 0)
    {
        int i = int(off);
        val = fontValues4[i/4][i%4];
        return;
    }
    float w;
    rshort(off, w);
    float sign = floor(w/32768.),
        exponent = floor(w/1024. - 32.*sign),
        fraction = w - 32768.*sign - 1024.*exponent;
    if(exponent == 0.) val = fraction*5.960464477539063e-08; // 2^-24
    else val = (1. + fraction*9.765625e-4)*exp2(exponent - 15.);
    if(sign == 1.) val = -val;
}

void box(in vec2 x, in vec2 b, out float dst)
{
    vec2 q = abs(x) - b;
    dst = length(max(q, 0.)) + min(max(q.x, q.y), 0.);
}

void lineseg(in vec2 x, in vec2 p1, in vec2 p2, out float d)
{
    vec2 v = p2 - p1;
    float u = clamp(dot(x - p1, v)/dot(v, v), 0., 1.);
    d = length(x - mix(p1, p2, u));
}

// Arc of radius r about the origin between the angles p0 and p1 (radians, either order).
void circlesegment(in vec2 x, in float r, in float p0, in float p1, out float d)
{
    float p = atan(x.y, x.x),
        hi = max(p0, p1),
        lo = min(p0, p1);
    if((lo < p && p < hi) || (lo < p + 2.*pi && p + 2.*pi < hi) || (lo < p - 2.*pi && p - 2.*pi < hi))
        d = abs(length(x) - r);
    else
        d = min(length(x - r*vec2(cos(p0), sin(p0))), length(x - r*vec2(cos(p1), sin(p1))));
}

void stroke(in float d0, in float s, out float d)
{
    d = abs(d0) - s;
}

// Distance to the glyph of character code ordinal centred on the origin, one glyph unit being size.
// Outside twice the glyph box nothing is read and a bound is returned.
void dglyph(in vec2 x, in float ordinal, in float size, out float dst)
{
    float b;
    box(x, vec2(2.*size), b);
    if(b > 0.)
    {
        dst = b + .5*size;
        return;
    }

    float G, code, r = 0.;
    rfloat(1., G);
    for(float i = 0.; i < G; i += 1.)
    {
        rfloat(2. + 2.*i, code);
        if(floor(code) == ordinal)
        {
            rfloat(3. + 2.*i, r);
            r = floor(r);
            break;
        }
    }
    if(r == 0.)
    {
        dst = 1.;
        return;
    }

    // The record: nL segments (x1, y1, x2, y2), nC circles (xc, yc, radius), nA arcs (xc, yc, radius,
    // angle 0, angle 1), read word by word.
    float d = 1., da, n, total, x1, y1, x2, y2, rho, phi0, phi1;
    rfloat(r, n);
    n = floor(n);
    total = n;
    r += 1.;
    for(float i = 0.; i < n; i += 1.)
    {
        rfloat(r, x1);
        rfloat(r + 1., y1);
        rfloat(r + 2., x2);
        rfloat(r + 3., y2);
        r += 4.;
        lineseg(x, size*vec2(x1, y1), size*vec2(x2, y2), da);
        d = min(d, da);
    }
    rfloat(r, n);
    n = floor(n);
    total += n;
    r += 1.;
    for(float i = 0.; i < n; i += 1.)
    {
        rfloat(r, x1);
        rfloat(r + 1., y1);
        rfloat(r + 2., rho);
        r += 3.;
        d = min(d, abs(length(x - size*vec2(x1, y1)) - size*rho));
    }
    if(FONT_HAS_ARCS) // the loop's one pass costs its time even where no glyph has an arc
    {
        rfloat(r, n);
        n = floor(n);
        total += n;
        r += 1.;
        for(float i = 0.; i < n; i += 1.)
        {
            rfloat(r, x1);
            rfloat(r + 1., y1);
            rfloat(r + 2., rho);
            rfloat(r + 3., phi0);
            rfloat(r + 4., phi1);
            r += 5.;
            circlesegment(x - size*vec2(x1, y1), size*rho, phi0, phi1, da);
            d = min(d, da);
        }
    }
    // A glyph without primitives (the space) gives its box distance, negative here.
    dst = total == 0. ? b : d;
}

// Where the cells of string number ordinal lie: its first character word p, its length L and the distance B to
// the box of its cells, the rectangle from -3 size to (2 L - 3) size in x and within size of the line in y.
// False for a number the database does not hold.
bool stringbox(in vec2 x, in float ordinal, in float size, out float p, out float L, out float B)
{
    float S, N;
    rfloat(0., S);
    S = floor(S);
    rfloat(S, N);
    if(ordinal >= floor(N)) return false;
    rfloat(S + 1. + 2.*ordinal, p);
    rfloat(S + 2. + 2.*ordinal, L);
    p = floor(p);
    L = floor(L);
    box(x - vec2(size*(L - 3.), 0.), vec2(size*L, size), B);
    return true;
}

// Distance to string number ordinal of the database: the first character is centred 2 size left of the
// origin, the next ones follow every 2 size.
void dstring(in vec2 x, in float ordinal, in float size, out float dst)
{
    float p, L, B;
    if(!stringbox(x, ordinal, size, p, L, B))
    {
        dst = 1.;
        return;
    }

    vec2 q = mod(x - size, 2.*size) - size;
    float j = ceil((x.x - q.x + size)/(2.*size));

    if(B > 0.)
    {
        dst = B + .5*size;
        return;
    }

    float code;
    rfloat(p + j, code);
    dglyph(q, floor(code), .7*size, dst);
}

// Distance to num in scientific notation with six significant digits, as 1.20000e01. Character n is centred
// at 2 n size - g; a negative number gets its "-" at the origin and moves the rest one place on.
void dfloat(in vec2 x, in float num, in float size, out float dst)
{
    float g = .7*size, n = 0., negative = num < 0. ? 1. : 0.;
    num = abs(num);

    // Decimal exponent of the leading digit; 0 and numbers below 1e-15 read as e-15.
    float e = 15.;
    for(float k = -15.; k < 15.; k += 1.)
        if(floor(num*pow(10., k)) != 0.)
        {
            e = k;
            break;
        }
    float E = -e, power = E, exponent = abs(E);

    // The characters' glyph boxes (2 g about centres at most 2.7 size apart) overlap into one rectangle from
    // the first centre to the last. Outside it the nearest box gives the bound that every glyph would return,
    // so the loop stops there at once: a software rasteriser runs both sides of every branch, but no loop
    // pass that none of its pixels needs.
    float first = negative == 1. ? 0. : -g,
        last = 2.*(9. + negative + (E < 0. ? 1. : 0.))*size - g,
        run;
    box(x - vec2(.5*(first + last), 0.), vec2(.5*(last - first) + 2.*g, 2.*g), run);
    dst = run > 0. ? min(1., run + .5*g) : 1.;

    // One glyph evaluation in a loop over the characters: sign, six digits with "." after the first, "e",
    // the exponent's sign and its two digits.
    for(float k = -1.; k < 11. && run <= 0.; k += 1.)
    {
        float code, d;
        vec2 centre = vec2(2.*n*size - g, 0.);
        if(k == -1.) // the number's sign
        {
            if(negative == 0.) continue;
            code = 45.;
            centre = c.yy;
        }
        else if(k == 1.) // the decimal point sits g to the right of its place
        {
            code = 46.;
            centre.x += g;
        }
        else if(k < 7.) // the digits of powers E down to E - 5
        {
            float po = pow(10., power),
                digit = floor(num/po);
            num -= digit*po;
            power -= 1.;
            code = 48. + digit;
        }
        else if(k == 7.) code = 101.; // "e"
        else if(k == 8.) // a positive exponent has no sign
        {
            if(E >= 0.) continue;
            code = 45.;
        }
        else if(k == 9.) code = 48. + floor(exponent/10.);
        else code = 48. + floor(exponent - 10.*floor(exponent/10.));
        dglyph(x - centre, code, g, d);
        dst = min(dst, d);
        n += 1.;
    }
}

// Lays layer src2 over src1; the distance is blended too, so a layer built by successive adds carries the
// coverage of everything in it. The edge is 1.5 pixels soft.
void add(in vec4 src1, in vec4 src2, out vec4 dst)
{
    dst = mix(src1, src2, smoothstep(0., 1.5/iResolution.y, -src2.x));
}

// The strength of a layer that fades in over the second centred on tlo and out over the second centred on thi.
float fadeWeight(float tlo, float thi)
{
    return smoothstep(tlo - .5, tlo + .5, iTime)*(1. - smoothstep(thi - .5, thi + .5, iTime));
}

// add, faded in over the second centred on tlo and out over the second centred on thi (seconds).
void blendadd(in vec4 src1, in vec4 src2, in float tlo, in float thi, out vec4 dst)
{
    vec4 added;
    add(src1, src2, added);
    dst = mix(src1, added, fadeWeight(tlo, thi));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    a = iResolution.x/iResolution.y;
    // Height units, origin at the centre, y up.
    vec2 uv = fragCoord/iResolution.y - .5*vec2(a, 1.);

    vec4 B = vec4(-1., texture(iChannel0, fragCoord/iResolution).rgb);

    const vec3 orange = vec3(.99, .64, .02),
        purple = vec3(.44, .07, .66);

    // Time display: the running time on an orange bar and the label on a purple one, swaying sideways.
    vec2 s = vec2(.03*sin(iTime), 0.);
    float d, e;
    box(uv - vec2(-.48, .45) - s, vec2(.2, .02), d);
    vec4 b = vec4(d, orange);
    stroke(b.x, .001, d);
    add(b, vec4(d, .5*orange), b);
    box(uv - vec2(-.08, .45) - s, vec2(.2, .02), e);
    add(b, vec4(e, purple), b);
    stroke(e, .001, d);
    add(b, vec4(d, purple), b);
    dfloat(uv - vec2(-.63, .45) - s, iTime, .018, d);
    stroke(d, .004, d);
    add(b, vec4(d, purple), b);
    dstring(uv - vec2(-.225, .45) - s, 4., .018, d);
    stroke(d, .004, d);
    add(b, vec4(d, orange), b);
    b.gba = mix(B.gba, b.gba, .8); // the scene shows through at 20 %
    blendadd(B, b, 5., 999., B);

    vec4 R = B;
    if(TIME_RANGE_START < titlesEnd) // the title sequence; compiled out of the later program
    {
        // The title cards of the production (titleCards, titleCardTimes). Drawn are the entries from first to
        // last, those that show at this time and whose string box holds this pixel: any other would leave R
        // exactly as it is.
        int first = titleCardCount, last = -1;
        for(int i = 0; i < titleCardCount; ++i)
        {
            float p, L, box;
            if(iTime < titlesEnd && fadeWeight(titleCardTimes[i].y, titleCardTimes[i].z) > 0.
               && stringbox(uv - titleCards[i].yz, titleCards[i].x, titleCards[i].w, p, L, box) && box <= 0.)
            {
                first = min(first, i);
                last = i;
            }
        }
        // The first two entries tint what lies behind them towards white, every later one the colour of the
        // entry before it: the title is nearly white and the credits whiter still.
        vec3 col = mix(B.gba, c.xxx, .6);
        for(int i = 2; i < first; ++i) col = mix(col, c.xxx, .6);
        for(int i = first; i <= last; ++i)
        {
            if(i >= 2) col = mix(col, c.xxx, .6);
            dstring(uv - titleCards[i].yz, titleCards[i].x, titleCards[i].w, d);
            stroke(d, titleCardTimes[i].x, d);
            blendadd(R, vec4(d, col), titleCardTimes[i].y, titleCardTimes[i].z, R);
        }
    }

    fragColor = vec4(R.gba, 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
