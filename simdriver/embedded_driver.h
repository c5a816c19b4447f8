#pragma once
// The in-process driver: the simulated driver serving the W32N_* calls of this process
// when no wlansim service answers. Programs and tests call installEmbeddedDriver() once at
// start (a static library's self-registration would be dropped by the linker).

#include "simdriver/scenario.h"
#include "simdriver/sim_driver.h"

namespace skyglass::simdriver {

// The programs' driver set-up, called once at start: a shared wlansim service, started for
// the desktop when none runs yet; the in-process driver with SKYGLASS_DRIVER=embedded, a
// scenario of the program's own (SKYGLASS_SCENARIO=FILE) or on the test clock
// (w32n/transport.h has the whole order).
void installEmbeddedDriver();

// The in-process driver (built-in scenario until told otherwise). Its control API
// (plug, unplug, faults, log ...) is SimDriver's.
SimDriver& embeddedDriver();

// For each test case: installs the driver if needed (without starting services), resets it to
// `scenario` (no faults, empty log, not started) and makes w32n decide again at its next call,
// which starts the driver in the state root in use then.
void resetEmbeddedDriver(const Scenario& scenario = Scenario::builtIn());

}  // namespace skyglass::simdriver
