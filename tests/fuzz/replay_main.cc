// Runs a fuzz target without libFuzzer: every file of the seed folder given, then
// mutations of those seeds and random inputs from a fixed seed, so a run is repeatable.
// A second argument sets how many inputs are generated (default 3000).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<std::uint8_t>> seeds;
    if (argc > 1 && std::filesystem::is_directory(argv[1])) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    const int generated = argc > 2 ? std::atoi(argv[2]) : 3000;
    std::mt19937 rng(12345);
    for (int i = 0; i < generated; ++i) {
        std::vector<std::uint8_t> input;
        if (!seeds.empty() && i % 4 != 0) {
            input = seeds[rng() % seeds.size()];
            int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                std::size_t at = rng() % input.size();
                switch (rng() % 4) {
                    case 0: input[at] = static_cast<std::uint8_t>(rng()); break;
                    case 1: input.erase(input.begin() + static_cast<long>(at)); break;
                    case 2: input.insert(input.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng())); break;
                    case 3: input.resize(at); break;
                }
            }
        } else {
            input.resize(rng() % 512);
            for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds and %d generated inputs ran clean\n", seeds.size(), generated);
    return 0;
}
