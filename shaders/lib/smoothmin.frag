// Polynomial smooth minimum of a and b with blend width k > 0; exactly min(a, b) when |a - b| >= k.

void smoothmin(in float a, in float b, in float k, out float dst)
{
    float h = max(k-abs(a-b), 0.)/k;
    dst = min(a, b)-h*h*h*k/6.;
}
