// Profile lookups as the monitor makes them: a language file of a few hundred keys, one
// GetPrivateProfileStringA per text, dozens per poll.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/win32/paths.h"
#include "platform/win32/profile.h"
#include "platform/win32/profile_document.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 400;

// A temporary current folder with .\res\Wlan.ini in it, for the whole program.
struct LanguageFile {
    LanguageFile() {
        std::string pattern = (fs::temp_directory_path() / "skyglass-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
        // the string then holds the real path.
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        fs::create_directories(folder / "res");
        // A fixed seed makes the value lengths, and so the file, the same in every run.
        std::mt19937 rng(7);
        text = "; bench language file\r\n[Languages]\r\nLanguage-1=English\r\n\r\n[English]\r\n";
        for (int i = 0; i < kKeys; ++i) {
            // Every fortieth key, ten in all, gets a length from 10 to 3009, the others from 10 to
            // 89. A value of 2000 characters or more does not fit the buffers used below and is
            // cut short.
            std::size_t length = 10 + rng() % (i % 40 == 0 ? 3000 : 80);
            text += "Key" + std::to_string(i) + " = " + std::string(length, 'a' + i % 26) + "\r\n";
            keys.push_back("key" + std::to_string(i));  // asked in another case
        }
        // Binary mode keeps the line ends as written. The unnamed stream closes the file at the
        // end of the statement.
        std::ofstream(folder / "res/Wlan.ini", std::ios::binary) << text;
        // Must be read before the change of folder, as the destructor goes back to it.
        saved = fs::current_path();
        SetCurrentDirectoryA(folder.c_str());
    }
    ~LanguageFile() {
        // Leaves the folder before deleting it, so that the program is not left in a current
        // folder that no longer exists.
        SetCurrentDirectoryA(saved.c_str());
        fs::remove_all(folder);
    }
    fs::path folder, saved;
    std::string text;
    std::vector<std::string> keys;
};

// Built on the first call and removed at program exit, so all benchmarks here share one file,
// whichever of them runs first.
LanguageFile& file() {
    static LanguageFile f;
    return f;
}

void BM_LookupKnownKey(benchmark::State& state) {
    auto& f = file();
    std::vector<char> buffer(2000);
    std::size_t i = 0;
    for (auto _ : state) {
        // Steps through the keys in file order and starts again after the last, so the long values
        // are met as well as the short ones.
        const std::string& key = f.keys[i++ % f.keys.size()];
        DWORD n = GetPrivateProfileStringA("English", key.c_str(), "default", buffer.data(), 2000,
                                           ".\\res\\Wlan.ini");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LookupKnownKey);

void BM_LookupMissingKey(benchmark::State& state) {
    // Called for its effect alone: it makes sure that the file and the current folder are in
    // place.
    file();
    std::vector<char> buffer(2000);
    for (auto _ : state) {
        // No such key exists, so each call searches in vain and copies the default, returning its
        // length of 21.
        DWORD n = GetPrivateProfileStringA("English", "NoSuchKey", "Built-in default text",
                                           buffer.data(), 2000, ".\\res\\Wlan.ini");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LookupMissingKey);

void BM_LookupFileNameInOtherCase(benchmark::State& state) {
    file();
    std::vector<char> buffer(2000);
    for (auto _ : state) {
        // Section, key, folder and file name all differ in case from what was written, so the cost
        // of matching them without regard to case is included.
        DWORD n = GetPrivateProfileStringA("english", "KEY17", "", buffer.data(), 2000,
                                           ".\\RES\\wlan.INI");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LookupFileNameInOtherCase);

// What a lookup would cost if it parsed the file each time.
void BM_ParseWholeFile(benchmark::State& state) {
    auto& f = file();
    for (auto _ : state) {
        // Works on the text in memory, so reading the file is not part of the time.
        auto doc = skyglass::platform::ProfileDocument::parse(f.text);
        benchmark::DoNotOptimize(doc.value("English", "Key1"));
    }
    // Bytes parsed over the whole run, from which the library reports a rate that does not depend
    // on the size of the file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_ParseWholeFile);

}  // namespace
