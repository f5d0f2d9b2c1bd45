// The overlay's font read from its texture (iFont) rather than compiled in: the include that the party build
// gives overlay.frag in place of the font compiler's, which makes its smallest form.
#define FONT_FROM_TEXTURE 1
const vec4 fontValues4[1] = vec4[1](vec4(0.)); // never read
#define FONT_HAS_ARCS true
