#pragma once

// Programs the game's own palette entries over the default palette: the green
// ramp 201..207, the dark rings 208 and 209, the frame 210, the badge and stud
// shades 101..105, and 16 as black, the stencil colour.
void set_palette_colours();
