#version 130
// Signed distance to the rectangle of half-extents b centred on the origin; negative inside.
const vec3 c = vec3(1.,0.,-1.);

void dbox(in vec2 x, in vec2 b, out float d)
{
    vec2 q = abs(x)-b;
    d = length(max(q,c.yy))+min(max(q.x,q.y),0.);
}
