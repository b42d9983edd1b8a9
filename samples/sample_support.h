#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the sample makers share: each one draws or synthesizes its content, writes it as the
// loose files of its family in a scratch folder, and packs them with the family's own
// rebuild into the sample file.
namespace tarnwick::samples {

// A folder of loose files that is the current folder while the object lives and is removed
// afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// Writes AZPDATA.TXT holding `manifest` into the current folder and packs the files it names
// into the archive `target`, as an AZP rebuild does.
bool PackArchive(const std::filesystem::path& target, std::string_view manifest);
// The same for an archive of vehicle art: its TEX and sprite members are first made from their
// loose files, as a vehicle archive rebuild does.
bool PackVehicleArchive(const std::filesystem::path& target, std::string_view manifest);

// A small deterministic pseudo-random generator, so every run makes the same samples.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next();

private:
    std::uint32_t state_;
};

}  // namespace tarnwick::samples
