#version 130
// Hash of a 2D point into [0, 1).

void rand(in vec2 x, out float n)
{
    x += 400.;
    n = fract(sin(dot(x, vec2(12.9898, 78.233)))*43758.5453);
}
