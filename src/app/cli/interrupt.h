#pragma once

// Ctrl-C as Stop: the first SIGINT only sets a flag the event loop polls; the
// second ends the process at once with status 130.
void InstallInterruptHandler();
bool InterruptRequested();
