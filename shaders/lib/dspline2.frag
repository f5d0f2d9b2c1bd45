#version 130
// Distance to the quadratic Bezier curve p0, p1 (control), p2, from the closed-form roots of the cubic whose
// solutions are the stationary points of the squared distance. Needs p1 != (p0+p2)/2.
const vec3 c = vec3(1.,0.,-1.);
const float pi = acos(-1.);

// Distance from x to the curve point at parameter t, clamped to the curve's ends.
float dist2(vec2 p0, vec2 p1, vec2 p2, vec2 x, float t)
{
    t = clamp(t, 0., 1.);
    return length(x-(1.-t)*(1.-t)*p0-2.*(1.-t)*t*p1-t*t*p2);
}

void dspline2(in vec2 x, in vec2 p0, in vec2 p1, in vec2 p2, out float ds)
{
    vec2 E = x-p0, F = p2-2.*p1+p0, G = p1-p0;
    float FF = dot(F,F);
    vec3 ai = vec3(3.*dot(G,F), 2.*dot(G,G)-dot(E,F), -dot(E,G))/FF;

    // depressed cubic
    float tau = ai.x/3., P = ai.y-tau*ai.x, Q = -tau*(tau*tau+P)+ai.z, D = .25*Q*Q+P*P*P/27.;

    if(D > 0.) // one real root
    {
        vec2 k = -.5*Q*c.xx+sqrt(D)*c.xz;
        vec2 m = sign(k)*pow(abs(k), c.xx/3.);
        ds = dist2(p0, p1, p2, x, m.x+m.y-tau);
    }
    else // three real roots
    {
        float s = sqrt(-4./3.*P),
            phi = acos(-.5*Q*sqrt(-27./(P*P*P)))/3.;
        vec3 u = vec3(-s*cos(phi+pi/3.), s*cos(phi), -s*cos(phi-pi/3.))-tau;
        ds = min(dist2(p0, p1, p2, x, u.x), min(dist2(p0, p1, p2, x, u.y), dist2(p0, p1, p2, x, u.z)));
    }
}
