#version 130
// Stand-in until the text overlay is written: shows the processed scene picture unchanged.
uniform float iTime;
uniform vec2 iResolution;
uniform sampler2D iChannel0;   // the post-processed picture
uniform sampler2D iFont;
uniform float iFontWidth;

void main()
{
    gl_FragColor = vec4(texture(iChannel0, gl_FragCoord.xy/iResolution).rgb, 1.);
}
