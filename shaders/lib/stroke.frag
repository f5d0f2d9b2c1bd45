// Band of half-width s around the zero set of d0; a negative s gives an empty band.

void stroke(in float d0, in float s, out float d)
{
    d = abs(d0)-s;
}
