#pragma once
#include <bit>

// Records of the packed files are little-endian and are read and written whole, as they lie
// in memory; that holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "Tarnwick reads packed files as little-endian records");
