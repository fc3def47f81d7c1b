/*
 * Tests the request classes: the bytes several request types produce, how a request caches its
 * buffer and hands it over, which flags survive clearing and validation, how responses are matched
 * to requests, and the static tables of client types and protocol versions. Wire checks either
 * inspect the whole converted buffer or use DetailsAfterCookie, which drops the 11-byte header and
 * the 4-byte session cookie. The request id counter is also checked in a fresh process by running
 * this test binary again with only a disabled test selected.
 */
#include "CVLReqBuffer.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestHandshake.h"
#include "CVLRequestResponse.h"
#include "CVLRequestStatusResponse.h"
#include "CVLServerRequestResponse.h"
#include "CVLString.h"
#include "TestStrings.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;
using vltest::ToBytes;

// The bytes after header and session cookie.
Bytes DetailsAfterCookie(CVLRequest& request)
{
    // Takes the request's bytes through the shared helper and drops the first 15. Output shorter
    // than that gives an empty result instead of an out-of-range slice.
    const Bytes all = vltest::RequestBytes(request);
    return all.size() < 15 ? Bytes() : Bytes(all.begin() + 15, all.end());
}

}  // namespace

TEST(RequestWire, DisconnectIsFifteenBytes)
{
    CVLRequestDisconnect disconnect;
    CVLReqBuffer* raw = nullptr;
    ASSERT_TRUE(disconnect.ConvertRequestToBuffer(raw, true));
    std::unique_ptr<CVLReqBuffer> buffer(raw);
    // Type 2 sits at offsets 5 and 6, and the flags hold only 0x400. The cookie's -1 fills offsets
    // 11 to 14 with 0xFF, and a disconnect adds no details.
    EXPECT_EQ(ToBytes(*buffer), (Bytes{0x67, 0, 0, 0, 0, 0x02, 0, 0, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    ASSERT_TRUE(disconnect.ValidateRequest());
    ASSERT_TRUE(disconnect.ConvertRequestToBuffer(raw, false));
    buffer.reset(raw);
    ASSERT_EQ(buffer->GetLength(), 15u);
    // After ValidateRequest, bit 0x02 appears in the lowest flag byte next to the 0x04 of 0x400.
    EXPECT_EQ(static_cast<unsigned char>(buffer->GetBufferPtr()[7]), 0x02);
    EXPECT_EQ(static_cast<unsigned char>(buffer->GetBufferPtr()[8]), 0x04);
}

TEST(RequestWire, GenericResponseDetails)
{
    CVLRequestResponse response;
    // The default flags are 0x401, the bits the buffer tests read as response and UTF-8. The
    // details are a one-byte status, a 4-byte field initially -1, and the error text as a 4-byte
    // count.
    EXPECT_EQ(response.GetFlags(), 0x401u);
    EXPECT_EQ(DetailsAfterCookie(response), (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    response.SetStatus(7);
    response.SetSessionCookie(2);
    response.SetErrorText(CVLString("no"));
    // SetSessionCookie changes the 4-byte field after the status byte to 2, and the error text
    // "no" is written length-prefixed at the end.
    EXPECT_EQ(DetailsAfterCookie(response), (Bytes{7, 2, 0, 0, 0, 2, 0, 0, 0, 'n', 'o'}));
}

TEST(RequestWire, ServerAndStatusResponsesAppendTheirFields)
{
    CVLServerRequestResponse server;
    server.SetServerCookie(0x01020304u);
    // The server cookie is appended after the generic response fields. Clearing resets it to
    // 0xFFFFFFFF, not to zero.
    EXPECT_EQ(DetailsAfterCookie(server), (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 4, 3, 2, 1}));
    server.ClearRequest();
    EXPECT_EQ(server.GetServerCookie(), 0xFFFFFFFFu);

    CVLRequestStatusResponse status;
    EXPECT_TRUE(status.IsStatusResponse());
    status.SetCurrentCount(1);
    status.SetTotalCount(-1);
    // Both counts are written as 8 little-endian bytes after the generic fields: current 1 as 1
    // followed by seven zeros, and total -1 as eight 0xFF.
    EXPECT_EQ(DetailsAfterCookie(status), (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    1,    0,    0,   0,
                                                 0, 0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(RequestWire, ExtensibleConnectForTheRedirector)
{
    CVLRequestExtensibleConnect connect;
    EXPECT_EQ(connect.GetRequestType(), 707);
    connect.SetClientType(35);
    // Type 707 is stored as 0xC3 0x02, and client type 35 appears as 0x23 0x00 in the third and
    // fourth detail bytes. The key slot is a zero count.
    EXPECT_EQ(DetailsAfterCookie(connect), (Bytes{0x10, 0, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // As it goes out: validated, AES, UTF-8; then the key block.
    CVLBuffer key;
    key.AppendToBuffer("\x01\x02\x03", 3);
    connect.SetPublicKey(key);
    EXPECT_TRUE(connect.IsPublicKeySet());
    connect.SetClientSupportsAES(true);
    ASSERT_TRUE(connect.ValidateRequest());
    CVLReqBuffer* raw = nullptr;
    ASSERT_TRUE(connect.ConvertRequestToBuffer(raw, true));
    std::unique_ptr<CVLReqBuffer> buffer(raw);
    // The flag byte at offset 7 is 0x0A: the 0x02 bit set by validation plus the 0x08 bit set by
    // AES support. The key occupies the former zero-count slot as count 3 followed by its bytes.
    EXPECT_EQ(ToBytes(*buffer),
              (Bytes{0x67, 0, 0, 0, 0, 0xC3, 0x02, 0x0A, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0x23, 0,
                     0,    0, 0, 0, 3, 0,    0,    0,    1,    2, 3, 0,    0,    0,    0,    0,    0, 0,    0}));
}

TEST(RequestWire, GetCGIURLForProjectAbc)
{
    CVLRequestGetCGIURL request;
    EXPECT_EQ(request.GetRequestType(), 461);
    request.SetProjectName(CVLString("abc"));
    // The project name is length-prefixed, and a further 4-byte zero field follows it.
    EXPECT_EQ(DetailsAfterCookie(request), (Bytes{3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));
}

TEST(RequestBuffer, CachedBufferIsHandedOverOnce)
{
    CVLRequestHandshake handshake;
    EXPECT_EQ(handshake.GetRequestBufferDataLength(), 0u);
    // The first call builds and caches a 15-byte buffer. A second call keeps the same object
    // instead of building another.
    ASSERT_TRUE(handshake.ConvertRequestToBufferIfNeeded());
    CVLReqBuffer* cached = handshake.GetRequestBuffer();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(handshake.GetRequestBufferDataLength(), 15u);
    ASSERT_TRUE(handshake.ConvertRequestToBufferIfNeeded());
    EXPECT_EQ(handshake.GetRequestBuffer(), cached);

    CVLReqBuffer* out = nullptr;
    // With true, the cached buffer itself is handed to the caller, who must delete it. The request
    // then holds no buffer, so it is never freed twice.
    ASSERT_TRUE(handshake.ConvertRequestToBuffer(out, true));
    std::unique_ptr<CVLReqBuffer> owned(out);
    EXPECT_EQ(out, cached);
    EXPECT_EQ(handshake.GetRequestBuffer(), nullptr);

    handshake.SetRequestId(9);
    // A later conversion builds a new cached buffer that reflects the changed id.
    ASSERT_TRUE(handshake.ConvertRequestToBuffer());
    EXPECT_EQ(handshake.GetRequestBuffer()->GetHeaderRequestId(), 9u);
}

TEST(RequestBuffer, PrecomputedBufferIsAllocatedOnce)
{
    CVLRequestGetCGIURL request;
    request.SetProjectName(CVLString(std::string(5000, 'p').c_str()));
    CVLReqBuffer* raw = nullptr;
    ASSERT_TRUE(request.ConvertRequestToBuffer(raw, true));
    std::unique_ptr<CVLReqBuffer> buffer(raw);
    // The buffer holds 11 header bytes, the 4-byte cookie, the 4-byte name count, 5000 name bytes
    // and a 4-byte trailing field. Its allocation is exactly one byte more, so it was sized in
    // advance rather than grown from 512 in 1024-byte steps.
    EXPECT_EQ(buffer->GetLength(), 11u + 4 + 4 + 5000 + 4);
    EXPECT_EQ(buffer->GetBufferLength(), buffer->GetLength() + 1);
}

TEST(RequestFlags, ClearRequestKeepsResponseFileTransferAndUTF8)
{
    CVLRequestHandshake request;
    // From 0x4FF, clearing keeps only 0x400, 0x10 and 0x1, giving 0x411. It also resets the id to
    // 0 and the cookie to -1.
    request.SetFlags(0x4FF);
    request.SetRequestId(5);
    request.SetSessionCookie(12);
    request.ClearRequest();
    EXPECT_EQ(request.GetFlags(), 0x411u);
    EXPECT_EQ(request.GetRequestId(), 0u);
    EXPECT_EQ(request.GetSessionCookie(), -1);
}

TEST(RequestFlags, ValidateRequest)
{
    CVLRequestHandshake request;
    // Validation recomputes the flag: type 0 fails and clears the validated bit set earlier, and
    // type 3 passes and sets it again.
    request.SetFlag(CVLRequest::kFlagValidated, true);
    request.SetRequestType(0);
    EXPECT_FALSE(request.ValidateRequest());
    EXPECT_FALSE(request.IsValidated());
    request.SetRequestType(3);
    EXPECT_TRUE(request.ValidateRequest());
    EXPECT_TRUE(request.IsValidated());
}

TEST(RequestResponse, ConstructionFromRequestAndPrepareFor)
{
    CVLRequestGetCGIURL request;
    request.SetRequestId(77);
    request.SetSessionCookie(4);
    request.SetFlags(0x4FF);

    // Building a response from a request copies its type and id but reduces flags 0x4FF to 0x409
    // and starts with status 0.
    CVLRequestResponse fromRequest(request);
    EXPECT_EQ(fromRequest.GetRequestType(), 461);
    EXPECT_EQ(fromRequest.GetRequestId(), 77u);
    EXPECT_EQ(fromRequest.GetFlags(), 0x409u);
    EXPECT_EQ(fromRequest.GetStatus(), 0);

    CVLRequestResponse prepared;
    prepared.SetFlags(0x1);
    // Starting from flags 0x1, PrepareFor also copies the session cookie and leaves flags 0x449.
    // The result is then accepted as the request's response.
    prepared.PrepareFor(request);
    EXPECT_EQ(prepared.GetRequestId(), 77u);
    EXPECT_EQ(prepared.GetRequestType(), 461);
    EXPECT_EQ(prepared.GetSessionCookie(), 4);
    EXPECT_EQ(prepared.GetFlags(), 0x449u);
    EXPECT_TRUE(prepared.IsValidResponseFor(request));
}

// A response matches only with the 0x1 bit set, the 0x80000000 bit clear, and the same type and id
// as the request. Each row breaks exactly one of these.
TEST(RequestResponse, IsValidResponseFor)
{
    CVLRequestGetCGIURL request;
    request.SetRequestId(3);
    struct Row
    {
        const char* name;
        unsigned flags;
        unsigned short type;
        unsigned id;
        bool expect;
    };
    // clang-format off
    const Row rows[] = {
        {"matching",        0x401,       461, 3, true},
        {"error bit",       0x80000401u, 461, 3, false},
        {"not a response",  0x400,       461, 3, false},
        {"other type",      0x401,       462, 3, false},
        {"other id",        0x401,       461, 4, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLRequestResponse response(row.type);
        response.SetFlags(row.flags);
        response.SetRequestId(row.id);
        EXPECT_EQ(response.IsValidResponseFor(request), row.expect) << row.name;
    }
}

TEST(RequestResponse, ErrorTextAccess)
{
    CVLRequestHandshake request;
    // A plain request has no error text, so the pointer accessor returns null, while a response
    // exposes the text it holds.
    EXPECT_EQ(request.GetErrorTextPtr(), nullptr);
    CVLRequestResponse response;
    response.SetErrorText(CVLString("bad"));
    CVLString text;
    response.GetErrorText(text);
    EXPECT_STREQ(text.GetBufferPtr(), "bad");
    ASSERT_NE(response.GetErrorTextPtr(), nullptr);
    EXPECT_STREQ(response.GetErrorTextPtr()->GetBufferPtr(), "bad");
}

TEST(RequestStatics, ConnectTypesAndProtocolVersions)
{
    // Both 1 and 707 count as connect requests, while type 2 does not.
    EXPECT_TRUE(CVLRequest::IsConnectRequest(1));
    EXPECT_TRUE(CVLRequest::IsConnectRequest(707));
    EXPECT_FALSE(CVLRequest::IsConnectRequest(2));

    struct Row
    {
        unsigned short clientType;
        unsigned short version;
    };
    // clang-format off
    const Row rows[] = {
        {1, 26246}, {2, 25623}, {3, 26660}, {48, 26660}, {57, 26660}, {62, 26660}, {4, 25627}, {10, 25467},
        {11, 25630}, {12, 26142}, {49, 26142}, {55, 26142}, {63, 26142}, {13, 25641}, {61, 25641}, {14, 25629},
        {15, 25628}, {37, 25628}, {46, 25628}, {16, 25411}, {17, 25791}, {18, 25961}, {25, 25517}, {26, 25629},
        {33, 25517}, {34, 59}, {35, 16}, {36, 25523}, {54, 25520}, {64, 23}, {65, 25523}, {66, 15}, {67, 15},
        {0, 0}, {5, 0}, {47, 0}, {50, 0}, {68, 0}, {65535, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The current and compatible protocol versions agree for every listed client type. Types
        // outside the table, from 0 to 65535, give 0.
        EXPECT_EQ(CVLRequest::GetCurrentProtocolVersionForClientType(row.clientType), row.version) << row.clientType;
        EXPECT_EQ(CVLRequest::GetCurrentCompatibleProtocolVersionForClientType(row.clientType), row.version)
            << row.clientType;
    }
}

TEST(RequestStatics, ClientTypeString)
{
    CVLString name;
    CVLRequest::GetClientTypeString(35, name);
    EXPECT_STREQ(name.GetBufferPtr(), "URL Redirector");
    // An unknown client type gets a generated name holding its number in square brackets.
    CVLRequest::GetClientTypeString(70, name);
    EXPECT_STREQ(name.GetBufferPtr(), "Unknown [70]");
}

TEST(RequestStatics, GenerateRequestIdCountsUpByOne)
{
    // The counter is shared by the whole process and other tests may already have drawn from it,
    // so only a lower bound and a step of one can be checked here.
    const unsigned first = CVLRequest::GenerateRequestId();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(CVLRequest::GenerateRequestId(), first + 1);
}

// Runs only in a child process of its own, where no other test has drawn an id yet.
TEST(RequestStatics, DISABLED_GenerateRequestIdChild)
{
    // In a process where nothing has drawn an id yet, the first id must be 1.
    EXPECT_EQ(CVLRequest::GenerateRequestId(), 1u);
}

TEST(RequestStatics, GenerateRequestIdStartsAtOneInAFreshProcess)
{
    char self[4096] = {0};
    // The executable path is read through /proc. The buffer is zeroed and read with one byte less
    // than its size, so the path always ends in a terminator that readlink does not write itself.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        GTEST_SKIP() << "cannot find the test executable";
    // The path is quoted so spaces survive the shell. Only the disabled child test is selected and
    // enabled, and its output is discarded.
    const std::string command = std::string("'") + self +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=RequestStatics.DISABLED_GenerateRequestIdChild > /dev/null 2>&1";
    // std::system returns 0 only when the child run exits successfully, which requires the child
    // test to pass.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
