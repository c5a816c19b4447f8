// What a registry call costs: the monitor reads driver parameters and settings on the
// user's actions, and every write is a synced transaction.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/win32/reg_file.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"

using skyglass::platform::RegistryStore;
using skyglass::platform::ScopedTempStateRoot;

namespace {

// Opens the key, creating it if it is missing, as it is under a new temporary root. The caller
// must close the handle.
HKEY openDriverKey() {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Net\\0001", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void BM_QueryValue(benchmark::State& state) {
    ScopedTempStateRoot root;
    // Opened once outside the loop, so the timed part is the query alone.
    HKEY key = openDriverKey();
    const char text[] = "Kovix-Lab";
    // The size is 10: nine characters and the terminating zero, which counts as part of a REG_SZ
    // value.
    RegSetValueExA(key, "ESSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    char buffer[64];
    for (auto _ : state) {
        // Set on each pass because the query replaces it with the size of the data. Otherwise the
        // second call would be offered 10 bytes of buffer instead of 64.
        DWORD size = sizeof buffer, type = 0;
        benchmark::DoNotOptimize(
            RegQueryValueExA(key, "essid", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
    }
    // The key is closed before the store, and the store before the temporary root is destroyed on
    // return.
    RegCloseKey(key);
    RegistryStore::instance().close();
}
BENCHMARK(BM_QueryValue);

void BM_OpenQueryClose(benchmark::State& state) {
    ScopedTempStateRoot root;
    // Just creates the key. The handle is closed at once because the calls below go by path.
    RegCloseKey(openDriverKey());
    skyglass::platform::registry::writeString(
        "HKLM\\System\\CurrentControlSet\\Services\\Class\\Net\\0001", "Channel", "6");
    std::string value;
    // Each read is given the full path and no open handle, so finding the key is timed too, unlike
    // in BM_QueryValue.
    for (auto _ : state)
        benchmark::DoNotOptimize(skyglass::platform::registry::readString(
            "HKLM\\System\\CurrentControlSet\\Services\\Class\\Net\\0001", "Channel", &value));
    RegistryStore::instance().close();
}
BENCHMARK(BM_OpenQueryClose);

void BM_SetValue(benchmark::State& state) {
    ScopedTempStateRoot root;
    HKEY key = openDriverKey();
    DWORD n = 0;
    for (auto _ : state) {
        // A new number each time, so that no write repeats the value already stored.
        ++n;
        benchmark::DoNotOptimize(RegSetValueExA(key, "Channel", 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&n), sizeof n));
    }
    RegCloseKey(key);
    RegistryStore::instance().close();
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

void BM_ImportHundredValues(benchmark::State& state) {
    ScopedTempStateRoot root;
    std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n";
    // The digits after dword: are read as hexadecimal, so v99 is stored as 0x99, which is 153.
    // This does not matter to the timing, and up to two digits are valid either way.
    for (int i = 0; i < 100; ++i)
        text += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i) + "\n";
    std::string why;
    // The first import creates the hundred values, and the later ones write the same values over
    // them.
    for (auto _ : state)
        benchmark::DoNotOptimize(skyglass::platform::regfile::importRegText(text, &why));
    RegistryStore::instance().close();
}
BENCHMARK(BM_ImportHundredValues)->Unit(benchmark::kMicrosecond);

}  // namespace
