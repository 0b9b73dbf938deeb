#pragma once

// Runs the whole program; ends only through end_program.
void main_program();
