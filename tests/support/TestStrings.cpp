/*
 * Converts between CVLBuffer, CVLString and byte vectors for test comparisons, parses hex literals
 * into bytes, and prints a CVLString through gtest's std::string printer so failures show quoted
 * text.
 */
#include "TestStrings.h"

#include <gtest/gtest.h>

void PrintTo(const CVLString& s, std::ostream* os)
{
    *os << ::testing::PrintToString(StdStr(s));
}

namespace vltest {
Bytes ToBytes(const CVLBuffer& b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.GetBufferPtr());
    // A buffer that holds no block gives a null pointer, which is read as no bytes.
    return p ? Bytes(p, p + b.GetLength()) : Bytes();
}

CVLBuffer ToBuffer(const Bytes& bytes)
{
    CVLBuffer b;
    if (!bytes.empty())
        b.AppendToBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    return b;
}

Bytes Hex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
}  // namespace vltest
