#pragma once
// Starting the desktop's shared wlansim service when a program finds none, so that every
// program of the desktop talks to one driver (as the monitor and the firmware utility do
// on the real platform).
//
// Contract of startSharedService(error):
// - Takes an exclusive lock on <runtime folder>/wlansim.start.lock, so that of several
//   programs starting at once only one starts a service; the others wait for it (the lock
//   is held at most the start's time limit, and dies with its process).
// - Under the lock: when a service already answers on the socket, returns true at once.
//   Else starts `wlansim --state-root=ROOT --windows=VERSION serve --idle-exit 30` with
//   this process's state root and Windows version, detached (its own session, not our
//   child; its output goes to <runtime folder>/wlansim.log), and waits up to 10 s of real
//   time (another process, outside the layer's clock) until it answers.
// - The program is $SKYGLASS_WLANSIM, else `wlansim` beside this program's file.
// - False with a message when there is no program, it cannot start, or it does not answer
//   in time. Never throws, never waits longer than the limit.

#include <string>

namespace skyglass::w32n {

bool startSharedService(std::string* error);

// The program that startSharedService() starts (empty when none is found).
std::string sharedServiceProgram();

}  // namespace skyglass::w32n
