// Fixed byte vectors for the messages of the connect and web-address exchange, worked out from
// the wire layout by hand and not by this library, so that a fault shared by writer and reader
// (two fields swapped on both sides, a checksum taken at the wrong moment on both ends) shows.
//
// How the vectors were made (Python 3 and the openssl command line):
//   u32/u16 = struct.pack('<I'/'<H'); text(s) = u32(len) + UTF-8 bytes; block(b) = u32(len) + b
//   header = 67 | id u32 | type u16 | flags u32
//   707 response = header, cookie, status 00, cookie, error text, three server texts,
//       drop-down (count 0, selected 0), block(embedded), block(public key), use-key byte 01,
//       block(), block()
//   key, iv = EVP_BytesToKey for AES-256-OFB by hand: D1 = SHA-1^14(material | salt),
//       Di = SHA-1^14(Di-1 | material | salt), key = first 32 bytes, iv = next 16;
//       salt = u32(48207) u32(70619) = 4fbc0000db130100; material = bytes 00..1f
//       -> key 14c9d9e5...70ea8802, iv f65c37ab9ec16fea26125d20a1b6ed76 (also checked against
//       libcrypto's EVP_BytesToKey called directly)
//   encrypted = openssl enc -aes-256-ofb -nosalt -K <key> -iv <iv>
//   checksum = count of bytes with the lowest bit set, over the plain buffer
//   frame = "TEST" u32(len body) u32(checksum) "KRAV" body "test" u32(checksum) "krav"

#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CMVCrypt_AES256.h"
#include "CVLReqBuffer.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLSocket.h"
#include "TestStrings.h"
#include "WireFrames.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vltest::Hex;
using vltest::RequestBytes;
using vltest::ToBuffer;
using vltest::ToBytes;

Bytes Slice(const Bytes& bytes, size_t from, size_t count)
{
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// Session key material 00 01 .. 1f.
CVLBuffer FixedKey()
{
    Bytes k;
    for (int i = 0; i < 32; ++i)
        k.push_back(static_cast<unsigned char>(i));
    return ToBuffer(k);
}

const Bytes kServerPublicKey = Hex("a0a1a2a3a4a5a6a7");

// The server's real 707 answer: id 3, flags 0x409, cookie 42, first server text "inner",
// no embedded block, the 8-byte public key, use-public-key 1.
const Bytes kInner707 = Hex("6703000000c302090400002a000000002a0000000000000005000000696e6e65"
                            "72000000000000000000000000000000000000000008000000a0a1a2a3a4a5a6"
                            "a7010000000000000000");

// The same answer wrapped: an outer 707 (id 0, cookie -1) whose embedded block is kInner707
// encrypted under the fixed key, followed by the public key.
const Bytes kOuter707 = Hex("6700000000c30209040000ffffffff00ffffffff000000000000000000000000"
                            "0000000000000000000000004a00000024e4ed427f1b0a39edefd6ca996f2b17"
                            "74df5a14b64a1c794c6d163dc253dbc3a69f4f7730d5ad0e2db7fbd7f0c4c426"
                            "d662f3508b0bc208b5e5ac84bfb73a8885cb155282e8dab9293908000000a0a1"
                            "a2a3a4a5a6a7010000000000000000");
const size_t kEmbeddedOffset = 48;  // its count at 44, then 0x4a bytes

// The outer answer as one unencrypted frame: length 143, checksum 55.
const Bytes kOuter707Frame = Hex("544553548f000000370000004b5241566700000000c30209040000ffffffff00"
                                 "ffffffff0000000000000000000000000000000000000000000000004a000000"
                                 "24e4ed427f1b0a39edefd6ca996f2b1774df5a14b64a1c794c6d163dc253dbc3"
                                 "a69f4f7730d5ad0e2db7fbd7f0c4c426d662f3508b0bc208b5e5ac84bfb73a88"
                                 "85cb155282e8dab9293908000000a0a1a2a3a4a5a6a701000000000000000074"
                                 "657374370000006b726176");

// Web-address request for "abc": id 5, flags 0x40A (validated, AES, UTF-8), cookie -1.
const Bytes kCgiRequest = Hex("6705000000cd010a040000ffffffff0300000061626300000000");
const Bytes kCgiRequestEncrypted = Hex("24e2ed427f15093aedefd61f6690d4145edf5a75d4291c79496d");
// Its frame: length 26, checksum 11 of the plain buffer, encrypted body.
const Bytes kCgiRequestFrame = Hex("544553541a0000000b0000004b52415624e2ed427f15093aedefd61f6690d414"
                                   "5edf5a75d4291c79496d746573740b0000006b726176");

// Its answer: flags 0x409, status 0, CGI URL "https://alm.example/cgi", project id 9.
const Bytes kCgiResponse = Hex("6705000000cd0109040000ffffffff00ffffffff000000001700000068747470"
                               "733a2f2f616c6d2e6578616d706c652f63676909000000");
// Its frame: length 55, checksum 28 of the plain buffer, encrypted body.
const Bytes kCgiResponseFrame = Hex("54455354370000001c0000004b52415624e2ed427f150939edefd61f6690d417"
                                    "a120a5ebb64a1c795e6d163dc349c1d6a7a5605851b9c02048cf9aba80a8a109"
                                    "b5059a598b03c2746573741c0000006b726176");

std::unique_ptr<CVLRequest> Parse(const Bytes& bytes)
{
    CVLReqBuffer buffer;
    EXPECT_EQ(buffer.LoadBufferFromBuffer(ToBuffer(bytes)), bytes.size());
    return std::unique_ptr<CVLRequest>(CVLRequest::ConstructRequestFromBuffer(buffer));
}

Bytes Crypt(const Bytes& bytes, bool encrypt)
{
    CMVCrypt_AES256 cipher;
    cipher.SetKey(FixedKey());
    CVLBuffer b = ToBuffer(bytes);
    EXPECT_TRUE(encrypt ? cipher.EncryptBuffer(b, b.GetLength()) : cipher.DecryptBuffer(b, b.GetLength()));
    return ToBytes(b);
}

void Fill707(CVLRequestExtensibleConnectResp& resp, unsigned id, int cookie, const char* first, const Bytes& embedded)
{
    resp.SetRequestId(id);
    resp.SetFlags(0x409);
    resp.SetSessionCookie(cookie);
    resp.SetFirstServerText(first);
    if (!embedded.empty())
        resp.SetEmbeddedBlock(ToBuffer(embedded));
    resp.SetPublicKey(ToBuffer(kServerPublicKey));
}

}  // namespace

TEST(WireVectors, ConnectResponseCarriesItsPublicKeyAfterTheEmbeddedBlock)
{
    CVLRequestExtensibleConnectResp written;
    Fill707(written, 3, 42, "inner", Bytes());
    EXPECT_EQ(RequestBytes(written), kInner707);

    std::unique_ptr<CVLRequest> read = Parse(kInner707);
    auto* resp = dynamic_cast<CVLRequestExtensibleConnectResp*>(read.get());
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->GetRequestId(), 3u);
    EXPECT_EQ(resp->GetSessionCookie(), 42);
    EXPECT_EQ(resp->GetStatus(), 0);
    EXPECT_STREQ(resp->GetFirstServerText().GetBufferPtr(), "inner");
    EXPECT_EQ(resp->GetEmbeddedBlock().GetLength(), 0u);
    EXPECT_EQ(ToBytes(resp->GetPublicKey()), kServerPublicKey);
    EXPECT_FALSE(resp->GetIgnorePublicKey());
}

TEST(WireVectors, WrappedConnectResponseHoldsTheEncryptedAnswer)
{
    const Bytes embedded = Slice(kOuter707, kEmbeddedOffset, kInner707.size());
    EXPECT_EQ(Crypt(kInner707, true), embedded);

    CVLRequestExtensibleConnectResp written;
    Fill707(written, 0, -1, "", embedded);
    EXPECT_EQ(RequestBytes(written), kOuter707);

    std::unique_ptr<CVLRequest> read = Parse(kOuter707);
    auto* resp = dynamic_cast<CVLRequestExtensibleConnectResp*>(read.get());
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->GetSessionCookie(), -1);
    EXPECT_EQ(ToBytes(resp->GetEmbeddedBlock()), embedded);
    EXPECT_EQ(ToBytes(resp->GetPublicKey()), kServerPublicKey);
    EXPECT_EQ(Crypt(ToBytes(resp->GetEmbeddedBlock()), false), kInner707);
}

TEST(WireVectors, WebAddressRequestAndAnswerUnderAFixedKey)
{
    CVLRequestGetCGIURL request;
    request.SetRequestId(5);
    request.SetSessionCookie(-1);
    request.SetProjectName("abc");
    request.SetFlags(0x408);
    ASSERT_TRUE(request.ValidateRequest());
    EXPECT_EQ(RequestBytes(request), kCgiRequest);
    EXPECT_EQ(Crypt(kCgiRequest, true), kCgiRequestEncrypted);
    EXPECT_EQ(Crypt(kCgiRequestEncrypted, false), kCgiRequest);

    std::unique_ptr<CVLRequest> readRequest = Parse(kCgiRequest);
    auto* asked = dynamic_cast<CVLRequestGetCGIURL*>(readRequest.get());
    ASSERT_NE(asked, nullptr);
    EXPECT_STREQ(asked->GetProjectName().GetBufferPtr(), "abc");

    CVLRequestGetCGIURLResp response;
    response.PrepareFor(*asked);
    response.SetCGIURL("https://alm.example/cgi");
    response.SetProjectId(9);
    EXPECT_EQ(RequestBytes(response), kCgiResponse);

    std::unique_ptr<CVLRequest> readResponse = Parse(kCgiResponse);
    auto* told = dynamic_cast<CVLRequestGetCGIURLResp*>(readResponse.get());
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->IsValidResponseFor(*asked));
    EXPECT_STREQ(told->GetCGIURL().GetBufferPtr(), "https://alm.example/cgi");
    EXPECT_EQ(told->GetProjectId(), 9u);
}

// Whole frames through a real socket whose session key is the fixed key.
class WireFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        client.reset(new CVLSocket());
        client->Attach(fds[0]);
        client->SetBlockingMode(false);
        client->SetReceiveTimeoutOverrideMs(2000);
        client->SetEncryptionKey(FixedKey());
        m_Peer = fds[1];
    }

    void TearDown() override
    {
        client.reset();
        close(m_Peer);
    }

    void PeerWrite(const Bytes& bytes)
    {
        ASSERT_EQ(write(m_Peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    Bytes PeerRead(size_t count)
    {
        Bytes got(count);
        size_t have = 0;
        while (have < count) {
            pollfd p{m_Peer, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                break;
            ssize_t n = read(m_Peer, got.data() + have, count - have);
            if (n <= 0)
                break;
            have += static_cast<size_t>(n);
        }
        got.resize(have);
        return got;
    }

    std::unique_ptr<CVLSocket> client;
    int m_Peer = -1;
};

TEST_F(WireFrameTest, EncryptedRequestFrameCarriesThePlainChecksum)
{
    client->SetEncrypted(true);
    CVLRequestGetCGIURL request;
    request.SetRequestId(5);
    request.SetSessionCookie(-1);
    request.SetProjectName("abc");
    ASSERT_TRUE(request.ValidateRequest());
    ASSERT_TRUE(client->SendRequest(request, nullptr)) << client->GetErrorText().GetBufferPtr();
    EXPECT_EQ(PeerRead(kCgiRequestFrame.size()), kCgiRequestFrame);
}

TEST_F(WireFrameTest, ClientUnwrapsTheConnectAnswerAndReadsTheEncryptedAnswer)
{
    PeerWrite(kOuter707Frame);
    std::unique_ptr<CVLRequestResponse> reply;
    ASSERT_TRUE(client->ReceiveRequest(reply, 5, false, nullptr)) << client->GetErrorText().GetBufferPtr();
    auto* inner = dynamic_cast<CVLRequestExtensibleConnectResp*>(reply.get());
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->GetFirstServerText().GetBufferPtr(), "inner");  // the real answer, not the shell
    EXPECT_EQ(inner->GetSessionCookie(), 42);
    EXPECT_EQ(ToBytes(inner->GetPublicKey()), kServerPublicKey);

    client->SetEncrypted(true);
    PeerWrite(kCgiResponseFrame);
    ASSERT_TRUE(client->ReceiveRequest(reply, 5, false, nullptr)) << client->GetErrorText().GetBufferPtr();
    auto* told = dynamic_cast<CVLRequestGetCGIURLResp*>(reply.get());
    ASSERT_NE(told, nullptr);
    EXPECT_STREQ(told->GetCGIURL().GetBufferPtr(), "https://alm.example/cgi");
    EXPECT_EQ(told->GetProjectId(), 9u);
}
