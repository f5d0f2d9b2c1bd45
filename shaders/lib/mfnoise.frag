#version 130
// Octaves of lfnoise from frequency d upward, doubling while below b, amplitude factor e per octave,
// divided by the sum of the amplitudes used. Needs 0 < d < b and e != 1.

void lfnoise(in vec2 t, out float n);

void mfnoise(in vec2 x, in float d, in float b, in float e, out float n)
{
    n = 0.;
    float amplitude = 1., count = 0., octave;
    for(float f = d; f < b; f *= 2.)
    {
        lfnoise(f*x, octave);
        n += amplitude*octave;
        amplitude *= e;
        count += 1.;
    }
    n *= (1.-e)/(1.-pow(e, count));
}
