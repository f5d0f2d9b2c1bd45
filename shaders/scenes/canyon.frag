#version 130
// Stand-in until the scene is written: a black picture.
uniform float iTime;
uniform vec2 iResolution;

void main()
{
    gl_FragColor = vec4(0., 0., 0., 1.);
}
