// The studio's panel in Dear ImGui (its SDL2 and OpenGL 3 backends, GLSL #version 130 in the compatibility
// context): time, scene, beat and bar, frame and pass times, a timeline strip of the whole demo to seek on, the
// transport, the soundtrack's render progress and what went wrong in the sources.
#pragma once

union SDL_Event;

void startPanel();
// Hands an event to the panel first; true when the panel takes it (typing in a field, a click on the panel).
bool panelTakes(const SDL_Event& event);
// Builds the panel for this frame and draws it over the picture. frameSeconds: wall time of the last frame.
void drawPanel(double frameSeconds);
// Puts the keyboard into the panel's time field (the key that jumps to a typed time) with the next panel frame;
// until then keys wait, so that what is typed after that key lands in the field.
void focusTypedTime();
bool panelAwaitsKeys();
