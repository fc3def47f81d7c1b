/*
 * Compresses fixed inputs with the 12-bit LZW method and pins four things per case: the result
 * code, the compressor's output count, the file size and a SHA-256 of the whole output file. Any
 * change in the emitted bytes therefore fails, even when the stream still decodes. Each case gets
 * its own compressor. Every input is built deterministically, here or by the shared helpers, so
 * the digests stay stable from run to run.
 */
#include "test_CompressHelpers.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <string>

using namespace codec_test;

// The exact code streams, not only that they decode: a change to the dictionary search, the
// moment of the ratio check, the clear or the size limit still round-trips but sends peers other
// bytes. The digests were taken from the encoder before its run was split into steps.

namespace {

using vltest::Concat;

std::string Sha256Hex(const Bytes& bytes)
{
    // The buffer is sized for the largest digest OpenSSL can give. For SHA-256, EVP_Digest sets
    // length to 32, so the hex text has 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // On failure the returned text can never equal a digest, so the comparison fails with a
    // readable value.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return "digest failed";
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < length; ++i) {
        // Three bytes hold the two hex digits plus the terminator that snprintf always writes.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// Cycles through unit until size bytes exist: "abc" with size 7 gives "abcabca". unit must not be
// empty, because the index is taken modulo its length.
Bytes Repeat(const std::string& unit, size_t size)
{
    Bytes out;
    out.reserve(size);
    while (out.size() < size)
        out.push_back(static_cast<unsigned char>(unit[out.size() % unit.size()]));
    return out;
}

struct GoldenCase
{
    const char* name;
    Bytes input;
    // This value is passed straight to SetMaxOutputSize. Every case with 0 succeeds, even on 1 MiB
    // of random input.
    unsigned maxOutput;
    // 0 on success, and 5 in each case here where the limit stops the output.
    int result;
    unsigned outputCount;  // GetOutputCount()
    // On success this is the output count plus the 6-byte tag, e.g. 15203 + 6 = 15209. Several of
    // the limited cases keep nothing but the 6-byte tag.
    size_t fileSize;       // the output file, tag included; on failure the part written so far
    const char* sha256;    // of the output file
};

}  // namespace

TEST(CompressGolden, StreamsStayByteForByte)
{
    // clang-format off
    const GoldenCase cases[] = {
        {"empty", {}, 0, 0, 3, 9, "cb8fd775c9e781399387dbd18f165451b1212635b0b723d548497db55a709e7f"},
        {"one byte", {0x41}, 0, 0, 3, 9, "ac9a13b5d691c48cd7506a3c1a6692c30b9c0544a945a4956ffdaf456e4acfdb"},
        {"pseudo text 64 KiB", PseudoText(65536, 7), 0, 0, 15203, 15209, "0dbecdec2d74b02dd58827dcec9f29922db1fdeeb40ff3f4915ecd4c2a944760"},
        {"random 1 MiB, many clears", RandomBytes(1 << 20, 3), 0, 0, 1505055, 1505061, "fd339b7d8f8199cc6b51a539fc0bbdcfc12e43bb040d35db656aa66e29cbb10b"},
        {"1 MiB of one byte, dictionary full", Bytes(1 << 20, 0), 0, 0, 2174, 2180, "3e847c25517a1da06e67b9526813e1d128ede3425ffab8e9c25d9c2c1c10f46a"},
        {"repeating pattern", Repeat("abcabcabd", 300000), 0, 0, 3467, 3473, "8c49a945024651c13e9c58937a2d77471b56579f34297b9527f4145575aef23a"},
        {"text, noise, text: ratio rise and clear", Concat({PseudoText(60000, 2), RandomBytes(60000, 9), PseudoText(90000, 4)}), 0, 0, 120786, 120792, "17c67f62abdfe174e1b58904140c747ddabe5ab3f9f6286c2b224a33007190df"},
        {"limit 10 on 1000 random bytes", RandomBytes(1000, 4), 10, 5, 12, 6, "346dc3636a6baeec24980a0e7a3518c937018fa8629355e28c193ff56e0bfbf5"},
        {"limit after the first block", RandomBytes(size_t{100} * 1024, 5), 40000, 5, 40002, 32773, "37c691577ab13de58ca334651339118d91d7765f19c58f4562ff1990f7edd475"},
        {"limit equal to the stream", PseudoText(50000, 6), 11717, 0, 11717, 11723, "04b9b9cfe49909f6df80409cca7fb834375878b0a5ef8f9d76fbe92e7f07446e"},
        {"limit below the last byte, which only pads the end code", PseudoText(50000, 6), 11716, 0, 11717, 11723, "04b9b9cfe49909f6df80409cca7fb834375878b0a5ef8f9d76fbe92e7f07446e"},
        {"limit reached by the end code", PseudoText(50000, 6), 11715, 5, 11716, 6, "346dc3636a6baeec24980a0e7a3518c937018fa8629355e28c193ff56e0bfbf5"},
        {"limit reached inside the text", PseudoText(50000, 6), 11000, 5, 11001, 6, "346dc3636a6baeec24980a0e7a3518c937018fa8629355e28c193ff56e0bfbf5"},
    };
    // clang-format on
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compressor for each case, so no dictionary or count carries over from the previous
        // input.
        CMVCompressor compressor;
        Bytes compressed;
        const int result = Compress(c.input, compressed, c.maxOutput, &compressor);
        EXPECT_EQ(c.result, result);
        // In the 11716 case the limit lies below the count of 11717, yet the result is 0, since
        // that last byte only pads the end code.
        EXPECT_EQ(c.outputCount, compressor.GetOutputCount());
        EXPECT_EQ(c.fileSize, compressed.size());
        EXPECT_EQ(c.sha256, Sha256Hex(compressed));
    }
}
