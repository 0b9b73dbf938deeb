#pragma once

#include "platform/services.h"

// Polls the keys until Enter comes, dropping every other key. Nothing but
// poll_key runs in the loop, so it waits for free between presses.
void wait_for_enter();
