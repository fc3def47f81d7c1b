// The failing random source of one test is set through the older interface.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "CMVCrypt_AES256.h"
#include "CMVCrypt_Factory.h"
#include "CVLBuffer.h"
#include "CVLString.h"
#include "TestStrings.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using vltest::Hex;
using vltest::ToBuffer;
using vltest::ToBytes;

// EVP_BytesToKey written out: D1 = SHA-1^14(data || salt), Di = SHA-1^14(Di-1 || data || salt),
// key and IV are the first 48 bytes of D1 || D2 || D3.
void ReferenceKeyAndIV(const Bytes& data, Bytes& key, Bytes& iv)
{
    // The salt is read from the 8-byte static array of the class under test, so the reference and
    // the class derive from the same salt.
    const Bytes salt(CMVCrypt_AES256::salt, CMVCrypt_AES256::salt + 8);
    Bytes stream;
    Bytes previous;
    // Each round adds 20 bytes, so three rounds give 60, and the last 12 are dropped.
    while (stream.size() < 48) {
        // previous is empty on the first round, giving D1. Later rounds put the preceding digest
        // in front of the data.
        Bytes input = previous;
        input.insert(input.end(), data.begin(), data.end());
        input.insert(input.end(), salt.begin(), salt.end());
        unsigned char md[SHA_DIGEST_LENGTH];
        SHA1(input.data(), input.size(), md);
        // Together with the first SHA1 call, these 13 further calls make 14. md is hashed in
        // place.
        for (int i = 1; i < 14; ++i)
            SHA1(md, SHA_DIGEST_LENGTH, md);
        previous.assign(md, md + SHA_DIGEST_LENGTH);
        stream.insert(stream.end(), previous.begin(), previous.end());
    }
    key.assign(stream.begin(), stream.begin() + 32);
    iv.assign(stream.begin() + 32, stream.begin() + 48);
}

Bytes DirectOFB(const Bytes& key, const Bytes& iv, const Bytes& plain)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // OFB is a stream mode: Update writes as many bytes as it reads, and Final adds none. The 16
    // extra bytes are only headroom, and the resize trims the output back to n + tail.
    Bytes out(plain.size() + 16);
    int n = 0;
    int tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ofb(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n) + static_cast<size_t>(tail));
    return out;
}

// Deterministic bytes from index and seed. With seed 1, byte 0 is 17 and byte 1 is 131 + 17 = 148.
// The i >> 3 term keeps the sequence from repeating every 256 bytes.
Bytes Payload(size_t n, unsigned seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 131 + static_cast<size_t>(seed) * 17 + (i >> 3)) & 0xFF);
    return b;
}

}  // namespace

TEST(CryptAES256, SaltAndType)
{
    // Pins the class's 8-byte salt. The derived key and IV depend on it, so any change to it would
    // change every cipher stream.
    EXPECT_EQ(Bytes({0x4F, 0xBC, 0x00, 0x00, 0xDB, 0x13, 0x01, 0x00}),
              Bytes(CMVCrypt_AES256::salt, CMVCrypt_AES256::salt + 8));
    // Factory type 1 is the AES-256 class, owned here by the unique_ptr. Types 0 and 2 give no
    // object.
    std::unique_ptr<CMVCrypt_Base> aes(CMVCrypt_Factory::EncryptionClassFactory(1));
    ASSERT_NE(nullptr, aes);
    EXPECT_EQ(1u, aes->GetEncryptionType());
    EXPECT_NE(nullptr, dynamic_cast<CMVCrypt_AES256*>(aes.get()));
    EXPECT_EQ(nullptr, CMVCrypt_Factory::EncryptionClassFactory(2));
    EXPECT_EQ(nullptr, CMVCrypt_Factory::EncryptionClassFactory(0));
}

TEST(CryptAES256, ReferenceOFBMatchesPublishedVector)
{
    // NIST SP 800-38A, F.4.5 OFB-AES256.Encrypt, first block.
    Bytes key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    // Checks the reference helper itself against a published single-block result, so the later
    // comparisons rest on a checked OFB.
    EXPECT_EQ(Hex("dc7e84bfda79164b7ecd8486985d3860"), DirectOFB(key, iv, Hex("6bc1bee22e409f96e93d7e117393172a")));
}

TEST(CryptAES256, KeyDerivationAndCipherMatchIndependentComputation)
{
    struct Case
    {
        const char* name;
        Bytes key;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", {}},
        {"legacy secret 625", {0x71, 0x02, 0x00, 0x00}},
        {"20 bytes (one SHA-1 block)", Payload(20, 1)},
        {"256-byte secret", Payload(256, 2)},
    };
    // clang-format on
    const Bytes plain = Payload(1000, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMVCrypt_AES256 aes;
        aes.SetKey(ToBuffer(c.key));
        // SetKey keeps the raw secret unchanged. The key and IV are derived separately, and they
        // are checked through GetDerivedKeyAndIV.
        EXPECT_EQ(c.key, ToBytes(aes.GetKeyConst()));

        Bytes refKey, refIV;
        ReferenceKeyAndIV(c.key, refKey, refIV);
        unsigned char key[32], iv[16];
        ASSERT_TRUE(aes.GetDerivedKeyAndIV(key, iv));
        EXPECT_EQ(refKey, Bytes(key, key + 32));
        EXPECT_EQ(refIV, Bytes(iv, iv + 16));

        CVLBuffer buffer = ToBuffer(plain);
        // A count of 0 encrypts the whole buffer. The result equals OFB over all 1000 bytes with
        // the reference key and IV.
        ASSERT_TRUE(aes.EncryptBuffer(buffer, 0));
        EXPECT_EQ(DirectOFB(refKey, refIV, plain), ToBytes(buffer));
    }
}

TEST(CryptAES256, EncryptDecryptKeepLengthAndRestart)
{
    const Bytes payload = Payload(100, 4);
    CMVCrypt_AES256 sender;
    CMVCrypt_AES256 receiver;
    sender.SetKey(CVLString("session key"));
    receiver.SetKey(CVLString("session key"));
    EXPECT_EQ(11u, sender.GetKeyConst().GetLength());

    CVLBuffer first = ToBuffer(payload);
    ASSERT_TRUE(sender.EncryptBuffer(first, 0));
    EXPECT_EQ(100u, first.GetLength());
    EXPECT_NE(payload, ToBytes(first));

    // Every call starts from the same key stream.
    CVLBuffer second = ToBuffer(payload);
    // A count of 500 on a 100-byte buffer gives the same 100 bytes as count 0. This shows that a
    // second call restarts the key stream rather than continuing it.
    ASSERT_TRUE(sender.EncryptBuffer(second, 500));
    EXPECT_EQ(ToBytes(first), ToBytes(second));

    // Decryption applies the same key stream, so a second object with the same secret restores the
    // plain text.
    ASSERT_TRUE(receiver.DecryptBuffer(first, first.GetLength()));
    EXPECT_EQ(payload, ToBytes(first));

    // Only a prefix: the buffer keeps exactly the processed bytes.
    CVLBuffer part = ToBuffer(payload);
    // With count 30 only the first 30 bytes are kept. They match the start of the full encryption,
    // because each call begins at the start of the stream.
    ASSERT_TRUE(sender.EncryptBuffer(part, 30));
    const Bytes full = ToBytes(second);
    EXPECT_EQ(Bytes(full.begin(), full.begin() + 30), ToBytes(part));
    // Decrypting 10 of the 30 bytes truncates the buffer to the first 10 plain bytes.
    ASSERT_TRUE(receiver.DecryptBuffer(part, 10));
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 10), ToBytes(part));
}

TEST(CryptAES256, KeyChangeChangesTheStream)
{
    const Bytes payload = Payload(64, 5);
    CMVCrypt_AES256 aes;
    // The unsigned overload stores the value as 4 little-endian bytes.
    aes.SetKey(7u);
    EXPECT_EQ(Bytes({7, 0, 0, 0}), ToBytes(aes.GetKeyConst()));
    CVLBuffer a = ToBuffer(payload);
    ASSERT_TRUE(aes.EncryptBuffer(a, 0));
    // A new key on the same object must be derived afresh. The fresh object below shows that
    // nothing of key 7 carries into the stream of key 8.
    aes.SetKey(8u);
    CVLBuffer b = ToBuffer(payload);
    ASSERT_TRUE(aes.EncryptBuffer(b, 0));
    EXPECT_NE(ToBytes(a), ToBytes(b));

    CMVCrypt_AES256 fresh;
    fresh.SetKey(8u);
    CVLBuffer c = ToBuffer(payload);
    ASSERT_TRUE(fresh.EncryptBuffer(c, 0));
    EXPECT_EQ(ToBytes(b), ToBytes(c));
}

TEST(CryptAES256, DecryptCounts)
{
    CMVCrypt_AES256 aes;
    aes.SetKey(1u);
    CVLBuffer zero = ToBuffer(Payload(10, 6));
    // Unlike encryption, a decrypt count of 0 processes nothing and leaves an empty buffer.
    ASSERT_TRUE(aes.DecryptBuffer(zero, 0));
    EXPECT_EQ(0u, zero.GetLength());

    CVLBuffer tooShort = ToBuffer(Payload(10, 6));
    // A count beyond the 10 bytes held fails and leaves the buffer as it was.
    EXPECT_FALSE(aes.DecryptBuffer(tooShort, 11));
    EXPECT_EQ(Payload(10, 6), ToBytes(tooShort));

    CVLBuffer empty;
    EXPECT_TRUE(aes.EncryptBuffer(empty, 0));
    EXPECT_EQ(0u, empty.GetLength());
}

TEST(CryptAES256, FramingWithLength)
{
    CMVCrypt_AES256 aes;
    aes.SetKey(CVLString("k"));
    const Bytes plain = {'h', 'e', 'l', 'l', 'o'};
    CVLBuffer buffer = ToBuffer(plain);
    // The framed form is the 5 encrypted bytes followed by the plain length as 4 little-endian
    // bytes, 9 bytes in all.
    ASSERT_TRUE(aes.EncryptBufferWithLength(buffer, 0));
    Bytes framed = ToBytes(buffer);
    ASSERT_EQ(9u, framed.size());
    EXPECT_EQ(Bytes({5, 0, 0, 0}), Bytes(framed.end() - 4, framed.end()));

    // The value 99 must be overwritten with the length read from the frame.
    unsigned count = 99;
    ASSERT_TRUE(aes.DecryptBufferWithLength(buffer, count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(plain, ToBytes(buffer));

    CVLBuffer text = ToBuffer(framed);
    CVLString out("old");
    // The string overload decodes the same frame and replaces the earlier contents "old".
    ASSERT_TRUE(aes.DecryptBufferToStr(text, out));
    EXPECT_EQ(CVLString("hello"), out);

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", {}, true},
        {"three bytes", {1, 2, 3}, false},
        {"count beyond the data", {1, 2, 3, 4, 0, 0, 0}, false},
        {"huge count", {1, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"zero count", {1, 2, 0, 0, 0, 0}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVLBuffer b = ToBuffer(c.bytes);
        unsigned n = 77;
        // These cases fail and leave the buffer untouched: fewer than 4 bytes, or a trailing count
        // larger than the bytes before it. An empty buffer and a zero count both succeed and set n
        // to 0.
        EXPECT_EQ(c.ok, aes.DecryptBufferWithLength(b, n));
        if (c.ok) {
            EXPECT_EQ(0u, n);
        } else {
            EXPECT_EQ(c.bytes, ToBytes(b));
        }
    }
}

TEST(CryptAES256, RandomKeysAndDebugText)
{
    CVLBuffer key;
    // The size is given in bits and turned into bytes: 256 gives 32, and 5 gives 1, so a partial
    // byte rounds up.
    CMVCrypt_Base::GenerateRandomKeyBuffer(key, 256);
    EXPECT_EQ(32u, key.GetLength());
    CMVCrypt_Base::GenerateRandomKeyBuffer(key, 5);
    EXPECT_EQ(1u, key.GetLength());
    CVLBuffer other;
    CMVCrypt_Base::GenerateRandomKeyBuffer(other, 128);
    CMVCrypt_Base::GenerateRandomKeyBuffer(key, 128);
    // Two independently drawn 16-byte keys must differ.
    EXPECT_FALSE(key.BufferCompare(other));

    CMVCrypt_AES256 aes;
    aes.SetKey(CVLString("abc"));
    CVLString text;
    // The debug text is the key in Base64, so "abc" becomes "YWJj".
    aes.DEBUG_GetKeyAsString(text);
    EXPECT_EQ(CVLString("YWJj"), text);
}

// Without a working random source there is no key rather than a guessable one.
TEST(CryptAES256, NoRandomSourceGivesNoKey)
{
    // Both callbacks report failure: no bytes are produced, and the source reports itself as not
    // ready.
    struct Failing
    {
        static int Bytes(unsigned char*, int) { return 0; }
        static int Status() { return 0; }
    };
    RAND_METHOD failing{};
    failing.bytes = Failing::Bytes;
    failing.pseudorand = Failing::Bytes;
    failing.status = Failing::Status;
    const RAND_METHOD* previous = RAND_get_rand_method();
    ASSERT_EQ(1, RAND_set_rand_method(&failing));
    CVLBuffer key;
    CMVCrypt_Base::GenerateRandomKeyBuffer(key, 256);
    // The previous method is restored right after the call under test, before any expectation, so
    // later calls and tests draw from the working source again.
    RAND_set_rand_method(previous);
    // With the source failing, the buffer is left empty instead of holding bytes that were never
    // random.
    EXPECT_EQ(0u, key.GetLength());

    // Once the source is restored, the same call yields a full 32-byte key.
    CMVCrypt_Base::GenerateRandomKeyBuffer(key, 256);
    EXPECT_EQ(32u, key.GetLength());
}
