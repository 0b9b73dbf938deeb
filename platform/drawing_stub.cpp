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
void print_text(const std::string&, bool) {}
void print_number(float, bool) {}

Text char_text(Whole code) { return Text(1, static_cast<char>(code.value())); }
Text left_part(const Text& text, Whole) { return text; }
Text right_part(const Text& text, Whole) { return text; }
Text middle_part(const Text& text, Whole, Whole) { return text; }
int text_length(const Text& text) { return static_cast<int>(text.size()); }
double text_value(const Text&) { return 0; }
float whole_part(float value) { return value; }
