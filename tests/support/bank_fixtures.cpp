/*
 * Turns sound and picture descriptions into the bytes of banks, directory entries and loose files.
 * The bank builders make two passes, first writing the entries with a running data offset and then
 * appending the data in the same order, so the offsets hold only while both loops visit the same
 * list. The loose-file builders write headers of their own around the same sample or pixel bytes.
 */
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {

Bytes RampBytes(std::size_t count, std::uint8_t seed) {
    Bytes bytes(count);
    // The sum wraps at 256. As the step of 7 is odd, the ramp goes through 256 different values
    // before it repeats; seed 1 gives 1, 8, 15, 22.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

Bytes SoundEntryBytes(const SoundFixture& sound, std::uint32_t dataOffset) {
    ByteWriter w;
    w.U32(static_cast<std::uint32_t>(sound.samples.size())).U32(dataOffset);
    w.U16(sound.formatTag).U16(sound.channels).U32(sound.samplesPerSecond).U32(sound.AverageBytesPerSecond());
    // The two closing zero words fill the entry up to 28 bytes.
    w.U16(sound.BlockAlign()).U16(sound.bitsPerSample).U16(0).U16(0);
    return w.Data();
}

Bytes SoundBankBytes(const std::vector<SoundFixture>& sounds, std::uint32_t word1, std::uint32_t word2,
                     std::uint32_t word3) {
    ByteWriter w;
    w.I32(static_cast<std::int32_t>(sounds.size())).U32(word1).U32(word2).U32(word3);
    // Offsets count from the start of the file: with two sounds the first data lies at 16 + 28 * 2
    // = 72, and after 20 sample bytes the second lies at 92.
    std::uint32_t offset = static_cast<std::uint32_t>(16 + 28 * sounds.size());
    for (const SoundFixture& sound : sounds) {
        w.Append(SoundEntryBytes(sound, offset));
        offset += static_cast<std::uint32_t>(sound.samples.size());
    }
    for (const SoundFixture& sound : sounds) w.Append(sound.samples);
    return w.Data();
}

Bytes CanonicalWavBytes(const SoundFixture& sound) {
    const auto size = static_cast<std::uint32_t>(sound.samples.size());
    ByteWriter w;
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk header make the 36.
    w.Ascii("RIFF").U32(size + 36).Ascii("WAVE");
    w.Ascii("fmt ").U32(16).U16(sound.formatTag).U16(sound.channels).U32(sound.samplesPerSecond);
    w.U32(sound.AverageBytesPerSecond()).U16(sound.BlockAlign()).U16(sound.bitsPerSample);
    w.Ascii("data").U32(size).Append(sound.samples);
    return w.Data();
}

Bytes PixEntryBytes(const PictureFixture& picture, std::uint32_t dataOffset) {
    ByteWriter w;
    w.Field(picture.name, 32).U32(picture.width).U32(picture.height);
    w.U32(static_cast<std::uint32_t>(picture.pixels.size())).U32(dataOffset);
    return w.Data();
}

Bytes PixBankBytes(const std::vector<PictureFixture>& pictures, std::uint32_t leadValue, std::uint32_t formatWord) {
    ByteWriter w;
    w.U32(leadValue).U32(formatWord).U32(static_cast<std::uint32_t>(pictures.size()));
    // Two pictures put the first pixels at 12 + 48 * 2 = 108.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 48 * pictures.size());
    for (const PictureFixture& picture : pictures) {
        w.Append(PixEntryBytes(picture, offset));
        offset += static_cast<std::uint32_t>(picture.pixels.size());
    }
    for (const PictureFixture& picture : pictures) w.Append(picture.pixels);
    return w.Data();
}

Bytes TgaBytes(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel, std::uint8_t descriptor,
               const Bytes& pixels) {
    ByteWriter w;
    // Image type 2 is uncompressed true colour. The zeros mean no image ID, no colour map and an
    // origin of 0, 0, so the pixels follow the 18-byte header directly.
    w.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0);
    w.U16(width).U16(height).U8(bitsPerPixel).U8(descriptor).Append(pixels);
    return w.Data();
}

void WriteSoundBankFiles(const std::filesystem::path& folder, int count, std::size_t size, std::uint8_t version) {
    std::string manifest = std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
        // Adding 1000 and dropping the first digit pads the number to three places: 7 becomes
        // "1007", then "007". The names stay distinct for up to 1000 sounds.
        const std::string name = "sound_" + std::to_string(1000 + i).substr(1) + ".wav";
        // Seeding with version + i makes neighbouring sounds differ, and also the same sound in
        // two versions.
        SoundFixture sound{.channels = 2, .samplesPerSecond = 44100, .bitsPerSample = 16,
                           .samples = RampBytes(size, static_cast<std::uint8_t>(version + i))};
        WriteFileBytes(folder / name, CanonicalWavBytes(sound));
        manifest += name + "\r\n";
    }
    WriteFileText(folder / "SFXDATA.TXT", manifest);
}

}  // namespace tarnwick::test
