// Text at the 40 x 25 character grid: the cursor, the text colour, and
// printing with the fit rule and line ends.
#include "platform/pacing.h"
#include "platform/pixels.h"
#include "platform/screen.h"

namespace {

constexpr int text_rows = 25, text_columns = 40;

}  // namespace

void locate_cursor(Whole row, Whole column) {
  platform::count_call();
  if (row.value() < 1 || row.value() > text_rows || column.value() < 1 || column.value() > text_columns)
    platform::stop("Illegal function call");
  screen.cursor = {row.value(), column.value()};
}

void set_text_colour(Whole colour) {
  platform::count_call();
  screen.text_colour = platform::colour_index(colour);
}
