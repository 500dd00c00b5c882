// The main interactive mode: page, jump, pick, remove; space leads on to the other modes.
#pragma once

#include "core/program.h"

namespace kitvu {

void runMainSelection(Program& p);

}  // namespace kitvu
