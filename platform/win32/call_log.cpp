/*
 * Keeps a bounded, mutex-guarded queue of timestamped lines, which one function appends to and
 * trims from the front while the others copy it out or empty it.
 */
#include "platform/win32/call_log.h"

#include <deque>
#include <mutex>

namespace skyglass::platform {

namespace {
struct CallLog {
    std::mutex mutex;
    std::deque<DriverCall> calls;
};
CallLog& log() {
    static CallLog* l = new CallLog();  // outlives every static user
    return *l;
}
}  // namespace

void logDriverCall(std::string text, std::string blocks) {
    // Read before locking, so this function never holds both mutexes; concurrent entries can land
    // out of time order.
    Clock::Ms at = Clock::instance().now();
    std::lock_guard lk(log().mutex);
    log().calls.push_back(DriverCall{at, std::move(text), std::move(blocks)});
    while (log().calls.size() > kMaxCalls) log().calls.pop_front();
}

std::vector<DriverCall> driverCalls() {
    std::lock_guard lk(log().mutex);
    return {log().calls.begin(), log().calls.end()};
}

void clearDriverCalls() {
    std::lock_guard lk(log().mutex);
    log().calls.clear();
}

}  // namespace skyglass::platform
