// Figures of the performance table measured in process, each against its floor in the same
// run (bench_support.h): the text lookup, Apply's registry save, the logo and an animated
// GIF.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/driver_parameters.h"
#include "bench/bench_support.h"
#include "monitor/animated_picture.h"
#include "monitor/language_file.h"
#include "monitor/monitor_resources.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/gdi/pictures.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/paths.h"
#include "platform/win32/profile_document.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"
#include "resources/resources.h"
#include "tests/platform/gdi/image_builders.h"

namespace fs = std::filesystem;
using namespace skyglass::platform;
using bench_support::interleave;

namespace {

using bench_support::TempFolder;

// A language file of two languages of 300 keys each, the monitor's shape.
std::string languageText() {
    // The names listed here are the titles of the two sections written below, so the list and the
    // loop must change together.
    std::string text = "[Languages]\nLanguage-1=English\nLanguage-2=Deutsch\n";
    for (const char* language : {"English", "Deutsch"}) {
        text += std::string("[") + language + "]\n";
        // Both sections hold TextKey0 to TextKey299. Figure_GetUiText builds its key names from
        // the same pattern and count, so a change here alone would turn its hits into misses.
        for (int i = 0; i < 300; ++i)
            text += "TextKey" + std::to_string(i) + "=Some text shown for key number " +
                    std::to_string(i) + "\n";
    }
    return text;
}

// Lookups per timed sample. One lookup is short beside the two clock readings around it, so a
// hundred are timed together and scaled by 1/100: a sample of 50 us counts as 0.5 us per lookup.
constexpr int kLookupBatch = 100;

// Times the same batch of lookups against one of two floors, chosen by the argument: 0 for parsing
// the whole text, 1 for a bare system call.
void Figure_GetUiText(benchmark::State& state) {
    // Must come before the folder and file are made, since the paths below are relative to the
    // current folder.
    TempFolder folder;
    fs::create_directories("res");
    const std::string text = languageText();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream("res/Wlan.ini") << text;
    CLanguageFile lookup;
    lookup.Load(".\\res\\Wlan.ini", kLanguageListSection);
    std::vector<std::string> keys;
    for (int n = 0; n < 300; ++n) keys.push_back("TextKey" + std::to_string(n));
    // Kept outside the lambda so that the walk goes on from batch to batch: the first sample asks
    // for TextKey0 to TextKey99, the second for TextKey100 to TextKey199, and the fourth starts
    // again at TextKey0.
    std::size_t i = 0;
    auto lookups = [&] {
        for (int n = 0; n < kLookupBatch; ++n)
            benchmark::DoNotOptimize(lookup.GetUiText(keys[i++ % keys.size()].c_str(), "Default"));
    };
    if (state.range(0) == 0) {
        // Only the measured side is scaled. A floor sample is a single parse, so the ratio sets
        // one lookup against one parse.
        interleave(
            state, "GetUiText, 300 keys, vs parsing the file afresh", "<= 1 us median", lookups,
            [&] {
                // Parses the string already in memory, so no file read counts in the floor. Using
                // a value from the result keeps the parse from being optimized away.
                auto document = ProfileDocument::parse(text);
                benchmark::DoNotOptimize(document.value("English", "TextKey150"));
            },
            1.0 / kLookupBatch);
    } else {
        // The least a lookup that sees every change on disk can cost: one system call.
        interleave(
            state, "GetUiText, 300 keys, vs one system call", "<= 1 us median", lookups,
            [] {
                // As many calls as there are lookups in a batch, so both sides take the same 1/100
                // scale.
                for (int n = 0; n < kLookupBatch; ++n) benchmark::DoNotOptimize(::getppid());
            },
            1.0 / kLookupBatch, 1.0 / kLookupBatch);
    }
}
BENCHMARK(Figure_GetUiText)->Arg(0)->Arg(1)->Iterations(2000);

// The values a whole Apply writes with both pages loaded, WEP at level 1 (Windows 2000).
void saveLikeApply() {
    // The records and the key object are built anew on each call, so their construction and
    // destruction are part of the time measured for a save.
    DeviceConfigRecord config;
    WepRecord wep;
    wep.SetEncryptionLevel(ENCRYPTION_64);
    WepKeyTexts keys = {"0A1B2C3D4E", "2222222222", "3333333333", "4444444444"};
    CDriverParameterKey key(OS_KIND_NT5, "System\\CurrentControlSet\\Services\\Class\\Net\\0001");
    SaveAllToRegistry(key, config, wep, true, true, keys);
}

// Counts the values that saveLikeApply left under the driver key, so that the SQLite floor can
// write the same number of rows. The path must match the one used there.
DWORD valueCount() {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Net\\0001", 0,
                  KEY_READ, &key);
    DWORD count = 0;
    // The index is also the result: with three values, indexes 0 to 2 succeed, index 3 fails, and
    // the count stays at 3.
    for (;; ++count) {
        char name[256];
        // Set again on each pass because the call replaces it with the length of the name found.
        // Without that, a short name would leave too little room for a longer one after it.
        DWORD size = sizeof name;
        if (RegEnumValueA(key, count, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    return count;
}

// SQLite alone doing what the save does: as many rows, each its own transaction, in the
// store's mode (WAL, synchronous=NORMAL), into a table of the store's shape.
class SqliteFloor {
  public:
    // The order matters: the table must exist before the insert can be prepared against it. All of
    // this happens once, outside the timed part.
    explicit SqliteFloor(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS reg_values(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
                     " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, name))",
                     nullptr, nullptr, nullptr);
        // Key and type are fixed, and just the name and data are bound. The conflict clause makes
        // the first call of rows() insert and later calls update the same rows, so the table does
        // not grow during the run.
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO reg_values(key, name, type, data) VALUES(5, ?1, 1, ?2) "
                           "ON CONFLICT(key, name) DO UPDATE SET type = 1, data = excluded.data",
                           -1, &m_insert, nullptr);
    }
    ~SqliteFloor() {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has prepared statements.
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    void rows(DWORD count) {
        for (DWORD i = 0; i < count; ++i) {
            // Takes the write lock at once instead of at the insert. Each row has its own BEGIN
            // and COMMIT, so the cost of a commit is paid per value.
            sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const std::string name = "Value" + std::to_string(i);
            // SQLite must copy the name, which dies at the end of this pass. The literal bound
            // next lives as long as the program and needs no copy.
            sqlite3_bind_text(m_insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            // Eleven bytes are the ten characters and their terminating zero.
            sqlite3_bind_blob(m_insert, 2, "0A1B2C3D4E", 11, SQLITE_STATIC);
            sqlite3_step(m_insert);
            // Without the reset, the next pass could not bind new values to the statement.
            sqlite3_reset(m_insert);
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }

  private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

void Figure_ApplyRegistrySave(benchmark::State& state) {
    ScopedTempStateRoot root;
    HKEY made = nullptr;
    // The key has to exist before the count, since valueCount opens it without creating it.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Net\\0001",
                    0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    RegCloseKey(made);
    // An untimed first save puts the values in place, so that they can be counted and the timed
    // saves write over existing values.
    saveLikeApply();
    const DWORD count = valueCount();
    // Declared after the root, so the database is closed before the root is destroyed.
    SqliteFloor floor(root.path() / "floor.db");
    interleave(state, "Apply's registry save (" + std::to_string(count) +
                          " values) vs SQLite's own inserts",
               "<= 1.5x", saveLikeApply, [&] { floor.rows(count); });
    // Closes the store while its temporary root still exists, since the root is destroyed on
    // return.
    RegistryStore::instance().close();
}
BENCHMARK(Figure_ApplyRegistrySave)->Iterations(200);

// Copies the bytes into a new global block. The caller owns it and must free it or hand it to
// something that will.
HGLOBAL blockWith(const void* data, std::size_t size) {
    // CreateStreamOnHGlobal needs a movable block, and such a block has an address to write to
    // only while it is locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

// The decoder alone: one picture from the bytes, as OleLoadPicture gives it.
void decode(const void* data, std::size_t size) {
    HGLOBAL block = blockWith(data, size);
    LPSTREAM stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. That is why there is
    // no GlobalFree here.
    CreateStreamOnHGlobal(block, TRUE, &stream);
    LPPICTURE picture = nullptr;
    OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture));
    // The pointer stays null when the bytes cannot be loaded as a picture.
    if (picture) picture->Release();
    stream->Release();
}

// A host window and the picture control of the About page's size.
struct PictureHost {
    // The host comes first, because the picture control is created as its child and needs its
    // window handle.
    PictureHost() {
        host.CreateEx(0, "AfxFrameOrView", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                      nullptr);
        logo.CreateEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 23, 0, 160, 40, host.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1106)));
    }
    // Undoes the constructor in reverse: the picture is cleared while its window still exists, and
    // the child goes before its parent.
    ~PictureHost() {
        logo.Clear();
        logo.DestroyWindow();
        host.DestroyWindow();
    }
    CWnd host;
    CAnimatedPicture logo;
};

void Figure_LogoLoadStart(benchmark::State& state) {
    headless::TestDesktop desktop;
    RegisterMonitorResources();
    PictureHost h;
    // The same GIF that LoadFromResource is asked for below, so both sides decode the same bytes.
    // It is found once here, so finding it is not part of the floor.
    auto gif = skyglass::resources::find(skyglass::resources::Program::Monitor,
                                         skyglass::resources::Kind::Gif, 180);
    interleave(
        state, "the logo loaded and started vs decoding it alone", "(no goal)",
        [&] {
            // Load, start and clear form one sample. Clearing each time lets the next iteration
            // begin with an empty control.
            h.logo.LoadFromResource(180, "GIF");
            h.logo.Start();
            h.logo.Clear();
        },
        [&] { decode(gif.data(), gif.size()); });
}
BENCHMARK(Figure_LogoLoadStart)->Iterations(300);

void Figure_Gif30Frames(benchmark::State& state) {
    using namespace skyglass::testing;
    headless::TestDesktop desktop;
    PictureHost h;
    const std::vector<Rgb> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    std::vector<GifFrame> frames;
    // Colours follow 0, 1, 2, 3, 0 and so on, so each frame differs from the one before it.
    for (int i = 0; i < 30; ++i)
        frames.push_back(solidFrame(0, 0, 160, 40, static_cast<std::uint8_t>(i % 4), 10));
    const Bytes gif = buildGif(160, 40, palette, frames);
    // A single frame of the same size and palette. The floor decodes it thirty times in place of
    // the thirty frames.
    const Bytes one = buildGif(160, 40, palette, {solidFrame(0, 0, 160, 40, 1, 10)});
    interleave(
        state, "a GIF of 30 frames loaded and started vs decoding 30 frames alone", "(no goal)",
        [&] {
            // Allocating, filling and freeing the block are timed on both sides, as decode does
            // the same for each picture.
            HGLOBAL block = blockWith(gif.data(), gif.size());
            h.logo.Load(block, static_cast<DWORD>(gif.size()));
            h.logo.Start();
            h.logo.Clear();
            // Here the caller frees the block itself, and does so after Clear, when the control
            // has finished with the picture.
            GlobalFree(block);
        },
        [&] {
            // Must equal the number of frames built above, or the ratio no longer compares like
            // with like.
            for (int i = 0; i < 30; ++i) decode(one.data(), one.size());
        });
}
BENCHMARK(Figure_Gif30Frames)->Iterations(100);

}  // namespace
