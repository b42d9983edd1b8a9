#include <array>
#include <cstdio>
#include <string>

#include <zlib.h>

#include "bench/bench_makers.h"

namespace tarnwick::bench {

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, png.data() + typeAt, static_cast<uInt>(4 + data.size()));
    AppendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// A PNG that claims `width` x `height` pixels of 8-bit RGBA, with compressed data that inflates
// to `rows` rows of zeros: a few hundred kilobytes for an image of 256 MB.
bool WriteBomb(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
    std::vector<std::uint8_t> header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return false;
    std::vector<std::uint8_t> row(1 + std::size_t{width} * 4, 0);
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 1 << 16> out;
    for (std::uint32_t y = 0; y < rows; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            data.insert(data.end(), out.data(), out.data() + (out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", {});
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool MakePngBombBench(const std::filesystem::path& target, const BenchSize& size) {
    const std::filesystem::path folder = target.parent_path();
    // The largest image the limit allows, whole; one that claims 2 GB of pixels; and one of the
    // largest size whose compressed data can't hold it.
    return MakePixBench(target, size) && WriteBomb(folder / "bomb-8192.png", 8192, 8192, 8192) &&
           WriteBomb(folder / "bomb-23170.png", 23170, 23170, 1) && WriteBomb(folder / "bomb-short.png", 8192, 8192, 16);
}

}  // namespace tarnwick::bench
