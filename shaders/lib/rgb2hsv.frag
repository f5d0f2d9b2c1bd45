#version 130
// RGB to HSV with the hue in radians, [0, 2pi); a maximum shared by two channels counts as the earlier one.
const float pi = acos(-1.);

void rgb2hsv(in vec3 rgb, out vec3 hsv)
{
    float MAX = max(rgb.r, max(rgb.g, rgb.b)),
        MIN = min(rgb.r, min(rgb.g, rgb.b)),
        K = MAX-MIN;

    if(MAX == MIN) hsv.x = 0.;
    else if(MAX == rgb.r) hsv.x = pi/3.*(rgb.g-rgb.b)/K;
    else if(MAX == rgb.g) hsv.x = pi/3.*(2.+(rgb.b-rgb.r)/K);
    else hsv.x = pi/3.*(4.+(rgb.r-rgb.g)/K);
    hsv.x = mod(hsv.x, 2.*pi);

    hsv.y = MAX == 0. ? 0. : K/MAX;
    hsv.z = MAX;
}
