#pragma once
// CReopeningChannel: the firmware utility's channel. It has no open flag, so every
// request opens the adapter it names again (new handle, new completion event, the
// MS-DOS device name defined again on the NT family) before it is sent. The handle and
// event of the request before are released at that next open; the last ones stay until
// Close or destruction. Contract of the requests: adapter/request_channel.h.

#include "adapter/request_channel.h"

class CReopeningChannel : public CRequestChannel {
  protected:
    bool MakeReady(const ZAdapterRegistryInfo* adapter) override { return OpenAdapter(adapter); }
};
