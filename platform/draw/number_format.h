// How print_number writes a number: up to 7 significant digits, a blank or
// "-" in front and one blank after, in E-form when it would not fit 7 places.
#pragma once

#include <string>

std::string format_number(float value);
