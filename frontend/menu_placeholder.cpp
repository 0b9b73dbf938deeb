// Placeholder until the menu lands.
#include "frontend/menu.h"

void run_menu() {}
void draw_menu_screen() {}
