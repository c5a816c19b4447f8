#pragma once
// ZAdapterRegistryInfo: one network adapter as the registry and the driver request
// library report it. Discovery creates one per adapter found; the adapter list owns it.

#include <string>

#include "platform/object/cobject.h"
#include "platform/win32/version.h"
#include "platform/win32/win32_types.h"
#include "w32n/w32n.h"

// One of the library block's three texts: zero-terminated within its 260 bytes, and
// taken as ending there when the library wrote no terminator.
std::string AdapterInfoText(const char (&field)[W32N_INFO_TEXT]);

class ZAdapterRegistryInfo : public CObject {
  public:
    static constexpr const char* kClassName = "ZAdapterRegistryInfo";
    static constexpr std::size_t kSubkeyNameSize = 8;

    // Fills the record for the adapter whose network-card subkey is `subkeyName`
    // ("0003"; its numeric value is the library's index), by the platform id that
    // GetVersionEx reports:
    // - NT family: the library's block for that index; the device name "\Device\" + the
    //   service name; valid when the library has the adapter and the key
    //   "Software\Microsoft\Windows NT\CurrentVersion\NetworkCards" opens for reading.
    // - Windows 95/98/Me: the library's block; the device name is the service name.
    // - any other platform, or GetVersionEx failing: not valid.
    // The caller reads IsValid() afterwards.
    explicit ZAdapterRegistryInfo(const char* subkeyName);
    ~ZAdapterRegistryInfo() override = default;
    ZAdapterRegistryInfo(const ZAdapterRegistryInfo&) = delete;
    ZAdapterRegistryInfo& operator=(const ZAdapterRegistryInfo&) = delete;

    // The subkey name of index `n`: four decimal digits with leading zeros ("%4.4d").
    static std::string SubkeyNameFor(int n);

    bool IsValid() const { return m_bValid != FALSE; }
    // The first display name if it is not empty, else the second.
    std::string GetDisplayName() const;
    // The name that opens the adapter.
    const std::string& GetDeviceName() const { return m_strDeviceName; }
    std::string GetServiceName() const { return AdapterInfoText(m_info.ServiceName); }
    std::string GetSubkeyName() const { return m_szSubkeyName; }
    const CRuntimeClass* GetRuntimeClass() const override {
        return runtimeClass<ZAdapterRegistryInfo>();
    }
    DWORD GetPlatformId() const { return m_osVersion.dwPlatformId; }
    // The radio type code that discovery's probe read (0 before it).
    BYTE GetProbedRadioType() const { return m_probedRadioType; }
    void SetProbedRadioType(BYTE code) { m_probedRadioType = code; }

  private:
    void FillNt(const char* subkeyName, DWORD index);
    void FillWindows(const char* subkeyName, DWORD index);
    void CopySubkeyName(const char* subkeyName);

    BOOL m_bValid = FALSE;
    W32N_ADAPTER_INFO m_info{};
    char m_szSubkeyName[kSubkeyNameSize] = {};
    std::string m_strDeviceName;
    OSVERSIONINFOA m_osVersion{};
    BYTE m_probedRadioType = 0;
};
