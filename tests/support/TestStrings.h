#pragma once

// Conversions the tests use to compare and show strings and byte blocks, and the printer that
// lets GoogleTest show a CVLString as its text when an assertion fails.

#include "CVLBuffer.h"
#include "CVLString.h"

#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup: CVLString lives in the global namespace.
void PrintTo(const CVLString& s, std::ostream* os);

// The string's bytes, embedded NULs included. Inline so that gtest-free helpers shared with the
// benchmarks can use it without linking this library.
inline std::string StdStr(const CVLString& s)
{
    return std::string(s.GetBufferPtr(), s.GetLength());
}

namespace vltest {
using Bytes = std::vector<unsigned char>;

// The buffer's bytes; empty for a buffer that holds no block.
Bytes ToBytes(const CVLBuffer& b);

// A buffer holding exactly these bytes.
CVLBuffer ToBuffer(const Bytes& bytes);

// Bytes from pairs of hex digits ("0aff"); a trailing odd digit is ignored.
Bytes Hex(const std::string& hex);

// The parts one after the other.
Bytes Concat(std::initializer_list<Bytes> parts);
}  // namespace vltest
