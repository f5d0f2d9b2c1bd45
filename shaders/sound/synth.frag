#version 130
#include "song_layout.glsl"
// The synthesizer: one fragment computes one stereo sample frame of the song from the song data in
// iSequence. Stateless: a frame is a pure function of its time in seconds; noise is a hash of time.
// The song compiler writes the include: the song's counts and offsets, the constants the two share
// (DRUM_INDEX, the instrument number of a drum track; MAX_DRUM, the highest drum number) and the list TRACKS of
// each track's instrument and drums.
//
// A software renderer such as llvmpipe runs both sides of every branch and skips nothing but loop passes, so
// the host draws the song track by track (see "The passes"), each track's program made from this source with
// its instrument and drums fixed (a drum track's also with a subset of its drums), its window searches halving
// over an index, its loops bounded to the notes and echoes that can sound, and both channels of an additive
// voice in one pass. Without definitions the source is
// the general form, which the tests compare with word for word; that is why some values stay out of the
// compiler's sight (see the track values and the channel times).

uniform float iBlockOffset;   // index of the block's first sample
uniform float iSampleRate;    // samples per second
uniform int iTexSize;         // side of the sound target: samples per pixel row
uniform float iVolume;        // set by the host; the level is fixed by the mix below
uniform sampler2D iSequence;  // song data, two binary16 words per texel
uniform float iSequenceWidth; // side of the song data texture in texels
uniform sampler2D iSynthSums; // a track's pass and the mix pass: the sums of the synthesizer tracks before it
uniform sampler2D iDrumSums;  // the same of the drum tracks, with the sidechain gain
uniform sampler2D iPlan;      // a track's pass: the plan, with the search index

#ifndef TRACK_NUMBER
#define TRACK_NUMBER -1 // the general form; the host makes a program per pass (see main)
#endif
#ifndef DRUM_SUBSET
#define DRUM_SUBSET -1 // a drum track's pass over spans in which only these drums (bit d: drum d) can sound
#endif

#define PI radians(180.)
const float BPS = BPM/60.;        // beats per second
const float SPB = 60./BPM;        // seconds per beat
const float stereo_delay = 2e-4;  // seconds the right channel lags the left

// ---- Building blocks. Phases are in cycles; phase offsets of _sin_ in radians. ----

float clip(float a) { return clamp(a, -1., 1.); }

// Soft unit step over the first 0.001 (beats or seconds): the edge of every note start.
float theta(float x) { return smoothstep(0., 1e-3, clamp(x, 0., 1e-3)); }

float _sin(float a) { return sin(2.*PI*mod(a, 1.)); }
float _sin_(float a, float p) { return sin(2.*PI*mod(a, 1.) + p); }
vec2 _sin_(vec2 a, float p) { return sin(2.*PI*mod(a, 1.) + p); }
float _sq_(float a, float pwm) { return sign(2.*fract(a) - 1. + pwm); }
float _psq(float a) { return clip(50.*_sin(a)); }
float _tri(float a) { return 4.*abs(fract(a) - .5) - 1.; }

// Hz of a pitch in semitones above C1 (32.7 Hz).
float freqC1(float note) { return 32.7*pow(2., note/12.); }

float minus1hochN(int n) { return 1. - 2.*float(n % 2); }
// sin(n pi/2) rounded, for the odd n that use it (exactly 1 or -1; 0 for even n): from n itself, since a sine per
// partial is a fifth of an additive voice's time.
float minus1hochNminus1halbe(int n) { return n % 2 == 0 ? 0. : n % 4 == 1 ? 1. : -1.; }

float pseudorandom(float x) { return fract(sin(dot(vec2(x), vec2(12.9898, 78.233)))*43758.5453); }
float fhelp(float x) { return 1. + .333*x; }
float s_atan(float a) { return 2./PI*atan(a); }
float sinshape(float x, float amt, float parts) { return (1. - amt)*x + amt*sign(x)*.5*(1. - cos(parts*PI*x)); }

float doubleslope(float t, float a, float d, float s)
{
    return smoothstep(-.00001, a, t) - (1. - s)*smoothstep(0., d, t - a);
}

float env_limit_length(float x, float length, float release)
{
    return clamp(x*1e3, 0., 1.)*clamp(1. - (x - length)/release, 0., 1.);
}

// Attack, hold, decay, sustain; the release ramp runs from 1 (not from S) down to 0 at L.
float env_AHDSR(float x, float L, float A, float H, float D, float S, float R)
{
    if (x < A) return x/A;
    if (x < A + H) return 1.;
    if (x < A + H + D) return 1. - (1. - S)*(x - H - A)/D;
    if (x <= L - R) return S;
    if (x <= L) return (L - x)/R;
    return 0.;
}

// Phase in cycles of a tone sweeping linearly from f0 to f1 Hz over t1 seconds, then held at f1.
float drop_phase(float time, float t1, float f0, float f1)
{
    float t = min(time, t1);
    float phi = f0*t + .5*(f1 - f0)/t1*t*t;
    if (time > t1) phi += f1*(time - t1);
    return phi;
}

// Smooth value noise in [0, 1) with fq random values per second.
float lpnoise(float t, float fq)
{
    float u = t*fq;
    float tt = fract(u);
    float tn = u - tt;
    return mix(pseudorandom(floor(tn)/fq), pseudorandom(floor(tn + 1.)/fq), smoothstep(0., 1., tt));
}

float reverb_phase(float t, float amt)
{
    return amt*(lpnoise(t, 100.) + .2*lpnoise(t, 550.) + .1*lpnoise(t, 1050.)*exp(-5.*t));
}

// Odd-symmetric shaper of a value in [-1, 1]: a soft dead zone below C, identity up to D, a knee to E.
float waveshape(float s, float amt, float A, float B, float C, float D, float E)
{
    float m = sign(s);
    s = abs(s);
    float w = s;
    if (s < A) w = B*smoothstep(0., A, s);
    else if (s < C) {
        float q = clamp((s - C)/(A - C), 0., 1.);
        w = C + (B - C)*q*q*(3. - 2.*q);
    }
    else if (s <= D) w = s;
    else if (s <= 1.) {
        float u = (s - D)/(1. - D);
        w = D + (E - D)*(1.5*u*(1. - .33*u*u));
    }
    return m*mix(s, w, amt);
}

// Amplitude of partial N of the basic waveforms, with its signs and zeros from n4 = N % 4: MADD knows n4 of each
// partial of its pass as a constant, and the compiler folds them.
float comp_SAW(int n4, float inv_N) { return inv_N*minus1hochN(n4); }
float comp_TRI(int n4, float inv_N) { return n4 % 2 == 0 ? 0. : inv_N*inv_N*minus1hochNminus1halbe(n4); }
float comp_SQU(int n4, float inv_N, float PW)
{
    return n4 % 2 == 0 ? 0. : inv_N*(1. - minus1hochNminus1halbe(n4))*_sin(PW);
}
float comp_HAE(int N, int n4, float inv_N, float PW)
{
    return n4 % 2 == 0 ? 0. : inv_N*(minus1hochN(n4)*_sin(PW*float(N) + .25) - 1.);
}

// Saw at MIX -1, triangle at 0, square between, towards the HAE shape from 1 to 2. The range of MIX that a
// call passes is a constant at every call of the song, so the program holds only the blend it can reach.
const int MIX_BELOW_0 = 0, MIX_0_TO_1 = 1, MIX_FROM_1 = 2;
int mix_range(float MIX) { return MIX < 0. ? MIX_BELOW_0 : MIX < 1. ? MIX_0_TO_1 : MIX_FROM_1; }

float comp_mix(int N, int n4, int range, float MIX, float PW)
{
    float inv_N = 1./float(N);
    if (range == MIX_BELOW_0) return (MIX + 1.)*comp_TRI(n4, inv_N) + (-MIX)*comp_SAW(n4, inv_N);
    if (range == MIX_0_TO_1) return MIX*comp_TRI(n4, inv_N) + (1. - MIX)*comp_SQU(n4, inv_N, PW);
    return (MIX - 1.)*comp_HAE(N, n4, inv_N, PW) + (2. - MIX)*comp_SQU(n4, inv_N, PW);
}

// Additive oscillator with a low-pass and a resonance, for both channels' times at once (the partials'
// weights do not depend on the time); the first negligible partial ends the sum, which is what keeps high,
// strongly filtered partials from costing time. MIX lies in mixRange.
vec2 MADD(vec2 t, float f, float p0, int NMAX, int NINC, int mixRange, float MIX, float CO, float NDECAY, float RES,
          float RES_Q, float DET, float PW, int keyF)
{
    float INR = keyF == 1 ? 1./CO : f/CO;
    float IRESQ = keyF == 1 ? 1./RES_Q : 1./(RES_Q*f);
    vec2 p = f*t;
    vec2 ret = vec2(0.);
    // Four partials a pass, the inner loop unrolled by the compiler: a partial's weight is a long chain of dependent
    // operations (a division, a logarithm, exponentials, a square root), which with one partial a pass the CPU could
    // hardly overlap with the next partial's; the four of a pass are interleaved, and the pass's masking and exit
    // test are paid once for four. The pass that reaches NMAX ends the loop itself (see play_track's loops).
    for (int N0 = 1; N0 <= NMAX; N0 += 4*NINC) {
        bool done = false;
        for (int k = 0; k < 4; ++k) {
            int N = N0 + k*NINC;
            float c = comp_mix(N, (1 + k*NINC) % 4, mixRange, MIX, PW); // N0 % 4 == 1
            float r = (float(N)*f - CO)*IRESQ;
            float filter_N = inversesqrt(1. + pow(float(N)*INR, NDECAY)) + RES*exp(-r*r); // (1 + (N INR)^NDECAY)^-1/2
            if (N > NMAX || abs(filter_N*c) < 1e-6) {
                done = true;
                break;
            }
            ret += c*filter_N*(_sin_(float(N)*p, p0) + _sin_(float(N)*p*(1. + DET), p0));
        }
        if (done || N0 + 4*NINC > NMAX) break;
    }
    return vec2(s_atan(ret.x), s_atan(ret.y));
}

// Additive oscillator weighted by a Gaussian band around FPEAK Hz; only the band's partials are summed.
// A slide can drive f towards 0 and the band's partial count without bound, so at most the 256
// partials nearest the peak are summed; where partial numbers exceed float precision the band is silent.
float BADD(float t, float f, float p0, float MIX, float AMP, float FPEAK, float BW, float NCUT, float DET, float PW)
{
    if (f <= 0.) return 0.;
    float lo = max(trunc((FPEAK - NCUT*BW)/f), 1.);
    float hi = trunc((FPEAK + NCUT*BW)/f) + 1.;
    if (hi > 16777216.) return 0.;
    float centre = floor(FPEAK/f);
    lo = max(lo, centre - 127.);
    hi = min(hi, centre + 129.);
    float p = f*t;
    float ret = 0.;
    for (int N = int(lo); N < int(hi); ++N) {
        float r = (float(N)*f - FPEAK)/BW;
        ret += comp_mix(N, N % 4, mix_range(MIX), MIX, PW)*exp(-r*r)
             *(_sin_(float(N)*p, p0) + _sin_(float(N)*p*(1. + DET), p0));
    }
    return s_atan(AMP*ret);
}

// Self-feedback term of an operator.
float QFM_FB(float PH, float FB)
{
    if (FB > 0.) return abs(FB)*.8*_sin(PH + .35*_sin(PH));
    return abs(FB)*_sin(PH + .5*PI);
}

// Four sine operators; ALGO picks which operator modulates which and which are heard.
float QFM(float t, float f, float phase, float LV1, float LV2, float LV3, float LV4, float FR1, float FR2, float FR3,
          float FR4, float FB1, float FB2, float FB3, float FB4, float ALGO)
{
    int a = int(ALGO);
    float PH1 = FR1*f*t + phase;
    float PH2 = FR2*f*t + phase;
    float PH3 = FR3*f*t + phase;
    float PH4 = FR4*f*t + phase;
    // modulation weights x->y and which operators are heard
    float m43 = 0., m42 = 0., m41 = 0., m32 = 0., m31 = 0., m21 = 0.;
    float h2 = 0., h3 = 0., h4 = 0.;
    if (a == 1) { m43 = 1.; m32 = 1.; m21 = 1.; h2 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 2) { m42 = 1.; m32 = 1.; m21 = 1.; h2 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 3) { m41 = 1.; m32 = 1.; m21 = 1.; h2 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 4) { m43 = 1.; m42 = 1.; m31 = 1.; h2 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 5) { m41 = 1.; m31 = 1.; h2 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 6) { m43 = 1.; m32 = 1.; m21 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 7) { m43 = 1.; m32 = 1.; m31 = 1.; m21 = 1.; h3 = 1.; h4 = 1.; }
    else if (a == 8) { m43 = 1.; h2 = 1.; h4 = 1.; }
    else if (a == 9) { m43 = 1.; m42 = 1.; m41 = 1.; h4 = 1.; }
    else if (a == 10) { m43 = 1.; m42 = 1.; h4 = 1.; }
    else if (a == 11) { m43 = 1.; h4 = 1.; }
    float OP4 = LV4*_sin(PH4 + QFM_FB(PH4, FB4));
    float OP3 = LV3*_sin(PH3 + QFM_FB(PH3, FB3) + m43*OP4);
    float OP2 = LV2*_sin(PH2 + QFM_FB(PH2, FB2) + m42*OP4 + m32*OP3);
    float OP1 = LV1*_sin(PH1 + QFM_FB(PH1, FB1) + m41*OP4 + m31*OP3 + m21*OP2);
    return s_atan(OP1 + h2*OP2 + h3*OP3 + h4*OP4);
}

// Kick: a falling sweep plus a copy of it with a noisy phase as a tail.
float protokick(float t, float f_start, float f_end, float fdecay, float hold, float decay, float drive, float detune,
                float rev_amount, float rev_hold, float rev_decay, float rev_drive)
{
    float phi = drop_phase(t, fdecay, f_start, f_end);
    float rev_phi = phi + reverb_phase(t, 1.);
    float dry = clamp(drive*.5*(_sin(phi) + _sin((1. - detune)*phi)), -1., 1.)*exp(-max(t - hold, 0.)/decay);
    float tail = rev_amount*clamp(rev_drive*.5*(_sin(rev_phi) + _sin((1. - detune)*rev_phi)), -1., 1.)
               *exp(-max(t - rev_hold, 0.)/rev_decay);
    return dry + tail;
}

// ---- Song data: little-endian binary16 words, two per texel (red/green, then blue/alpha). ----

float rshort(float off)
{
    float hilo = mod(off, 2.);
    off *= .5;
    vec2 ind = (vec2(mod(off, iSequenceWidth), floor(off/iSequenceWidth)) + .05)/iSequenceWidth;
    vec4 block = texture(iSequence, ind);
    vec2 data = mix(block.rg, block.ba, hilo);
    return round(dot(vec2(255., 65280.), data));
}

// binary16 decoding; exponent 31 follows the same formula (the song holds no infinity or NaN).
float rfloat(int off)
{
    float d = rshort(float(off));
    float sign = floor(d/32768.);
    float exponent = floor(d/1024. - sign*32.);
    float significand = d - sign*32768. - exponent*1024.;
    float s = 1. - 2.*sign;
    if (exponent == 0.) return s*significand*5.960464477539063e-08;
    return s*(1. + significand*9.765625e-4)*exp2(exponent - 15.);
}

int trk_sep(int i) { return int(rfloat(TRK_SEP_OFF + i)); }
int trk_syn(int i) { return int(rfloat(TRK_SYN_OFF + i)); }
float trk_norm(int i) { return rfloat(TRK_NORM_OFF + i); }
float trk_rel(int i) { return rfloat(TRK_REL_OFF + i); }
float trk_slide(int i) { return rfloat(TRK_SLIDE_OFF + i); }
float mod_on(int i) { return rfloat(MOD_ON_OFF + i); }
float mod_off(int i) { return rfloat(MOD_OFF_OFF + i); }
int mod_ptn(int i) { return int(rfloat(MOD_PTN_OFF + i)); }
float mod_transp(int i) { return rfloat(MOD_TRANSP_OFF + i); }
int ptn_sep(int i) { return int(rfloat(PTN_SEP_OFF + i)); }
float note_on(int i) { return rfloat(NOTE_ON_OFF + i); }
float note_off(int i) { return rfloat(NOTE_OFF_OFF + i); }
float note_pitch(int i) { return rfloat(NOTE_PITCH_OFF + i); }
float note_pan(int i) { return rfloat(NOTE_PAN_OFF + i); }
float note_vel(int i) { return rfloat(NOTE_VEL_OFF + i); }
float note_slide(int i) { return rfloat(NOTE_SLIDE_OFF + i); }
float drum_rel(int i) { return rfloat(DRUM_REL_OFF + i); }

// ---- Volume automations over the song beat BT: 0 before the song, a ramp in each range, else 1. ----

float strichr10_volume(float BT)
{
    if (BT < 0.) return 0.;
    if (BT >= 8. && BT < 24.) return 0. + (1. - 0.)/16.*(BT - 8.);
    if (BT >= 64. && BT < 72.) return .05 + (.29 - .05)/8.*(BT - 64.);
    if (BT >= 72. && BT < 76.) return .2 + (BT - 72.); // rises one per beat, past 1
    return 1.;
}

float strichr11_volume(float BT)
{
    if (BT < 0.) return 0.;
    if (BT >= 8. && BT < 12.) return .4 + (1. - .4)/4.*(BT - 8.);
    return 1.;
}

float syn80_volume(float BT)
{
    if (BT < 0.) return 0.;
    if (BT >= 0. && BT < 8.) return .3 + (.65 - .3)/8.*BT;
    if (BT >= 8. && BT < 16.) return .65 + (.4 - .65)/8.*(BT - 8.);
    return 1.;
}

// ---- Instruments, one channel each: t is the channel's seconds since the note's start. ----
// Levels n*.00787 are 0..127 values scaled to about 0..1.

// Two-layer filtered additive voice of instruments 72, 75 and 76: the main layer is shaped, the
// second sounds a sub-octave at .501 f with 64 partials.
vec2 additive_voice(vec2 t, float f, float tL, float CO, float gMain, float gSub, float A, float Rmain, float Rsub,
                    float MIX, float NDECAY, float RES, float RES_Q, float DET, float PW)
{
    vec2 layer = MADD(t, f, 0., 256, 1, MIX_BELOW_0, MIX, CO, NDECAY, RES, RES_Q, DET, PW, 0);
    vec2 sub = MADD(t, .501*f, 0., 64, 1, MIX_BELOW_0, MIX, CO, NDECAY, RES, RES_Q, DET, .2*PW, 0);
    vec2 voice;
    for (int ch = 0; ch < 2; ++ch)
        voice[ch] = gMain*env_AHDSR(t[ch], tL, A, 0., .1, 1., Rmain)*waveshape(layer[ch], PW, .1, .5, .2, .5, .6)
                  + gSub*env_AHDSR(t[ch], tL, A, 0., .1, 1., Rsub)*sub[ch];
    return voice;
}

// Instrument 75 swells in over 1.19701 (.601 - vel) beats; a louder note starts at full level.
float fade75(float Bprog, float vel)
{
    float fade = 1.19701*(.6 - vel + 1e-3);
    return fade > 0. ? smoothstep(0., fade, Bprog) : 1.;
}

// Instruments 72, 75 and 76: the two-layer voice with each one's cutoff sweep, gains, envelope and filter.
vec2 strings(int syn, vec2 t, float B, float BT, float Bprog, float f, float vel, float tL)
{
    float CO, gMain, gSub, A, Rmain, Rsub, MIX, NDECAY, RES, RES_Q, DET, PW, level;
    if (syn == 72) {
        CO = 2598. + 810.*clip((1. + .744)*_sin(.235*B));
        gMain = .7*vel; gSub = .6*vel; A = .406; Rmain = .031; Rsub = .231;
        MIX = -.523; NDECAY = 9.903; RES = 1.872; RES_Q = 6.88; DET = .004; PW = .68;
        level = 1.;
    } else if (syn == 75) {
        CO = 3232. + 1975.*clip((1. + .775)*_sin(.485*B));
        gMain = 1.; gSub = .5; A = .24; Rmain = .262; Rsub = .262;
        MIX = -.286; NDECAY = 11.902; RES = .763; RES_Q = 3.63; DET = .017; PW = -.13;
        level = strichr10_volume(BT)*fade75(Bprog, vel);
    } else {
        CO = 7365. + 1083.*clip((1. + .916)*_sin(.525*B));
        gMain = vel; gSub = .5*vel; A = .249; Rmain = .37; Rsub = .37;
        MIX = -.383; NDECAY = 18.724; RES = 1.488; RES_Q = 1.24; DET = .022; PW = -.27;
        level = strichr11_volume(BT);
    }
    return level*additive_voice(t, f, tL, CO, gMain, gSub, A, Rmain, Rsub, MIX, NDECAY, RES, RES_Q, DET, PW);
}

float syn78(float t, float Bprog, float f, float vel)
{
    float k = 1. + 3.*theta(Bprog)*exp(-150.*Bprog); // pitch blip: 4 at the start, back to 1 quickly
    float G = BADD(t, f*k, 0., 1.4, 3., 800.*k, 100., 4., .007, 0.);
    float pulse = clip((1. + .2)*_sq_(.499*f*t, -.5 + .3*k));
    return .3*clip((1. + .7)*_sq_(.5*f*t, .9 + -.2*k)) + 2.*vel*G + .3*pulse + 2.*vel*pulse + G;
}

float voice79(float t, float B, float f, float vel, float tL)
{
    return vel*waveshape(QFM(t, f, 0., .00787*54., .00787*82., .00787*86., .00787*64., .5, 1., 1.001, 1.,
                             .00787*95., .00787*83., .00787*18., .00787*83., 10.),
                         .5 + .5*_sin(.4*B), .05, .46, .3, .7, .8)
             *env_AHDSR(t, tL, .2, 0., .01, 1., .05)
         + vel*clip((1. + 2.)*_sin(f*t));
}

// Two trains of echoes: taps 0-4 (delay in beats, gain) .133 apart, taps 5-10 .0866 apart. Each echo lasts .3
// of the note's own length and fades over .066 beats; a closed echo adds exactly 0.
const float delay79[11] = float[11](0., .133, .266, .399, .532, 0., .0866, .1732, .2598, .3464, .433);
const float gain79[11] = float[11](1., .53, .28, .15, .079, 1., .43, .19, .082, .036, .016);

float echo79(int tap, float Bprog, float L, float rel)
{
    return env_limit_length(Bprog - delay79[tap], .3*(L - rel), .066);
}

// The taps first to end - 1 of one train. The delays ascend, so the open echoes form one range, and only that
// range is evaluated, by a loop that ends in its last pass (see play_track).
float train79(int first, int end, float t, float B, float Bprog, float f, float vel, float L, float tL, float rel)
{
    int lo = end, hi = first - 1;
    for (int tap = first; tap < end; ++tap)
        if (echo79(tap, Bprog, L, rel) != 0.) {
            lo = min(lo, tap);
            hi = tap;
        }
    float sum = 0.;
    int tap = lo;
    if (tap <= hi) do {
        float e = echo79(tap, Bprog, L, rel);
        if (e == 0.) continue;
        sum += gain79[tap]*e*voice79(t - SPB*delay79[tap], B, f, vel, tL);
    } while (++tap <= hi);
    return sum;
}

float syn79(float t, float B, float Bprog, float f, float vel, float L, float tL, float rel)
{
    return .5*train79(0, 5, t, B, Bprog, f, vel, L, tL, rel) + .5*train79(5, 11, t, B, Bprog, f, vel, L, tL, rel);
}

float syn80(float t, float B, float BT, float Bprog, float f, float vel, float L)
{
    return syn80_volume(BT)*(vel*waveshape(QFM(t, f, 0., .00787*15., .00787*122., .00787*39., .00787*53., .5, 1.,
                                               1.001, 1., .00787*81., .00787*81., .00787*57., .00787*87., 9.),
                                           .5 + .5*_sin(.4*B), .05, .46, .3, .7, .8)
                                 *env_AHDSR(Bprog, L, .2, 0., .01, 1., .05) // in beats
                             + vel*clip((1. + 2.)*_sin(f*t)));
}

vec2 syn81(vec2 t, float B, float Bprog, float f, float L)
{
    float m = .55 + .4*clip((1. + 1.)*_sin(4.*B)); // stepped modulation
    float e = env_AHDSR(Bprog, L, .014, 0., .01, 1., .006); // in beats
    // NINC 2: odd partials only; MIX = 1 + .9 m stays within 1.135 to 1.855
    vec2 partials = MADD(t, .5*f, 0., 256, 2, MIX_FROM_1, 1. + .9*m, 1344. + 712.*_sin_(2.*B, .4), 15., 7.13, 7.25,
                         .015, .4*m, 0);
    vec2 voice;
    for (int ch = 0; ch < 2; ++ch)
        voice[ch] = e*sinshape(partials[ch], 1., 3.) + .8*clip((1. + .5)*_sin(.499*f*t[ch]))
                  + e*.4*_sq_(1.01*f*t[ch], .95);
    return voice;
}

// Phase-modulation voice of instrument 13, heard through a three-voice chorus.
float voice13(float t, float f, float tL)
{
    return QFM(t, f, 0., .00787*71., .00787*51.*env_AHDSR(t, tL, .18, .165, .229, .056, 0.),
               .00787*5.*env_AHDSR(t, tL, .059, .205, .04, .098, 0.),
               .00787*44.*env_AHDSR(t, tL, .108, .165, .094, .113, 0.), .5, 1., 1.001, 1., .00787*103., .00787*20.,
               .00787*93., .00787*92., 4.);
}

float syn13(float t, float f, float vel, float tL)
{
    float wobble = 1. + 3.*_sin(.1*t);
    return vel*(voice13(t - 0.*wobble, f, tL) + voice13(t - 4.0e-03*wobble, f, tL)
                + voice13(t - 8.0e-03*wobble, f, tL))
         *env_AHDSR(t, tL, .082, .001, .062, .521, .153);
}

// One channel of instrument syn, for those computed one channel at a time; a number without a case is silent.
float instrument(int syn, int number, float t, float B, float BT, float Bprog, float f, float vel, float L, float tL,
                 float rel)
{
    if (syn == 0) return _sin(f*t);
    if (syn == 13) return syn13(t, f, vel, tL);
    if (syn == 78) return syn78(t, Bprog, f, vel);
    if (syn == 79) return syn79(t, B, Bprog, f, vel, L, tL, rel);
    if (syn == 80) return syn80(t, B, BT, Bprog, f, vel, L);
    return 0.;
}

// ---- Drums, one channel each. ----

float hash(float x, float a, float b) { return fract(sin(x*a)*50000.*b); }

float P6(float t) { return protokick(t, 3333., 340., .008, 0., .01, 2., 2.4, 0., .2, .3, 1.); }

// Sweep-and-noise kick shared by drums 17, 20, 21 and 22.
float sweepkick(float t, float T, float F0, float F1, float a, float tcut, float b, float c, float r1, float k1,
                float w2, float r2, float start2, float len2, float w3, float r3, float k3, float w4, float r4,
                float k4, float tatk)
{
    float phi = drop_phase(t, T, F0, F1);
    return (clamp(a*_tri(phi), -1., 1.)*(1. - smoothstep(-1e-3, 0., t - tcut))
            + b*clamp(c*_tri(phi + b*lpnoise(t, r1)), -1., 1.)*exp(-k1*t)
            + w2*lpnoise(t, r2)*(1. - smoothstep(0., len2, t - start2))
            + w3*lpnoise(t, r3)*exp(-t*k3)
            + w4*lpnoise(t, r4)*exp(-t*k4))
         *smoothstep(0., tatk, t);
}

float K17(float t)
{
    return sweepkick(t, .07, 227., 107., .72, .09, .69, .94, 8709., 13.89, .06, 18745., .17, .67, .28, 7506., 12.44,
                     .82, 2600., 17.54, .004);
}
float K20(float t)
{
    return sweepkick(t, .08, 249., 77., 1.09, .04, .97, .99, 9855., 21.22, .03, 10655., .81, .58, .71, 7520., 16.22,
                     .57, 4386., 29.48, .005);
}
float K21(float t)
{
    return sweepkick(t, .06, 254., 67., 1.54, .25, .48, .83, 1022., 18.09, .39, 14859., .47, .51, .25, 2739., 22.61,
                     .34, 5121., 23.75, .003);
}
float K22(float t)
{
    return sweepkick(t, .08, 217., 64., 2.24, .29, .7, .84, 1936., 23.11, .08, 5166., .55, .16, .77, 6784., 29.89,
                     .53, 4404., 24.64, .002);
}

// Time held in steps of 1/5024 s: the sample-rate reduction of drum 7.
float q7(float t) { return floor(5024.*t + .5)/5024.; }

// Seven echoes of the blip, half a beat apart; a closed echo adds exactly 0, and only the range of open echoes
// is evaluated (as in train79).
const float gain7[7] = float[7](1., .31, .097, .030, .0094, .0029, .0009);

float echo7(int tap, float Bprog, float L, float rel)
{
    return env_limit_length(Bprog - .5*float(tap), .34*(L - rel), .29);
}

float drum7(float t, float Bprog, float vel, float L, float rel)
{
    int lo = 7, hi = -1;
    for (int tap = 0; tap < 7; ++tap)
        if (echo7(tap, Bprog, L, rel) != 0.) {
            lo = min(lo, tap);
            hi = tap;
        }
    float taps = 0.;
    int tap = lo;
    if (tap <= hi) do {
        float d = .5*float(tap);
        float b = Bprog - d;
        float e = echo7(tap, Bprog, L, rel);
        if (e == 0.) continue;
        float q = q7(t - SPB*d);
        float p = (2.*fract(30.*q + .4) - 1.) + clip((1. + 1.)*lpnoise(q, 666.)) + _sin(1666.*q);
        taps += gain7[tap]*e*_sin_((400. + 1111.*theta(b)*exp(-1.45*b))*q, p);
    } while (++tap <= hi);
    return vel*.4*env_AHDSR(Bprog, L, .09, 0., .1, 1., 0.)*taps;
}

// drumSet holds bit d for each drum d that the track plays: a constant at each track's call, so that the
// program of a track holds only its own drums, and a drum subset's program only the subset's (DRUM_SUBSET).
bool plays(int drumSet, int d) { return ((drumSet >> d) & 1) != 0; }

float drum(int drumSet, int d, float t, float B, float Bprog, float vel, float L, float rel)
{
    if (d > MAX_DRUM) return 0.; // the song compiler accepts no higher number
    if (d == 1 && plays(drumSet, 1)) return vel*.2*hash(t, 100.*.9, .9)*doubleslope(t, .03, .1, .1);
    if (d == 2 && plays(drumSet, 2))
        return vel*vel*theta(Bprog)*exp(-80.*Bprog)*lpnoise(t, 11196.)
             + (vel + .17)*theta(Bprog)*exp(-70.*Bprog)*(2.*fract(12345.*t + .7*lpnoise(t, 17896.)) - 1.);
    if (d == 3 && plays(drumSet, 3))
        return vel*.6*(.6 + .25*_psq(4.*B))*hash(t, 100.*.3, 2.)*doubleslope(t, 0., .09, .05)*theta(Bprog)
             *exp(-1.3*Bprog);
    if (d == 5 && plays(drumSet, 5))
        return vel*protokick(t, 242., 55., .036, .088, .0666, 1.42, .01, .45, .1, .15, .5) + .66*P6(t);
    if (d == 6 && plays(drumSet, 6)) return vel*P6(t);
    if (d == 7 && plays(drumSet, 7)) return drum7(t, Bprog, vel, L, rel);
    if (d == 16 && plays(drumSet, 16))
        return vel*11.38*lpnoise(t, 1. + 6.77*t)*(smoothstep(0., 1e-3, t) - smoothstep(0., .023, t - .018));
    if (d == 17 && plays(drumSet, 17)) return vel*(.3 + .7*theta(Bprog)*exp(-10.*Bprog))*sinshape(K17(t), .6, 9.);
    if (d == 20 && plays(drumSet, 20)) return vel*K20(t);
    if (d == 21 && plays(drumSet, 21)) return vel*.57*K21(t);
    if (d == 22 && plays(drumSet, 22)) return vel*.42*K22(t);
    if (d == 23 && plays(drumSet, 23))
        return vel*(_sin(drop_phase(t, .04, 607., 288.))*exp(-t*4.5)*.46
                    + _sin(drop_phase(t*1076., .04, 607., 288.))*exp(-t*9.6)*.49);
    if (d == 26 && plays(drumSet, 26))
        return vel*(_sin(drop_phase(t, .02, 559., 252.))*exp(-t*5.5)*.4
                    + _sin(drop_phase(t*1444., .02, 559., 252.))*exp(-t*6.9)*.3);
    return 0.; // drum 0 only ducks (see the sidechain); other numbers are silent
}

// ---- Sequencer and mix. ----

// Frequency factor of a note's slide: starts near 1 + fac and glides along a parabola to 1 at Bslide
// beats, keeping the phase gained. Before the note's start the note is silent and no factor applies
// (the closed form divides by Bprog).
float slide_factor(float Bprog, float Bslide, float semitones)
{
    if (Bprog <= 0. || Bslide <= 0.) return 1.;
    float fac = semitones*log(2.)/12.;
    if (Bprog <= Bslide) {
        float help = 1. - Bprog/Bslide;
        return Bslide*(fhelp(fac) - help*fhelp(fac*help*help))/Bprog;
    }
    return 1. + Bslide*(fhelp(fac) - 1.)/Bprog;
}

// Release gate of a synthesizer note: full to note_off, then a smooth fall over the release; with
// no release it closes at note_off.
float release_gate(float B, float Boff, float rel)
{
    if (rel > 0.) return 1. - smoothstep(Boff - rel, Boff, B);
    return B < Boff ? 1. : 0.;
}

// ---- The passes. ----
// The general form (no definitions) computes every track of a frame in one pass and is the reference the tests
// compare with. The host draws the song with the same source made per pass (TRACK_NUMBER): the plan pass once,
// then for a run of blocks the passes of the tracks that can sound in it, each adding a track's notes to the sums
// of the tracks before it over the rows where that track can sound (the rows of one step may each get another
// track's pass) and copying the sums over the others, then the mix pass. The sums of a track kind's chain (sL, sR
// of the synthesizer tracks; dL, dR and the sidechain gain of the drum tracks) go from pass to pass in RGBA32F
// targets, so every sum is formed in the order and with the roundings of the general form, note by note.
const int GENERAL = -1, MIX_PASS = -2, PLAN_PASS = -3, COPY_SYNTH_PASS = -4, COPY_DRUMS_PASS = -5;
const bool SPECIALISED = TRACK_NUMBER >= 0;

// The plan (iPlan, PLAN_WIDTH texels wide): row 0 gives each track's kind, rows 1 to MAX_TRACKS whether a track
// can sound in a span of PLAN_SPAN frames and which of its drums can (row 1 + track, column span: see
// track_plan), the rows from PLAN_INDEX_ROW on the search index.
const int PLAN_WIDTH = 512, PLAN_SPAN = 16384, MAX_TRACKS = 32, PLAN_INDEX_ROW = 1 + MAX_TRACKS;

// Entry i of the search index: the running maxima of module ends per track, of note ends per pattern and of the
// ends of the notes' sounds as drum notes per pattern.
const int MOD_END_MAX_OFF = 0, NOTE_END_MAX_OFF = NMOD, DRUM_END_MAX_OFF = NMOD + NNOT;
float songIndex(int i) { return texelFetch(iPlan, ivec2(i % PLAN_WIDTH, PLAN_INDEX_ROW + i/PLAN_WIDTH), 0).x; }

// Window searches. Modules of a track and notes of a pattern are ordered by start. The general form scans
// from the first entry: an entry that has not started yet is processed when the scan stops at the first one,
// with B < 0 (silent). A track's pass halves: the running maxima of the ends in the index ascend with the
// entries, so each search counts the entries behind BT or B, which gives what the scan gives; the halving ends in
// its last pass (see play_track's loops).

// Last module that has started strictly before BT, or the track's first.
int upper_module(int tsep0, int tsep1, float BT)
{
    if (!SPECIALISED) {
        int m = tsep0;
        while (m < tsep1 - 1 && BT > mod_on(m + 1)) ++m;
        return m;
    }
    int lo = tsep0 + 1, hi = tsep1;
    if (lo < hi) do {
        int mid = (lo + hi)/2;
        if (BT > mod_on(mid)) lo = mid + 1;
        else hi = mid;
    } while (lo < hi);
    return lo - 1;
}

// First module whose end plus the release still lies ahead; the track's last module is never passed.
int lower_module(int tsep0, int tsep1, float BT, float rel)
{
    if (!SPECIALISED) {
        int m = tsep0;
        while (m < tsep1 - 1 && BT >= mod_off(m) + rel) ++m;
        return m;
    }
    int lo = tsep0, hi = tsep1 - 1;
    if (lo < hi) do {
        int mid = (lo + hi)/2;
        if (BT >= songIndex(MOD_END_MAX_OFF + mid) + rel) lo = mid + 1;
        else hi = mid;
    } while (lo < hi);
    return lo;
}

int upper_note(int psep0, int psep1, float B)
{
    if (!SPECIALISED) {
        int n = psep0;
        while (n < psep1 - 1 && B > note_on(n + 1)) ++n;
        return n;
    }
    int lo = psep0 + 1, hi = psep1;
    if (lo < hi) do {
        int mid = (lo + hi)/2;
        if (B > note_on(mid)) lo = mid + 1;
        else hi = mid;
    } while (lo < hi);
    return lo - 1;
}

int lower_note(int psep0, int psep1, float B, float rel)
{
    if (!SPECIALISED) {
        int n = psep0;
        while (n < psep1 - 1 && B >= note_off(n) + rel) ++n;
        return n;
    }
    int lo = psep0, hi = psep1 - 1;
    if (lo < hi) do {
        int mid = (lo + hi)/2;
        if (B >= songIndex(NOTE_END_MAX_OFF + mid) + rel) lo = mid + 1;
        else hi = mid;
    } while (lo < hi);
    return lo;
}

// First drum note of the pattern that can still sound at B (its end plus its drum's release lies ahead, and the
// drum's sound has not ended), or psep1 when none can; the general form processes them all.
int first_sounding_drum(int psep0, int psep1, float B)
{
    if (!SPECIALISED) return psep0;
    int lo = psep0, hi = psep1;
    if (lo < hi) do {
        int mid = (lo + hi)/2;
        if (B >= songIndex(DRUM_END_MAX_OFF + mid)) lo = mid + 1;
        else hi = mid;
    } while (lo < hi);
    return lo;
}

// Adds the notes of track trk that sound at song beat BT into sums (sL, sR, dL, dR) and lowers the
// sidechain gain for its drum 0 notes. syn is the track's instrument and drumSet has bit d for each drum d that
// it plays, both constants in a track's pass (the song compiler's list TRACKS), so that its program holds only
// its own code; the general form passes -1 for both and reads the instrument from the song data.
void play_track(int trk, int syn, int drumSet, float BT, inout vec4 sums, inout float sidechain)
{
    int tsep0 = trk_sep(trk);
    int tsep1 = trk_sep(trk + 1);
    // number is the instrument read from the song data, which the compiler cannot see: it chooses the parameters
    // of instruments 72, 75 and 76, which as constants would let the compiler rewrite their arithmetic (a
    // division by a constant becomes a multiplication) into sums that round unlike the general form's.
    int number = trk_syn(trk);
    if (syn < 0) syn = number;
    bool drums = syn == DRUM_INDEX;
    float norm = trk_norm(trk);
    // Running release: on a drum track every drum note sets it to its drum's release, so the lower
    // note search of a later module uses the release of the last drum note processed before it.
    float rel = trk_rel(trk);
    int modU = upper_module(tsep0, tsep1, BT);
    int modL = lower_module(tsep0, tsep1, BT, rel);

    // These loops, and those of a note's channels, end in their last pass: llvmpipe runs the passes of a loop until
    // no lane is left in it, so a loop that tests at the start of a pass runs one more, with every lane masked, to
    // find that all are done; for a note loop that is the cost of another note.
    int _mod = modL;
    if (_mod <= modU) do {
        float B = BT - mod_on(_mod); // beats since the module's start
        int ptn = mod_ptn(_mod);
        int psep0 = ptn_sep(ptn);
        int psep1 = ptn_sep(ptn + 1);
        int noteU = upper_note(psep0, psep1, B);
        int noteL = lower_note(psep0, psep1, B, rel);
        int first = noteL;
        if (drums) {
            // The notes from noteL on are processed, and the last of them sets the release that the next
            // module's search uses; those that can no longer sound add nothing and are left out.
            if (noteL <= noteU) rel = drum_rel(int(note_pitch(noteU)));
            first = max(noteL, first_sounding_drum(psep0, psep1, B));
        }

        int note = first;
        if (note <= noteU) do {
            int d = 0;
            if (drums) {
                d = int(note_pitch(note));
                rel = drum_rel(d);
            }
            float Bon = note_on(note);
            float Boff = note_off(note) + rel;
            float L = Boff - Bon;   // length with release, beats
            float tL = L*SPB;       // the same in seconds
            float Bprog = B - Bon;  // beats since the note's start
            float _t = Bprog*SPB;   // left channel, seconds since the note's start
            float _t2 = _t - stereo_delay;

            // A closed gate adds exactly 0, so a note outside its gate reads no further values; notes
            // behind a longer one, and whole modules within the release, are mostly such notes.
            float env;
            if (drums) {
                if (d == 0) {
                    // ducks the synthesizer sums: down to 1 - vel at the start, back up to 1 at the end;
                    // the eighth power is a plain power, positive before the start
                    float x = Bprog/(L - rel);
                    float x2 = x*x;
                    float x4 = x2*x2;
                    sidechain = min(sidechain, 1. - note_vel(note)*(clamp(1e4*Bprog, 0., 1.) - x4*x4));
                    continue;
                }
                env = norm*theta(Bprog)*theta(L - Bprog);
            } else {
                env = clamp(theta(Bprog)*release_gate(B, Boff, rel), 0., 1.);
            }
            if (env == 0.) continue;

            float vel = note_vel(note);
            float pan = note_pan(note);
            float amtL = clamp(1. - pan, 0., 1.);
            float amtR = clamp(1. + pan, 0., 1.);

            if (drums) {
                // One channel per pass (left from _t, right from _t2): one call site keeps the program small. The pass
                // count comes from the song data, so that the compiler unrolls nothing: unrolled, the left channel's
                // time would show as Bprog*SPB, and the drums' constants would be folded into it in some tracks'
                // programs and not in others, which rounds differently from the general form. The last pass ends the
                // loop (see the loops above); written as do-while, the loop showed the compiler ch == 0 in its first.
                int channels = number == DRUM_INDEX ? 2 : 0;
                vec2 hit = vec2(0.);
                for (int ch = 0; ch < channels; ++ch) {
                    float v = drum(drumSet, d, ch == 0 ? _t : _t2, B, Bprog, vel, L, rel);
                    if (ch == 0) hit.x = v;
                    else hit.y = v;
                    if (ch + 1 == channels) break;
                }
                sums.z += amtL*s_atan(env*hit.x);
                sums.w += amtR*s_atan(env*hit.y);
                continue;
            }

            float f = freqC1(note_pitch(note) + mod_transp(_mod));
            float slide = note_slide(note);
            if (abs(slide) > 1e-3) f *= slide_factor(Bprog, trk_slide(trk), slide);
            vec2 synth = vec2(0.);
            if (syn == 72 || syn == 75 || syn == 76) synth = strings(number, vec2(_t, _t2), B, BT, Bprog, f, vel, tL);
            else if (syn == 81) synth = syn81(vec2(_t, _t2), B, Bprog, f, L);
            else {
                // One channel per pass. The time reaches the instrument as a selection by the pass, and the pass
                // count comes from the song data, so the compiler unrolls nothing: a time it could see as
                // Bprog*SPB would let it fold the instrument's constants into SPB, which rounds differently from
                // the general form. Instrument 13 has no stereo delay: one pass gives both channels.
                int channels = number == 13 ? 1 : 2;
                for (int ch = 0; ch < channels; ++ch) {
                    synth[ch] = instrument(syn, number, ch == 0 ? _t : _t2, B, BT, Bprog, f, vel, L, tL, rel);
                    if (ch + 1 == channels) break;
                }
                if (channels == 1) synth.y = synth.x;
            }
            sums.x += amtL*s_atan(norm*env*synth.x);
            sums.y += amtR*s_atan(norm*env*synth.y);
        } while (++note <= noteU);
    } while (++_mod <= modU);
}

// The stereo frame from the sums of every track: the sidechain gain ducks only the synthesizer sums, also those
// of tracks summed before the drums.
vec2 mixdown(vec4 sums, float sidechain)
{
    return vec2(s_atan(sidechain*sums.x + sums.z), s_atan(sidechain*sums.y + sums.w));
}

// The stereo frame at song beat BT: every track, then the mix.
vec2 song_at(float BT)
{
    vec4 sums = vec4(0.); // sL, sR, dL, dR
    float sidechain = 1.;
    for (int trk = 0; trk < NTRK; ++trk) play_track(trk, -1, -1, BT, sums, sidechain);
    return mixdown(sums, sidechain);
}

// The song does not loop: past the arrangement the beat keeps growing and the tracks fall silent.
vec2 mainSynth(float time) { return song_at(BPS*time); }

vec2 mainSound(float t) { return mainSynth(t); }

// Seconds of the sample a pixel holds: the integer-valued index first (exact below 2^24), then one
// division. Pixel (x, y) of the block holds sample iBlockOffset + x + y*iTexSize.
float sample_time(vec2 fragCoord)
{
    return (iBlockOffset + (fragCoord.x - .5) + (fragCoord.y - .5)*float(iTexSize))/iSampleRate;
}

// Both channels as unsigned 16-bit words around 32767.5, floored (silence gives 32767); the bytes are
// low then high of the left word, low then high of the right word.
vec4 encode(vec2 y)
{
    vec2 v = floor((.5 + .5*y)*65535.);
    vec2 low = mod(v, 256.)/255.;
    vec2 high = floor(v/256.)/255.;
    return vec4(low.x, high.x, low.y, high.y);
}

// ---- The passes' entry. ----

// The instrument and the drum set of track trk, from the song compiler's list; -1 for both outside the list.
#define TRACK(t, s, d) if (trk == t) { syn = s; drumSet = d; }
void track_kind(int trk, out int syn, out int drumSet)
{
    syn = -1;
    drumSet = -1;
    TRACKS
}

// Whether track trk has a note that can sound (or duck) in span `span` of the song (PLAN_SPAN frames), in x: a
// note adds nothing before its start and after its end plus its release. A sixteenth of a beat of margin covers
// the rounding of the beat of each sample. For a drum track, y and z hold the bits of the drums with a sound
// (all but drum 0) that can sound in the span, 0 to 15 and 16 on: a note outside its envelope adds exactly 0 and
// calls no drum, so a pass over the span needs no other drum's code.
vec4 track_plan(int trk, int span)
{
    int syn, drumSet;
    track_kind(trk, syn, drumSet);
    if (trk >= NTRK) return vec4(0.);
    bool drums = syn == DRUM_INDEX;
    float frames = float(PLAN_SPAN);
    float first = BPS*(float(span)*frames/iSampleRate) - .0625;
    float last = BPS*((float(span) + 1.)*frames/iSampleRate) + .0625;
    bool sounds = false;
    int sounding = 0;
    for (int m = trk_sep(trk); m < trk_sep(trk + 1); ++m) {
        float on = mod_on(m);
        int ptn = mod_ptn(m);
        for (int n = ptn_sep(ptn); n < ptn_sep(ptn + 1); ++n) {
            int d = int(note_pitch(n));
            float rel = drums ? drum_rel(d) : trk_rel(trk);
            if (on + note_on(n) < last && on + note_off(n) + rel > first) {
                if (!drums) return vec4(1., 0., 0., 0.);
                sounds = true;
                if (d > 0 && d <= MAX_DRUM) sounding |= 1 << d;
            }
        }
    }
    return vec4(sounds ? 1. : 0., float(sounding & 65535), float(sounding >> 16), 0.);
}

// Entry i of the search index, computed from the song data as the searches compare: a drum's release comes
// from the table or, for the drum after it, the zero word. Drums 6 and 16 are exactly 0 well before their
// release ends: drum 6's click decays as exp(-100 t) with no tail (0 in single precision from 0.88 s), drum 16
// closes its envelope at 0.041 s; their sounds end half a beat and a twentieth of a beat after their starts.
float index_entry(int i)
{
    float end = -1e30;
    if (i < NMOD) {
        int first = 0;
        for (int trk = 0; trk < NTRK; ++trk)
            if (trk_sep(trk) <= i) first = trk_sep(trk);
        for (int m = first; m <= i; ++m) end = max(end, mod_off(m));
        return end;
    }
    i -= NMOD;
    bool drumEnds = i >= NNOT;
    if (drumEnds) i -= NNOT;
    if (i >= NNOT) return 0.;
    int first = 0;
    for (int ptn = 0; ptn < NPTN; ++ptn)
        if (ptn_sep(ptn) <= i) first = ptn_sep(ptn);
    for (int n = first; n <= i; ++n) {
        float noteEnd = note_off(n);
        int d = int(note_pitch(n));
        if (drumEnds && note_pitch(n) >= 0. && d <= NDRM) {
            noteEnd += drum_rel(d);
            if (d == 6) noteEnd = min(noteEnd, note_on(n) + .5);
            if (d == 16) noteEnd = min(noteEnd, note_on(n) + .05);
        }
        end = max(end, noteEnd);
    }
    return end;
}

// Texel (x, y) of the plan: in row 0 the kind of track x (1 for a drum track) and the number of tracks.
vec4 plan(ivec2 texel)
{
    if (texel.y == 0) {
        int syn, drumSet;
        track_kind(texel.x, syn, drumSet);
        return vec4(syn == DRUM_INDEX ? 1. : 0., float(NTRK), 0., 0.);
    }
    if (texel.y <= MAX_TRACKS) return track_plan(texel.y - 1, texel.x);
    return vec4(index_entry((texel.y - PLAN_INDEX_ROW)*PLAN_WIDTH + texel.x));
}

// A chain's texel: its two sums in x and y and, in the drum chain, the sidechain gain in z; w is 1 once a track's
// pass has written it (the host clears the chains to 0 for each run of blocks: the sums of no track, and a gain
// of 1).
float sidechain_of(vec4 drumChain) { return drumChain.w > 0. ? drumChain.z : 1.; }

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    if (TRACK_NUMBER == GENERAL) {
        gl_FragColor = encode(mainSound(sample_time(gl_FragCoord.xy)));
    } else if (TRACK_NUMBER == MIX_PASS) {
        vec4 synthChain = texelFetch(iSynthSums, texel, 0), drumChain = texelFetch(iDrumSums, texel, 0);
        gl_FragColor = encode(mixdown(vec4(synthChain.xy, drumChain.xy), sidechain_of(drumChain)));
    } else if (TRACK_NUMBER == PLAN_PASS) {
        gl_FragColor = plan(texel);
    } else if (TRACK_NUMBER == COPY_SYNTH_PASS) {
        gl_FragColor = texelFetch(iSynthSums, texel, 0);
    } else if (TRACK_NUMBER == COPY_DRUMS_PASS) {
        gl_FragColor = texelFetch(iDrumSums, texel, 0);
    } else {
        int syn, drumSet;
        track_kind(TRACK_NUMBER, syn, drumSet);
        drumSet &= DRUM_SUBSET;
        bool drums = syn == DRUM_INDEX;
        vec4 chain = drums ? texelFetch(iDrumSums, texel, 0) : texelFetch(iSynthSums, texel, 0);
        vec4 sums = drums ? vec4(0., 0., chain.xy) : vec4(chain.xy, 0., 0.);
        float sidechain = sidechain_of(chain);
        play_track(TRACK_NUMBER, syn, drumSet, BPS*sample_time(gl_FragCoord.xy), sums, sidechain);
        gl_FragColor = drums ? vec4(sums.zw, sidechain, 1.) : vec4(sums.xy, 0., 1.);
    }
}
