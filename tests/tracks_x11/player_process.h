#pragma once
// The whole-player fixture now lives in tests/support; this name stays for the tests that
// include it from here.

#include "support/player_process.h"
