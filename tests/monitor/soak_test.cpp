// A simulated week of the monitor on the test clock, polling every 2 seconds, while its
// adapter keeps changing: the signal moves every hour, the link drops every three hours,
// the adapter is unplugged every eight, and twice a day the user opens the dialog, surveys
// the networks and closes it again. At the same moment of each day the program holds the
// same kernel handles, windows, timers and drawing objects as on the first, its memory has
// not grown, and the tray icon is there. Leaks at the end are the sanitizer build's to see.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "monitor/site_survey_page.h"
#include "platform/gdi/surfaces.h"
#include "platform/win32/kernel_objects.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/window_record.h"
#include "tests/monitor/monitor_run.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define SOAK_ALLOCATED_BYTES 1
#else
#include <malloc.h>
#endif

namespace monitor_test {
namespace {

constexpr skyglass::platform::Clock::Ms kMinute = 60 * 1000;
constexpr skyglass::platform::Clock::Ms kHour = 60 * kMinute;
constexpr int kDays = 7;
// The first days fill the bounded records (the driver's log, the request log, the tray's
// call record, the console view's lines); from then on nothing may grow.
constexpr int kWarmUpDays = 4;

// What the program holds at one moment.
struct Holdings {
    std::size_t handles = 0;
    std::size_t windows = 0;
    std::size_t timers = 0;
    std::size_t gdiObjects = 0;
    std::size_t icons = 0;
    std::size_t heapBytes = 0;

    std::string describe() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "handles %zu, windows %zu, timers %zu, GDI objects %zu, tray icons %zu, "
                      "heap %zu bytes",
                      handles, windows, timers, gdiObjects, icons, heapBytes);
        return text;
    }
};

std::size_t HeapBytes() {
#ifdef SOAK_ALLOCATED_BYTES
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class Soak : public MonitorRun {
  protected:
    Holdings holdings() {
        Holdings h;
        h.handles = skyglass::platform::openHandleCount();
        h.gdiObjects = skyglass::platform::gdi::liveObjectCount();
        h.icons = icons().size();
        const DWORD uiThread = ui->uiThread();
        ui->onUiThread([&] {
            h.windows = skyglass::platform::allWindows().size();
            std::lock_guard lock(skyglass::platform::Clock::instance().mutex());
            if (auto* queue = skyglass::platform::findQueue(uiThread)) h.timers = queue->timers.size();
        });
        h.heapBytes = HeapBytes();
        return h;
    }

    HWND dialogItem(int id) const {
        HWND dialog = ui->activeDialog();
        HWND item = nullptr;
        ui->onUiThread([&] { item = GetDlgItem(dialog, id); });
        return item;
    }

    // The user opens the dialog, surveys (followed to its end on the clock), looks at the
    // Status page and closes the dialog.
    void survey() {
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(dialogOpen());
        ASSERT_TRUE(ui->pick(dialogItem(IDC_PAGE_TAB), PAGE_SITE_SURVEY));
        ASSERT_TRUE(ui->click(ui->control(IDC_SURVEY_RESCAN)));
        EXPECT_FALSE(ui->describe(ui->control(IDC_SURVEY_LIST)).rows.empty());
        ASSERT_TRUE(ui->pick(dialogItem(IDC_PAGE_TAB), PAGE_STATUS));
        ui->advance(kTick);
        ASSERT_TRUE(ui->click(dialogItem(IDCANCEL)));
        ASSERT_FALSE(dialogOpen());
    }
};

TEST_F(Soak, AWeekOfChangingLinkSignalPlugAndSurveysLeavesNothingBehind) {
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    const skyglass::simdriver::Mac office{0x00, 0x90, 0x4B, 0x10, 0x20, 0x01};
    const int signals[] = {78, 35, 12, 60, 95, 5, 50};

    Holdings first;
    for (int day = 0; day < kDays; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            const int step = day * 24 + hour;
            ASSERT_TRUE(driver().setSignal(kAdapter, signals[step % 7]));
            if (hour % 3 == 1) {  // the network out of range for ten minutes
                ASSERT_TRUE(driver().setNetworkSignal(office, 0));
                ui->advance(10 * kMinute);
                ASSERT_TRUE(driver().setNetworkSignal(office, std::nullopt));
            }
            if (hour % 8 == 2) {  // unplugged for two minutes
                ASSERT_TRUE(driver().unplug(kAdapter));
                ui->advance(2 * kMinute);
                EXPECT_TRUE(icons().empty()) << "day " << day << " hour " << hour;
                ASSERT_TRUE(driver().plug(kAdapter));
            }
            if (hour % 12 == 5) survey();
            if (HasFatalFailure()) return;
            // The rest of the hour.
            const auto spent = ui->now() % kHour;
            ui->advance(kHour - spent);
        }
        // Midnight: plugged, link up, the dialog closed; the same moment every day.
        ASSERT_FALSE(thread->finished());
        const Holdings now = holdings();
        std::printf("day %d: %s\n", day + 1, now.describe().c_str());
        EXPECT_EQ(now.icons, 1u) << "day " << day + 1 << ": the tray icon is there";
        if (day + 1 < kWarmUpDays) continue;
        if (day + 1 == kWarmUpDays) {
            first = now;
            continue;
        }
        EXPECT_EQ(now.handles, first.handles) << "day " << day + 1;
        EXPECT_EQ(now.windows, first.windows) << "day " << day + 1;
        EXPECT_EQ(now.timers, first.timers) << "day " << day + 1;
        EXPECT_EQ(now.gdiObjects, first.gdiObjects) << "day " << day + 1;
        EXPECT_LE(now.heapBytes, first.heapBytes + 64 * 1024)
            << "day " << day + 1 << ": " << now.describe() << " against " << first.describe();
    }
    EXPECT_GE(ui->now(), static_cast<skyglass::platform::Clock::Ms>(kDays) * 24 * kHour);
    EXPECT_EQ(closeNormally(), 0);
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - began)
                            .count();
    RecordProperty("real_ms", static_cast<int>(realMs));
    std::printf("a simulated week took %lld ms of real time\n", static_cast<long long>(realMs));
}

}  // namespace
}  // namespace monitor_test
