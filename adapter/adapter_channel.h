#pragma once
// CAdapterChannel: the monitor's one path to the driver. It opens the adapter named in
// the first request and keeps it open (the open flag) for every later request, until
// Invalidate or Close. Contract of the requests: adapter/request_channel.h.
//
// States: Closed (flag clear): every request first opens the adapter it names; a failed
// open leaves it Closed, so the next request tries again. Open (flag set, valid handle):
// requests go straight to the library, whichever adapter they name.

#include "adapter/request_channel.h"

class CAdapterChannel : public CRequestChannel {
  public:
    // Back to Closed: the handle it forgets is closed and the completion event released,
    // so that switching adapters leaks nothing. The next request opens the adapter named
    // in it. Does nothing when nothing is open.
    void Invalidate() { Close(); }
    bool IsOpen() const { return m_bOpen != FALSE; }

  protected:
    bool MakeReady(const ZAdapterRegistryInfo* adapter) override;
    void OnClosed() override { m_bOpen = FALSE; }

  private:
    BOOL m_bOpen = FALSE;
};
