#version 130
// HSV to RGB with the hue in radians, [0, 2pi]; saturation and value in [0, 1].
const float pi = acos(-1.);

void hsv2rgb(in vec3 hsv, out vec3 rgb)
{
    float K = hsv.y*hsv.z,      // chroma
        H = hsv.x/pi*3.,        // sextant, 0 to 6
        X = K*(1.-abs(mod(H,2.)-1.));
    // each sextant is closed at its upper end
    if(H <= 1.) rgb = vec3(K,X,0.);
    else if(H <= 2.) rgb = vec3(X,K,0.);
    else if(H <= 3.) rgb = vec3(0.,K,X);
    else if(H <= 4.) rgb = vec3(0.,X,K);
    else if(H <= 5.) rgb = vec3(X,0.,K);
    else rgb = vec3(K,0.,X);
    rgb += hsv.z-K;
}
