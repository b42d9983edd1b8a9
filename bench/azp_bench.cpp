#include <cstdio>
#include <string>

#include "bench/bench_makers.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "samples/sample_support.h"

namespace tarnwick::bench {

bool MakeAzpBench(const std::filesystem::path& target, const BenchSize& size) {
    samples::ScratchFolder scratch(target.parent_path() / ".making-fx-bench");
    // An effects archive holds its effect data block; this one describes no sequences, so the
    // members are all plain ones.
    ResetFxModule();
    if (!WriteFxDataFile()) return false;
    std::string manifest = std::to_string(size.count + 1) + "\r\nFXData.fx\r\n";
    for (int i = 0; i < size.count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fx%05d.bin", i);
        samples::WriteBytes(name, Noise(MemberSize(size, i), static_cast<std::uint32_t>(i) + 1));
        manifest += std::string(name) + "\r\n";
    }
    return samples::PackArchive(target, manifest);
}

}  // namespace tarnwick::bench
