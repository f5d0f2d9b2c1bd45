#version 130
// Stand-in until the synthesizer is written: every pixel zero.
uniform float iBlockOffset;
uniform float iSampleRate;
uniform int iTexSize;
uniform float iVolume;
uniform sampler2D iSequence;
uniform float iSequenceWidth;

void main()
{
    gl_FragColor = vec4(0.);
}
