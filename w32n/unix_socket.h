#pragma once
// Small helpers over Unix-domain stream sockets, shared by w32n's client and the wlansim
// service. All return false / -1 with a message instead of throwing; none raises SIGPIPE.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "w32n/wire_protocol.h"

namespace skyglass::w32n::net {

// A connected socket to `path`, or -1 with `error` set. Refuses a path that is not a
// socket owned by this user, and a peer running as another user.
int connectToService(const std::string& path, std::string* error);

// Blocking reads on `fd` give up after `timeoutMs` (readFrame with -1 then reports it).
bool setReceiveTimeout(int fd, int timeoutMs);

// The user id of the process at the other end (SO_PEERCRED).
bool peerUid(int fd, uid_t* uid);

// Writes every byte (retrying short writes); false when the peer is gone.
bool writeAll(int fd, const void* data, std::size_t size);

// Reads until `reader` yields one frame. Waits at most `timeoutMs` real milliseconds for
// each chunk; with -1 it reads blocking (bounded by setReceiveTimeout, if set). False on end
// of stream, timeout, or a malformed frame.
bool readFrame(int fd, wire::FrameReader& reader, wire::Frame* frame, int timeoutMs,
               std::string* error);

void closeFd(int& fd);

}  // namespace skyglass::w32n::net
