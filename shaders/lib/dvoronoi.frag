#version 130
// Distance to the nearest Voronoi cell border on the unit lattice (at most 1) and the nearest feature point.
// Feature points lie on the diagonal of their cell; on ties the earlier point in loop order wins.
const vec3 c = vec3(1.,0.,-1.);

void rand(in vec2 x, out float n);

void dvoronoi(in vec2 x, out float d, out vec2 z)
{
    vec2 y = floor(x),
        pf = c.yy, p;
    float dmin = 10., h;
    for(int i=-1; i<=1; ++i)
        for(int j=-1; j<=1; ++j)
        {
            vec2 cell = y+vec2(float(i), float(j));
            rand(cell, h);
            p = cell+h;
            float dp = length(x-p);
            if(dp < dmin)
            {
                dmin = dp;
                pf = p;
            }
        }

    d = 1.;
    for(int i=-1; i<=1; ++i)
        for(int j=-1; j<=1; ++j)
        {
            vec2 cell = y+vec2(float(i), float(j));
            rand(cell, h);
            p = cell+h;
            vec2 o = p-pf;
            if(dot(o,o) == 0.) continue; // pf itself has no bisector
            d = min(d, length(.5*o-dot(x-pf, o)/dot(o,o)*o));
        }
    z = pf;
}
