#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// Byte-level builders for picture banks, sound banks and their loose files, written from the
// file layouts and independent of the modules that read them.
namespace tarnwick::test {

struct SoundFixture {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSecond = 22050;
    std::uint16_t bitsPerSample = 16;
    Bytes samples;

    std::uint16_t BlockAlign() const { return static_cast<std::uint16_t>(channels * (bitsPerSample / 8)); }
    std::uint32_t AverageBytesPerSecond() const { return samplesPerSecond * BlockAlign(); }
};

// `count` bytes of a simple ramp starting at `seed`.
Bytes RampBytes(std::size_t count, std::uint8_t seed);

// The 28-byte directory entry of a sound.
Bytes SoundEntryBytes(const SoundFixture& sound, std::uint32_t dataOffset);
// A sound bank laid out without gaps: header, directory, the samples in order.
Bytes SoundBankBytes(const std::vector<SoundFixture>& sounds, std::uint32_t word1 = 1, std::uint32_t word2 = 0,
                     std::uint32_t word3 = 0);
// The 44-byte WAV file of a sound, as a sound editor saves the simplest kind.
Bytes CanonicalWavBytes(const SoundFixture& sound);
// The loose files of a sound bank in `folder`: SFXDATA.TXT and `count` stereo sounds of `size`
// sample bytes each; `version` changes every sample.
void WriteSoundBankFiles(const std::filesystem::path& folder, int count, std::size_t size, std::uint8_t version);

struct PictureFixture {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;  // width × height × 4 for 32-bit pictures, × 2 for 16-bit ones
};

// The 48-byte directory entry of a picture.
Bytes PixEntryBytes(const PictureFixture& picture, std::uint32_t dataOffset);
// A picture bank laid out without gaps.
Bytes PixBankBytes(const std::vector<PictureFixture>& pictures, std::uint32_t leadValue = 0,
                   std::uint32_t formatWord = 2);
// An uncompressed true-colour TGA file.
Bytes TgaBytes(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel, std::uint8_t descriptor,
               const Bytes& pixels);

}  // namespace tarnwick::test
