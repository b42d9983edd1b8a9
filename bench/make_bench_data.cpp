// tarnwick-bench-data KIND FILE COUNT SMALLEST LARGEST: writes a packed file of KIND with COUNT
// members of SMALLEST to LARGEST bytes for scripts/bench. Every byte is made by our own code.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_makers.h"
#include "platform/folder_index.h"
#include "samples/sample_support.h"

namespace {

struct Maker {
    const char* kind;
    bool (*make)(const std::filesystem::path& target, const tarnwick::bench::BenchSize& size);
};

constexpr Maker kMakers[] = {
    {"fx", tarnwick::bench::MakeAzpBench},
    {"fx-sequences", tarnwick::bench::MakeFxSequencesBench},
    {"gadget", tarnwick::bench::MakeGdgBench},
    {"pix", tarnwick::bench::MakePixBench},
    {"png-bomb", tarnwick::bench::MakePngBombBench},
    {"sfx", tarnwick::bench::MakeSfxBench},
    {"spr", tarnwick::bench::MakeSprBench},
    {"spr-legacy", tarnwick::bench::MakeLegacySprBench},
    {"stm", tarnwick::bench::MakeStmBench},
    {"tanks", tarnwick::bench::MakeTanksBench},
};

bool ParseNumber(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

namespace tarnwick::bench {

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
    samples::Random random(seed | 1u);
    std::vector<std::uint8_t> bytes(size);
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        const std::uint32_t word = random.Next();
        bytes[i] = static_cast<std::uint8_t>(word);
        bytes[i + 1] = static_cast<std::uint8_t>(word >> 8);
        bytes[i + 2] = static_cast<std::uint8_t>(word >> 16);
        bytes[i + 3] = static_cast<std::uint8_t>(word >> 24);
    }
    for (; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(random.Next());
    return bytes;
}

std::uint64_t MemberSize(const BenchSize& size, int index) {
    if (size.count <= 1) return size.largest;
    return size.smallest + (size.largest - size.smallest) * static_cast<std::uint64_t>(index) /
                               static_cast<std::uint64_t>(size.count - 1);
}

}  // namespace tarnwick::bench

int main(int argc, char** argv) {
    std::uint64_t count = 0;
    tarnwick::bench::BenchSize size;
    if (argc != 6 || !ParseNumber(argv[3], count) || !ParseNumber(argv[4], size.smallest) ||
        !ParseNumber(argv[5], size.largest) || count == 0 || count > 1'000'000 || size.smallest == 0 ||
        size.smallest > size.largest) {
        std::fprintf(stderr, "Usage: tarnwick-bench-data KIND FILE COUNT SMALLEST LARGEST\n");
        return 2;
    }
    size.count = static_cast<int>(count);
    const std::string_view kind = argv[1];
    for (const Maker& maker : kMakers) {
        if (kind != maker.kind) continue;
        const std::filesystem::path target = std::filesystem::absolute(argv[2]);
        std::filesystem::create_directories(target.parent_path());
        // Making the data is one command to the folder index: without it every file written
        // reads its whole folder again, and a case of 16,000 gadgets takes hours to make.
        const tarnwick::FolderIndexScope making;
        if (maker.make(target, size)) return 0;
        std::fprintf(stderr, "tarnwick-bench-data: could not make %s\n", target.c_str());
        return 1;
    }
    std::fprintf(stderr, "tarnwick-bench-data: unknown kind '%s'\n", argv[1]);
    return 2;
}
