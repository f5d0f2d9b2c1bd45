#version 130
// The party build's synthesizer: the general form of synth.frag as it was before its speed work, drawn whole in
// one pass, which compresses small enough for the 24 KB program. minified_shaders_play_and_draw_alike checks that
// it plays what synth.frag plays, word for word.
#include "song_layout.glsl"
// The synthesizer: one fragment computes one stereo sample frame of the song from the song data in
// iSequence. Stateless: a frame is a pure function of its time in seconds; noise is a hash of time.
// The song compiler writes the include: the song's counts and offsets, and the constants the two share
// (DRUM_INDEX, the instrument number of a drum track; MAX_DRUM, the highest drum number).

uniform float iBlockOffset;   // index of the block's first sample
uniform float iSampleRate;    // samples per second
uniform int iTexSize;         // side of the sound target: samples per pixel row
uniform float iVolume;        // set by the host; the level is fixed by the mix below
uniform sampler2D iSequence;  // song data, two binary16 words per texel
uniform float iSequenceWidth; // side of the song data texture in texels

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
float _sq_(float a, float pwm) { return sign(2.*fract(a) - 1. + pwm); }
float _psq(float a) { return clip(50.*_sin(a)); }
float _tri(float a) { return 4.*abs(fract(a) - .5) - 1.; }

// Hz of a pitch in semitones above C1 (32.7 Hz).
float freqC1(float note) { return 32.7*pow(2., note/12.); }

float minus1hochN(int n) { return 1. - 2.*float(n % 2); }
float minus1hochNminus1halbe(int n) { return round(sin(.5*PI*float(n))); }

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

// Amplitude of partial N of the basic waveforms.
float comp_SAW(int N, float inv_N) { return inv_N*minus1hochN(N); }
float comp_TRI(int N, float inv_N) { return N % 2 == 0 ? 0. : inv_N*inv_N*minus1hochNminus1halbe(N); }
float comp_SQU(int N, float inv_N, float PW)
{
    return N % 2 == 0 ? 0. : inv_N*(1. - minus1hochNminus1halbe(N))*_sin(PW);
}
float comp_HAE(int N, float inv_N, float PW)
{
    return N % 2 == 0 ? 0. : inv_N*(minus1hochN(N)*_sin(PW*float(N) + .25) - 1.);
}

// Saw at MIX -1, triangle at 0, square between, towards the HAE shape from 1 to 2.
float comp_mix(int N, float MIX, float PW)
{
    float inv_N = 1./float(N);
    if (MIX < 0.) return (MIX + 1.)*comp_TRI(N, inv_N) + (-MIX)*comp_SAW(N, inv_N);
    if (MIX < 1.) return MIX*comp_TRI(N, inv_N) + (1. - MIX)*comp_SQU(N, inv_N, PW);
    return (MIX - 1.)*comp_HAE(N, inv_N, PW) + (2. - MIX)*comp_SQU(N, inv_N, PW);
}

// Additive oscillator with a low-pass and a resonance; the first negligible partial ends the sum,
// which is what keeps high, strongly filtered partials from costing time.
float MADD(float t, float f, float p0, int NMAX, int NINC, float MIX, float CO, float NDECAY, float RES, float RES_Q,
           float DET, float PW, int keyF)
{
    float INR = keyF == 1 ? 1./CO : f/CO;
    float IRESQ = keyF == 1 ? 1./RES_Q : 1./(RES_Q*f);
    float p = f*t;
    float ret = 0.;
    for (int N = 1; N <= NMAX; N += NINC) {
        float c = comp_mix(N, MIX, PW);
        float r = (float(N)*f - CO)*IRESQ;
        float filter_N = inversesqrt(1. + pow(float(N)*INR, NDECAY)) + RES*exp(-r*r); // (1 + (N INR)^NDECAY)^-1/2
        if (abs(filter_N*c) < 1e-6) break;
        ret += c*filter_N*(_sin_(float(N)*p, p0) + _sin_(float(N)*p*(1. + DET), p0));
    }
    return s_atan(ret);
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
        ret += comp_mix(N, MIX, PW)*exp(-r*r)*(_sin_(float(N)*p, p0) + _sin_(float(N)*p*(1. + DET), p0));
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
float additive_voice(float t, float f, float tL, float CO, float gMain, float gSub, float A, float Rmain, float Rsub,
                     float MIX, float NDECAY, float RES, float RES_Q, float DET, float PW)
{
    return gMain*env_AHDSR(t, tL, A, 0., .1, 1., Rmain)
             *waveshape(MADD(t, f, 0., 256, 1, MIX, CO, NDECAY, RES, RES_Q, DET, PW, 0), PW, .1, .5, .2, .5, .6)
         + gSub*env_AHDSR(t, tL, A, 0., .1, 1., Rsub)
             *MADD(t, .501*f, 0., 64, 1, MIX, CO, NDECAY, RES, RES_Q, DET, .2*PW, 0);
}

// Instrument 75 swells in over 1.19701 (.601 - vel) beats; a louder note starts at full level.
float fade75(float Bprog, float vel)
{
    float fade = 1.19701*(.6 - vel + 1e-3);
    return fade > 0. ? smoothstep(0., fade, Bprog) : 1.;
}

// Instruments 72, 75 and 76: the two-layer voice with each one's cutoff sweep, gains, envelope and filter.
float strings(int syn, float t, float B, float BT, float Bprog, float f, float vel, float tL)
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

// Two trains of echoes: taps 0-4 (delay in beats, gain) .133 apart, taps 5-10 .0866 apart. Each echo
// lasts .3 of the note's own length and fades over .066 beats; a closed echo adds exactly 0.
float syn79(float t, float B, float Bprog, float f, float vel, float L, float tL, float rel)
{
    float train1 = 0., train2 = 0.;
    for (int i = 0; i < 11; ++i) {
        float d = i == 0 ? 0. : i == 1 ? .133 : i == 2 ? .266 : i == 3 ? .399 : i == 4 ? .532
                : i == 5 ? 0. : i == 6 ? .0866 : i == 7 ? .1732 : i == 8 ? .2598 : i == 9 ? .3464 : .433;
        float g = i == 0 ? 1. : i == 1 ? .53 : i == 2 ? .28 : i == 3 ? .15 : i == 4 ? .079
                : i == 5 ? 1. : i == 6 ? .43 : i == 7 ? .19 : i == 8 ? .082 : i == 9 ? .036 : .016;
        float e = env_limit_length(Bprog - d, .3*(L - rel), .066);
        if (e == 0.) continue;
        float tap = g*e*voice79(t - SPB*d, B, f, vel, tL);
        if (i < 5) train1 += tap;
        else train2 += tap;
    }
    return .5*train1 + .5*train2;
}

float syn80(float t, float B, float BT, float Bprog, float f, float vel, float L)
{
    return syn80_volume(BT)*(vel*waveshape(QFM(t, f, 0., .00787*15., .00787*122., .00787*39., .00787*53., .5, 1.,
                                               1.001, 1., .00787*81., .00787*81., .00787*57., .00787*87., 9.),
                                           .5 + .5*_sin(.4*B), .05, .46, .3, .7, .8)
                                 *env_AHDSR(Bprog, L, .2, 0., .01, 1., .05) // in beats
                             + vel*clip((1. + 2.)*_sin(f*t)));
}

float syn81(float t, float B, float Bprog, float f, float L)
{
    float m = .55 + .4*clip((1. + 1.)*_sin(4.*B)); // stepped modulation
    float e = env_AHDSR(Bprog, L, .014, 0., .01, 1., .006); // in beats
    // NINC 2: odd partials only
    return e*sinshape(MADD(t, .5*f, 0., 256, 2, 1. + .9*m, 1344. + 712.*_sin_(2.*B, .4), 15., 7.13, 7.25, .015,
                           .4*m, 0), 1., 3.)
         + .8*clip((1. + .5)*_sin(.499*f*t))
         + e*.4*_sq_(1.01*f*t, .95);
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

// One channel of instrument syn; a number without a case is silent.
float instrument(int syn, float t, float B, float BT, float Bprog, float f, float vel, float L, float tL, float rel)
{
    if (syn == 0) return _sin(f*t);
    if (syn == 13) return syn13(t, f, vel, tL);
    if (syn == 72 || syn == 75 || syn == 76) return strings(syn, t, B, BT, Bprog, f, vel, tL);
    if (syn == 78) return syn78(t, Bprog, f, vel);
    if (syn == 79) return syn79(t, B, Bprog, f, vel, L, tL, rel);
    if (syn == 80) return syn80(t, B, BT, Bprog, f, vel, L);
    if (syn == 81) return syn81(t, B, Bprog, f, L);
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

// Seven echoes of the blip, half a beat apart; a closed echo adds exactly 0.
float drum7(float t, float Bprog, float vel, float L, float rel)
{
    float taps = 0.;
    for (int i = 0; i < 7; ++i) {
        float d = .5*float(i);
        float g = i == 0 ? 1. : i == 1 ? .31 : i == 2 ? .097 : i == 3 ? .030 : i == 4 ? .0094 : i == 5 ? .0029 : .0009;
        float b = Bprog - d;
        float e = env_limit_length(b, .34*(L - rel), .29);
        if (e == 0.) continue;
        float q = q7(t - SPB*d);
        float p = (2.*fract(30.*q + .4) - 1.) + clip((1. + 1.)*lpnoise(q, 666.)) + _sin(1666.*q);
        taps += g*e*_sin_((400. + 1111.*theta(b)*exp(-1.45*b))*q, p);
    }
    return vel*.4*env_AHDSR(Bprog, L, .09, 0., .1, 1., 0.)*taps;
}

float drum(int d, float t, float B, float Bprog, float vel, float L, float rel)
{
    if (d > MAX_DRUM) return 0.; // the song compiler accepts no higher number
    if (d == 1) return vel*.2*hash(t, 100.*.9, .9)*doubleslope(t, .03, .1, .1);
    if (d == 2)
        return vel*vel*theta(Bprog)*exp(-80.*Bprog)*lpnoise(t, 11196.)
             + (vel + .17)*theta(Bprog)*exp(-70.*Bprog)*(2.*fract(12345.*t + .7*lpnoise(t, 17896.)) - 1.);
    if (d == 3)
        return vel*.6*(.6 + .25*_psq(4.*B))*hash(t, 100.*.3, 2.)*doubleslope(t, 0., .09, .05)*theta(Bprog)
             *exp(-1.3*Bprog);
    if (d == 5) return vel*protokick(t, 242., 55., .036, .088, .0666, 1.42, .01, .45, .1, .15, .5) + .66*P6(t);
    if (d == 6) return vel*P6(t);
    if (d == 7) return drum7(t, Bprog, vel, L, rel);
    if (d == 16) return vel*11.38*lpnoise(t, 1. + 6.77*t)*(smoothstep(0., 1e-3, t) - smoothstep(0., .023, t - .018));
    if (d == 17) return vel*(.3 + .7*theta(Bprog)*exp(-10.*Bprog))*sinshape(K17(t), .6, 9.);
    if (d == 20) return vel*K20(t);
    if (d == 21) return vel*.57*K21(t);
    if (d == 22) return vel*.42*K22(t);
    if (d == 23)
        return vel*(_sin(drop_phase(t, .04, 607., 288.))*exp(-t*4.5)*.46
                    + _sin(drop_phase(t*1076., .04, 607., 288.))*exp(-t*9.6)*.49);
    if (d == 26)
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

// Window searches. Modules of a track and notes of a pattern are ordered by start; the searches
// stop at the first entry, so an entry that has not started yet is processed, with B < 0 (silent).

// Last module that has started strictly before BT, or the track's first.
int upper_module(int tsep0, int tsep1, float BT)
{
    int m = tsep0;
    while (m < tsep1 - 1 && BT > mod_on(m + 1)) ++m;
    return m;
}

// First module whose end plus the release still lies ahead; the track's last module is never passed.
int lower_module(int tsep0, int tsep1, float BT, float rel)
{
    int m = tsep0;
    while (m < tsep1 - 1 && BT >= mod_off(m) + rel) ++m;
    return m;
}

int upper_note(int psep0, int psep1, float B)
{
    int n = psep0;
    while (n < psep1 - 1 && B > note_on(n + 1)) ++n;
    return n;
}

int lower_note(int psep0, int psep1, float B, float rel)
{
    int n = psep0;
    while (n < psep1 - 1 && B >= note_off(n) + rel) ++n;
    return n;
}

// Adds the notes of track trk that sound at song beat BT into sums (sL, sR, dL, dR) and lowers the
// sidechain gain for its drum 0 notes.
void play_track(int trk, float BT, inout vec4 sums, inout float sidechain)
{
    int tsep0 = trk_sep(trk);
    int tsep1 = trk_sep(trk + 1);
    int syn = trk_syn(trk);
    bool drums = syn == DRUM_INDEX;
    float norm = trk_norm(trk);
    // Running release: on a drum track every drum note sets it to its drum's release, so the lower
    // note search of a later module uses the release of the last drum note processed before it.
    float rel = trk_rel(trk);
    int modU = upper_module(tsep0, tsep1, BT);
    int modL = lower_module(tsep0, tsep1, BT, rel);

    for (int _mod = modL; _mod <= modU; ++_mod) {
        float B = BT - mod_on(_mod); // beats since the module's start
        int ptn = mod_ptn(_mod);
        int psep0 = ptn_sep(ptn);
        int psep1 = ptn_sep(ptn + 1);
        int noteU = upper_note(psep0, psep1, B);
        int noteL = lower_note(psep0, psep1, B, rel);

        for (int note = noteL; note <= noteU; ++note) {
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
                // one channel per pass (left from _t, right from _t2): one call site keeps the program small
                vec2 hit = vec2(0.);
                for (int ch = 0; ch < 2; ++ch) {
                    float v = drum(d, ch == 0 ? _t : _t2, B, Bprog, vel, L, rel);
                    if (ch == 0) hit.x = v;
                    else hit.y = v;
                }
                sums.z += amtL*s_atan(env*hit.x);
                sums.w += amtR*s_atan(env*hit.y);
                continue;
            }

            float f = freqC1(note_pitch(note) + mod_transp(_mod));
            float slide = note_slide(note);
            if (abs(slide) > 1e-3) f *= slide_factor(Bprog, trk_slide(trk), slide);
            vec2 synth = vec2(0.);
            for (int ch = 0; ch < 2; ++ch) {
                if (ch == 1 && syn == 13) { // no stereo delay: the image comes from the pan alone
                    synth.y = synth.x;
                    break;
                }
                float v = instrument(syn, ch == 0 ? _t : _t2, B, BT, Bprog, f, vel, L, tL, rel);
                if (ch == 0) synth.x = v;
                else synth.y = v;
            }
            sums.x += amtL*s_atan(norm*env*synth.x);
            sums.y += amtR*s_atan(norm*env*synth.y);
        }
    }
}

// The stereo frame at song beat BT: every track, then the mix. The sidechain gain ducks only the
// synthesizer sums, also those of tracks summed before the drums.
vec2 song_at(float BT)
{
    vec4 sums = vec4(0.); // sL, sR, dL, dR
    float sidechain = 1.;
    for (int trk = 0; trk < NTRK; ++trk) play_track(trk, BT, sums, sidechain);
    return vec2(s_atan(sidechain*sums.x + sums.z), s_atan(sidechain*sums.y + sums.w));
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

void main()
{
    gl_FragColor = encode(mainSound(sample_time(gl_FragCoord.xy)));
}
