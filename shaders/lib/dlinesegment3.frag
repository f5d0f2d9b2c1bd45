#version 130
// Distance to the 3D segment p1-p2 (p1 != p2).

void dlinesegment3(in vec3 x, in vec3 p1, in vec3 p2, out float d)
{
    vec3 a = p2-p1;
    float u = clamp(dot(x-p1, a)/dot(a,a), 0., 1.);
    d = length(x-mix(p1, p2, u));
}
