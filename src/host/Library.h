#pragma once
// Load and unload of the library and what the entry points share.
#include <functional>

#include "platform/db/DateTime.h"

namespace varno::host {

// Runs the load sequence once (globals, data module) when a QApplication exists.
// Called when the library is loaded and again by every entry point.
bool EnsureLoaded();
bool Loaded();

// The workstation clock that executa_romaneio compares with the server's (replaceable
// so a test can put the two clocks apart).
using LocalClock = std::function<db::DateTime()>;
LocalClock SetLocalClock(LocalClock clock);
db::DateTime LocalNow();

}  // namespace varno::host
