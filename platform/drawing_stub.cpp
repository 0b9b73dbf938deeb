// Placeholder until the drawing and text services land.
#include "platform/pacing.h"
#include "platform/screen.h"
#include "platform/services.h"

void draw_circle(Whole, Whole, float, Whole) {}
void draw_circle(Whole, Whole, float, Whole, float) {}
void flood_fill(Whole, Whole, Whole) {}
void flood_fill(Whole, Whole, Whole, Whole) {}
void grab_block(Whole, Whole, Whole, Whole, BlockArray) {}
void put_block(Whole, Whole, ConstBlockArray) {}

