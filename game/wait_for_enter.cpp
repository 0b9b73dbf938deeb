/*
 * Blocks the caller in an empty polling loop, with no timeout.
 */
#include "game/wait_for_enter.h"

void wait_for_enter() {
  while (poll_key() != enter_key) {
  }
}
