// Extrusion of a 2D region over |z| <= h/2. d2d is positive inside the region (callers pass a negated 2D
// distance); the result is 0 inside the solid and the distance to it outside.

void zextrude(in float z, in float d2d, in float h, out float d)
{
    vec2 w = vec2(-d2d, abs(z)-0.5*h);
    d = length(max(w, vec2(0.)));
}
