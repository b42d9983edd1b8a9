/*
 * Assembles PNG files in memory from the inside out: the rows are deflated, each piece of data is
 * wrapped in a chunk, and the chunks are joined behind the signature. Nothing checks that the
 * parts agree, so a test can also build images whose header and rows contradict each other.
 */
#include "tests/support/png_fixtures.h"

#include <zlib.h>

namespace tarnwick::test {

namespace {

// Highest byte first: 13 becomes 00 00 00 0D.
void AppendBigEndian(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

Bytes PngChunk(const std::string& type, const Bytes& data) {
    Bytes chunk;
    AppendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC skips the four length bytes and starts at the type, which therefore has to be
    // exactly four characters long.
    uLong crc = crc32(0L, chunk.data() + 4, 4);
    // zlib takes no data pointer as a request for the starting value, so none is given for none.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

Bytes PngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
                    std::uint8_t interlace) {
    Bytes data;
    AppendBigEndian(data, width);
    AppendBigEndian(data, height);
    data.insert(data.end(), {depth, colourType, 0, 0, interlace});
    return data;
}

Bytes ZlibStream(const Bytes& raw) {
    // compressBound gives the largest size the stream can need; compress2 then puts the true
    // length in `size`, and the resize cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes stream(size);
    compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    stream.resize(size);
    return stream;
}

Bytes PngOfChunks(std::initializer_list<Bytes> chunks) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& chunk : chunks) png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

Bytes PngFile(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
              const Bytes& rows, const Bytes& before, std::uint8_t interlace) {
    // `before` goes in as it is, so it must hold whole chunks, made with PngChunk; when empty it
    // adds nothing.
    return PngOfChunks({PngChunk("IHDR", PngHeaderData(width, height, depth, colourType, interlace)), before,
                        PngChunk("IDAT", ZlibStream(rows)), PngChunk("IEND", {})});
}

}  // namespace tarnwick::test
