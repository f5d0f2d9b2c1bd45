// Unit normal of the program's scene from forward differences with step dx. The last evaluation of scene is
// at x + dx*(0,0,1), so any globals it writes keep that point's values.
const vec3 c = vec3(1.0, 0.0, -1.0);

void scene(in vec3 x, out vec2 s);

void normal(in vec3 x, out vec3 n, in float dx)
{
    vec2 s0, sx, sy, sz;
    scene(x, s0);
    scene(x+dx*c.xyy, sx);
    scene(x+dx*c.yxy, sy);
    scene(x+dx*c.yyx, sz);
    n = normalize(vec3(sx.x-s0.x, sy.x-s0.x, sz.x-s0.x));
}
