/*
 * Checks how received frames become request objects and how request objects survive being written
 * and read back. Received builds frames by hand: an 11-byte header, a 4-byte session cookie and
 * raw details, with the read position put just after the header. RoundTrip instead writes a real
 * object with RequestBuffer and copies the result into a fresh buffer. Either buffer goes through
 * CVLRequest::ConstructRequestFromBuffer, which picks a class from the header's type and flags,
 * asks registered factories about types it has no class for, and reads the details. The tests then
 * compare the resulting class, its fields and the final read position, including frames whose
 * counts claim more bytes than exist and random byte strings.
 */
#include "CMVRequestGetProductUpdateInformation.h"
#include "CMVRequestGetProductUpdateInformationResponse.h"
#include "CVLReqBuffer.h"
#include "CVLRequestBeginAuthentication.h"
#include "CVLRequestBeginAuthenticationResp.h"
#include "CVLRequestBundledRequest.h"
#include "CVLRequestBundledRequestResp.h"
#include "CVLRequestCancelCurrentTransaction.h"
#include "CVLRequestConnect.h"
#include "CVLRequestConnectResp.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestExecClientPluginCmd.h"
#include "CVLRequestExecClientPluginCmdResp.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestFactory.h"
#include "CVLRequestFactoryManager.h"
#include "CVLRequestFetchExternalReportFileName.h"
#include "CVLRequestFetchExternalReportFileNameResp.h"
#include "CVLRequestFileTransfer.h"
#include "CVLRequestFileTransferWithMIMEResponse.h"
#include "CVLRequestGetAboutText.h"
#include "CVLRequestGetAboutTextResp.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLRequestGetPublishedData.h"
#include "CVLRequestGetPublishedDataResp.h"
#include "CVLRequestGetTargetForSSO.h"
#include "CVLRequestGetTargetForSSOResp.h"
#include "CVLRequestHandshake.h"
#include "CVLRequestHandshakeResp.h"
#include "CVLRequestMailList.h"
#include "CVLRequestMailListResp.h"
#include "CVLRequestMailProcess.h"
#include "CVLRequestNegotiateRSAKey.h"
#include "CVLRequestNegotiateRSAKeyResp.h"
#include "CVLRequestReportResultFile.h"
#include "CVLRequestReportResultFileResp.h"
#include "CVLRequestStartExternalReport.h"
#include "CVLRequestStatusResponse.h"
#include "CVLRequestTestEmailConnection.h"
#include "CVLRequestTestEmailConnectionResp.h"
#include "CVLRequestUndefined.h"
#include "CVLRequestVerifyServerDbInited.h"
#include "CVLString.h"
#include "WireFrames.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

using vltest::RequestBuffer;

// Sends the object through its wire form and the factory, as a received frame would be.
template <typename T>
std::unique_ptr<T> RoundTrip(CVLRequest& request)
{
    // RequestBuffer writes the object into a new frame; copying it into a separate buffer makes
    // the factory read a copy rather than the buffer the writer filled.
    std::unique_ptr<CVLReqBuffer> buffer = RequestBuffer(request);
    CVLReqBuffer received;
    received.LoadBufferFromBuffer(*buffer);
    std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(received));
    EXPECT_NE(object, nullptr);
    // A null object means the factory refused the frame, so the helper stops before dereferencing
    // it.
    if (!object)
        return nullptr;
    // typeid compares the exact dynamic class, so a base class or a sibling with the same fields
    // fails this check.
    EXPECT_EQ(typeid(*object), typeid(T));
    // Position equal to length means the reader consumed every detail the writer produced; a
    // shorter read would leave later fields unchecked.
    EXPECT_EQ(received.GetPosition(), received.GetLength()) << "details left unread";
    // release moves ownership of the object into the typed pointer the caller gets back.
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// A received buffer made of a header, the cookie and the given details.
CVLReqBuffer Received(unsigned short type, unsigned flags, int cookie, const Bytes& details)
{
    // The constructor writes the header, and the cookie follows it as four bytes, so the details
    // start at byte 15.
    CVLReqBuffer buffer(0, type, flags);
    buffer += cookie;
    buffer.AddDetail(details.data(), static_cast<unsigned>(details.size()));
    // Rewinding to 11 leaves the cookie unread, so the factory must read it itself; UnknownTypes
    // shows the position reaching 15 after it.
    buffer.SetPosition(11);
    return buffer;
}

// Takes an explicit length so that zero bytes inside the data are kept, which a copy based on
// string length would cut off.
CVLBuffer Block(const char* bytes, unsigned n)
{
    CVLBuffer block;
    block.AppendToBuffer(bytes, n);
    return block;
}

}  // namespace

TEST(RequestFactory, BuiltInTableGivesTheRightClasses)
{
    // One expected mapping: a frame type, whether the frame is a response, and the exact class the
    // factory must return for it.
    struct Row
    {
        unsigned short type;
        bool response;
        const std::type_info& expect;
    };
    // clang-format off
    const Row rows[] = {
        {1,     false, typeid(CVLRequestConnect)},
        {1,     true,  typeid(CVLRequestConnectResp)},
        {2,     false, typeid(CVLRequestDisconnect)},
        {2,     true,  typeid(CVLRequestResponse)},
        {3,     false, typeid(CVLRequestHandshake)},
        {3,     true,  typeid(CVLRequestHandshakeResp)},
        {91,    false, typeid(CVLRequestMailList)},
        {91,    true,  typeid(CVLRequestMailListResp)},
        {92,    false, typeid(CVLRequestMailProcess)},
        {92,    true,  typeid(CVLRequestResponse)},
        {121,   false, typeid(CVLRequestGetAboutText)},
        {121,   true,  typeid(CVLRequestGetAboutTextResp)},
        {196,   false, typeid(CVLRequestReportResultFile)},
        {196,   true,  typeid(CVLRequestReportResultFileResp)},
        {286,   false, typeid(CVLRequestVerifyServerDbInited)},
        {286,   true,  typeid(CVLRequestResponse)},
        {372,   false, typeid(CMVRequestGetProductUpdateInformation)},
        {372,   true,  typeid(CMVRequestGetProductUpdateInformationResponse)},
        {392,   false, typeid(CVLRequestGetTargetForSSO)},
        {392,   true,  typeid(CVLRequestGetTargetForSSOResp)},
        {455,   false, typeid(CVLRequestGetPublishedData)},
        {455,   true,  typeid(CVLRequestGetPublishedDataResp)},
        {461,   false, typeid(CVLRequestGetCGIURL)},
        {461,   true,  typeid(CVLRequestGetCGIURLResp)},
        {492,   false, typeid(CVLRequestStartExternalReport)},
        {492,   true,  typeid(CVLRequestResponse)},
        {493,   false, typeid(CVLRequestFetchExternalReportFileName)},
        {493,   true,  typeid(CVLRequestFetchExternalReportFileNameResp)},
        {494,   false, typeid(CVLRequestExecClientPluginCmd)},
        {494,   true,  typeid(CVLRequestExecClientPluginCmdResp)},
        {581,   false, typeid(CVLRequestTestEmailConnection)},
        {581,   true,  typeid(CVLRequestTestEmailConnectionResp)},
        {700,   false, typeid(CVLRequestBeginAuthentication)},
        {700,   true,  typeid(CVLRequestBeginAuthenticationResp)},
        {706,   false, typeid(CVLRequestNegotiateRSAKey)},
        {706,   true,  typeid(CVLRequestNegotiateRSAKeyResp)},
        {707,   false, typeid(CVLRequestExtensibleConnect)},
        {707,   true,  typeid(CVLRequestExtensibleConnectResp)},
        {61166, false, typeid(CVLRequestCancelCurrentTransaction)},
        {61166, true,  typeid(CVLRequestResponse)},
        {9999,  false, typeid(CVLRequestUndefined)},
        {9999,  true,  typeid(CVLRequestResponse)},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Flags 0x401 differ from 0x400 only in the lowest bit, which is what IsResponse reports
        // below; the details are empty, so only the header and cookie are read.
        CVLReqBuffer buffer = Received(row.type, row.response ? 0x401 : 0x400, 8, {});
        std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(buffer));
        ASSERT_NE(object, nullptr) << row.type;
        // Types without a dedicated class fall back: a request of type 9999 becomes
        // CVLRequestUndefined, and each response without its own class, such as types 2, 92 and
        // 9999, becomes the plain CVLRequestResponse.
        EXPECT_EQ(typeid(*object), row.expect) << row.type << (row.response ? " response" : " request");
        EXPECT_EQ(object->IsResponse(), row.response) << row.type;
        // CVLRequestUndefined reports type 0 instead of the frame's type, as UnknownTypes checks,
        // so the type comparison is skipped for it.
        if (typeid(*object) != typeid(CVLRequestUndefined)) {
            EXPECT_EQ(object->GetRequestType(), row.type) << row.type;
        }
        // A response repeats the cookie in its details, which are empty here.
        EXPECT_EQ(object->GetSessionCookie(), row.response ? 0 : 8) << row.type;
    }
}

TEST(RequestFactory, UnknownTypes)
{
    // Flags 0x405 add the 0x4 bit to a response, and for an unknown type that yields
    // CVLRequestStatusResponse; the details are status 0, cookie 3 and the text "x", with each
    // count four bytes long and the low byte first.
    CVLReqBuffer status = Received(9999, 0x405, 3, {0, 3, 0, 0, 0, 1, 0, 0, 0, 'x'});
    std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(status));
    ASSERT_NE(dynamic_cast<CVLRequestStatusResponse*>(object.get()), nullptr);
    EXPECT_EQ(object->GetRequestType(), 9999);
    EXPECT_STREQ(object->GetErrorTextPtr()->GetBufferPtr(), "x");

    // Without the 0x4 bit the generic CVLRequestResponse is built: the first detail byte, 5,
    // becomes the status, and the two-character text follows the cookie.
    CVLReqBuffer plain = Received(9999, 0x401, 3, {5, 3, 0, 0, 0, 2, 0, 0, 0, 'n', 'o'});
    object.reset(CVLRequest::ConstructRequestFromBuffer(plain));
    ASSERT_EQ(typeid(*object), typeid(CVLRequestResponse));
    EXPECT_EQ(object->GetRequestType(), 9999);
    EXPECT_EQ(static_cast<CVLRequestResponse&>(*object).GetStatus(), 5);
    EXPECT_STREQ(object->GetErrorTextPtr()->GetBufferPtr(), "no");

    CVLReqBuffer request = Received(9999, 0x400, 0x12345678, {1, 2, 3});
    request.SetHeaderRequestId(44);
    object.reset(CVLRequest::ConstructRequestFromBuffer(request));
    ASSERT_EQ(typeid(*object), typeid(CVLRequestUndefined));
    // The undefined object reports type 0 rather than the 9999 in the header, while still keeping
    // the cookie.
    EXPECT_EQ(object->GetRequestType(), 0);
    EXPECT_EQ(object->GetSessionCookie(), 0x12345678);
    // Only the cookie is read: 11 header bytes plus 4 cookie bytes put the position at 15, leaving
    // the three detail bytes unread.
    EXPECT_EQ(request.GetPosition(), 15u);
}

TEST(RequestFactory, ShorterThanAHeaderIsRefused)
{
    CVLReqBuffer buffer;
    CVLBuffer shortBlock(10);
    std::memset(shortBlock.GetNonConstBufferPtr(), 0x67, 10);
    buffer.FreeBuffer();
    // A freed buffer has no header at all, and the factory returns null for it.
    EXPECT_EQ(CVLRequest::ConstructRequestFromBuffer(buffer), nullptr);
}

namespace {
// Claims only type 60001, building a status response for the response form and a handshake object
// for the request form; every other type gets null.
class TestFactory : public CVLRequestFactory
{
public:
    CVLRequest* CreateRequestObject(unsigned short requestType, bool isResponse) override
    {
        if (requestType != 60001)
            return nullptr;
        if (isResponse)
            return new CVLRequestStatusResponse(requestType);
        return new CVLRequestHandshake();
    }
};
}  // namespace

TEST(RequestFactory, RegisteredFactoryIsAskedForUnknownTypes)
{
    // The manager is one process-wide instance, so a factory registered here stays registered for
    // later tests in the same run; that is why the count is compared against its earlier value.
    CVLRequestFactoryManager& manager = CVLRequestFactoryManager::instance();
    EXPECT_EQ(&manager, &CVLRequestFactoryManager::instance());
    const unsigned before = manager.GetFactoryCount();
    // The factory is passed as a new object and the test keeps no pointer to it; registering null
    // leaves the count unchanged, as the next check shows.
    manager.RegisterFactory(new TestFactory());
    manager.RegisterFactory(nullptr);
    EXPECT_EQ(manager.GetFactoryCount(), before + 1);

    CVLReqBuffer request = Received(60001, 0x400, 1, {});
    std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(request));
    ASSERT_EQ(typeid(*object), typeid(CVLRequestHandshake));
    // The reported type is the frame's 60001, even though the built-in table uses
    // CVLRequestHandshake for type 3.
    EXPECT_EQ(object->GetRequestType(), 60001);

    CVLReqBuffer response = Received(60001, 0x401, 1, {});
    object.reset(CVLRequest::ConstructRequestFromBuffer(response));
    EXPECT_EQ(typeid(*object), typeid(CVLRequestStatusResponse));

    // Built-in types are not asked for.
    CVLReqBuffer builtIn = Received(3, 0x400, 1, {});
    object.reset(CVLRequest::ConstructRequestFromBuffer(builtIn));
    EXPECT_EQ(typeid(*object), typeid(CVLRequestHandshake));
    // TestFactory refuses 60002, and the manager returns null when asked for it directly.
    EXPECT_EQ(manager.CreateRequestObject(60002, false), nullptr);
}

TEST(RequestRoundTrip, ExtensibleConnect)
{
    CVLRequestExtensibleConnect connect;
    connect.SetClientType(35);
    // A cookie of -1 checks that the signed value comes back unchanged through its four-byte
    // field.
    connect.SetSessionCookie(-1);
    // The two non-ASCII bytes check that text bytes outside ASCII are kept as they are.
    connect.SetConnectText(CVLString("hello \xC3\xA9"));
    connect.SetPublicKey(Block("\x00\xFF\x10", 3));
    connect.SetRequestId(12);
    auto back = RoundTrip<CVLRequestExtensibleConnect>(connect);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetClientType(), 35);
    // The test never sets the protocol version; the writer fills in 16 itself.
    EXPECT_EQ(back->GetReceivedProtocolVersion(), 16);
    EXPECT_EQ(back->GetRequestId(), 12u);
    EXPECT_EQ(back->GetSessionCookie(), -1);
    EXPECT_STREQ(back->GetConnectText().GetBufferPtr(), "hello \xC3\xA9");
    EXPECT_TRUE(back->GetPublicKey().BufferCompare(Block("\x00\xFF\x10", 3)));
}

TEST(RequestRoundTrip, ExtensibleConnectDependentBlockOfAnotherVersionIsSkipped)
{
    // Version 17 is not the current one (16) for client type 35.
    // clang-format off
    const Bytes details = {
        17, 0, 35, 0,            // protocol version, client type
        0, 0, 0, 0,              // connect text
        0, 0, 0, 0,              // key
        2, 0, 0, 0, 'i', 'i',    // independent block
        5, 0, 0, 0, 1, 2, 3, 4, 5,
        'z'};
    // clang-format on
    for (unsigned short version : {17, 16}) {
        // Only the first version byte changes between rounds, so both rounds read the same blocks.
        Bytes d = details;
        d[0] = static_cast<unsigned char>(version);
        CVLReqBuffer buffer = Received(707, 0x400, -1, d);
        std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(buffer));
        auto* connect = dynamic_cast<CVLRequestExtensibleConnect*>(object.get());
        ASSERT_NE(connect, nullptr);
        EXPECT_EQ(connect->GetReceivedProtocolVersion(), version);
        // 11 header + 4 cookie + 18 bytes through the independent block (4 for version and client
        // type, 4 + 4 for the empty counts, 4 + 2 for the block) + 4 count + 5 bytes gives 42, so
        // the trailing 'z' stays unread in both rounds.
        EXPECT_EQ(buffer.GetPosition(), 11u + 4 + 18 + 4 + 5) << "5 bytes after the block's count";
        EXPECT_EQ(connect->GetVersionIndependentBlock().GetBufferLength(), 2u);
        // Only version 16, the current one for client type 35, keeps the dependent block; with 17
        // its five bytes are consumed but dropped, so the position is the same for both versions.
        EXPECT_EQ(connect->GetVersionDependentBlock().GetBufferLength(), version == 16 ? 5u : 0u);
    }
}

TEST(RequestRoundTrip, ExtensibleConnectResp)
{
    CVLRequestExtensibleConnectResp response;
    // A freshly built response already carries flags 0x401, with the response bit set, and does
    // not ignore the public key.
    EXPECT_EQ(response.GetFlags(), 0x401u);
    EXPECT_FALSE(response.GetIgnorePublicKey());
    response.SetStatus(0);
    response.SetSessionCookie(77);
    response.SetFirstServerText(CVLString("one"));
    response.SetSecondServerText(CVLString("two"));
    response.SetThirdServerText(CVLString("three"));
    response.GetDropDownList().AddEntry(4, CVLString("four"));
    response.GetDropDownList().AddEntry(5, CVLString("five"));
    // The drop-down list counts from 1: after two entries, index 2 selects the second one, whose
    // value is 5 and text "five".
    response.GetDropDownList().SetSelectedIndex(2);
    response.SetEmbeddedBlock(Block("emb", 3));
    response.SetPublicKey(Block("\x01\x02\x03\x04", 4));
    response.SetIgnorePublicKey(true);
    auto back = RoundTrip<CVLRequestExtensibleConnectResp>(response);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSessionCookie(), 77);
    EXPECT_STREQ(back->GetFirstServerText().GetBufferPtr(), "one");
    EXPECT_STREQ(back->GetSecondServerText().GetBufferPtr(), "two");
    EXPECT_STREQ(back->GetThirdServerText().GetBufferPtr(), "three");
    ASSERT_EQ(back->GetDropDownList().GetCount(), 2u);
    EXPECT_EQ(back->GetDropDownList().GetSelectedIndex(), 2u);
    EXPECT_EQ(back->GetDropDownList().GetEntryAt(2)->value, 5u);
    EXPECT_STREQ(back->GetDropDownList().GetEntryAt(2)->text.GetBufferPtr(), "five");
    EXPECT_TRUE(back->GetEmbeddedBlock().BufferCompare(Block("emb", 3)));
    EXPECT_TRUE(back->GetPublicKey().BufferCompare(Block("\x01\x02\x03\x04", 4)));
    EXPECT_TRUE(back->GetIgnorePublicKey());

    // EmptyClone returns a new object of the same class with default fields, not a copy of the
    // received one, as the checks below show.
    std::unique_ptr<CVLRequestConnectResp_Base> clone(back->EmptyClone());
    EXPECT_EQ(typeid(*clone), typeid(CVLRequestExtensibleConnectResp));
    EXPECT_FALSE(clone->GetIgnorePublicKey());
    EXPECT_EQ(clone->GetFirstServerText().GetLength(), 0u);
}

TEST(RequestRoundTrip, ExtensibleConnectRespWithLyingCounts)
{
    // clang-format off
    const Bytes details = {
        0, 1, 0, 0, 0, 0, 0, 0, 0,   // status, cookie, error text
        0xFF, 0xFF, 0xFF, 0xFF,      // first server text: 4 GB
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0x80, 0, 0, 0, 0,   // drop-down list: 2^31 entries
        0xFF, 0xFF, 0xFF, 0x7F};     // embedded block: 2 GB
    // clang-format on
    CVLReqBuffer buffer = Received(707, 0x401, 1, details);
    // The counts claim 4 GB of text, 2^31 list entries and 2 GB of block inside 33 bytes of
    // details; the fields must stay empty and the position must not pass the buffer's length.
    std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(buffer));
    auto* response = dynamic_cast<CVLRequestExtensibleConnectResp*>(object.get());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetFirstServerText().GetLength(), 0u);
    EXPECT_EQ(response->GetDropDownList().GetCount(), 0u);
    EXPECT_EQ(response->GetEmbeddedBlock().GetBufferLength(), 0u);
    EXPECT_EQ(response->GetPublicKey().GetBufferLength(), 0u);
    EXPECT_LE(buffer.GetPosition(), buffer.GetLength());
}

TEST(RequestRoundTrip, LegacyConnectAndResponse)
{
    CVLRequestConnect connect;
    connect.SetClientType(1);
    connect.SetPublicKey(12345);
    auto back = RoundTrip<CVLRequestConnect>(connect);
    ASSERT_NE(back, nullptr);
    // 26246 is the version the legacy connect writes; the test only checks that it comes back.
    EXPECT_EQ(back->GetReceivedProtocolVersion(), 26246);
    EXPECT_EQ(back->GetClientType(), 1);
    EXPECT_EQ(back->GetPublicKey(), 12345u);
    EXPECT_TRUE(back->IsPublicKeySet());

    CVLRequestConnectResp response;
    response.SetPublicKey(999);
    response.SetEmbeddedBlock(Block("e", 1));
    EXPECT_FALSE(response.GetIgnorePublicKey());
    response.SetIgnorePublicKey(true);
    // SetIgnorePublicKey is stored as the header flag kFlagIgnorePublicKey, which is how the
    // setting travels and is read back below.
    EXPECT_TRUE(response.IsFlagSet(CVLRequest::kFlagIgnorePublicKey));
    auto backResp = RoundTrip<CVLRequestConnectResp>(response);
    ASSERT_NE(backResp, nullptr);
    EXPECT_EQ(backResp->GetPublicKey(), 999u);
    EXPECT_TRUE(backResp->GetIgnorePublicKey());
    EXPECT_TRUE(backResp->GetEmbeddedBlock().BufferCompare(Block("e", 1)));
}

TEST(RequestRoundTrip, GetCGIURLAndResponse)
{
    CVLRequestGetCGIURL request;
    // The three UTF-8 bytes of the euro sign check that multi-byte text survives the round trip.
    request.SetProjectName(CVLString("Proj \xE2\x82\xAC"));
    request.SetSecondText(CVLString("x"));
    auto back = RoundTrip<CVLRequestGetCGIURL>(request);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetProjectName().GetBufferPtr(), "Proj \xE2\x82\xAC");
    EXPECT_STREQ(back->GetSecondText().GetBufferPtr(), "x");

    CVLRequestGetCGIURLResp response;
    response.SetCGIURL(CVLString("https://host/cgi-bin/"));
    response.SetProjectId(42);
    auto backResp = RoundTrip<CVLRequestGetCGIURLResp>(response);
    ASSERT_NE(backResp, nullptr);
    EXPECT_STREQ(backResp->GetCGIURL().GetBufferPtr(), "https://host/cgi-bin/");
    EXPECT_EQ(backResp->GetProjectId(), 42u);
}

TEST(RequestRoundTrip, GetCGIURLRespEndingAfterErrorText)
{
    // 0x80000401 is the response flags with the top bit also set, which IsErrorResponse reports;
    // the details stop after status 9, cookie 1 and the text "e", so the URL and project id keep
    // their defaults and the object is still built.
    CVLReqBuffer buffer = Received(461, 0x80000401u, 1, {9, 1, 0, 0, 0, 1, 0, 0, 0, 'e'});
    std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(buffer));
    auto* response = dynamic_cast<CVLRequestGetCGIURLResp*>(object.get());
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->IsErrorResponse());
    EXPECT_EQ(response->GetStatus(), 9);
    EXPECT_STREQ(response->GetErrorTextPtr()->GetBufferPtr(), "e");
    EXPECT_EQ(response->GetCGIURL().GetLength(), 0u);
    EXPECT_EQ(response->GetProjectId(), 0u);
}

TEST(RequestRoundTrip, DetailFreeMessages)
{
    CVLRequestDisconnect disconnect;
    disconnect.SetSessionCookie(5);
    auto d = RoundTrip<CVLRequestDisconnect>(disconnect);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSessionCookie(), 5);

    CVLRequestHandshake handshake;
    handshake.SetRequestId(CVLRequest::GenerateRequestId());
    auto h = RoundTrip<CVLRequestHandshake>(handshake);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetRequestId(), handshake.GetRequestId());

    CVLRequestHandshakeResp handshakeResp;
    // PrepareFor copies from the handshake what IsValidResponseFor later compares, so the
    // read-back response is still accepted as the answer to that handshake.
    handshakeResp.PrepareFor(handshake);
    handshakeResp.SetErrorText(CVLString("fine"));
    auto hr = RoundTrip<CVLRequestHandshakeResp>(handshakeResp);
    ASSERT_NE(hr, nullptr);
    EXPECT_TRUE(hr->IsValidResponseFor(handshake));
    EXPECT_STREQ(hr->GetErrorTextPtr()->GetBufferPtr(), "fine");

    CVLRequestStatusResponse status(9998);
    status.SetErrorText(CVLString("file.txt"));
    status.SetCurrentCount(10);
    // A total of 2^40 fits only in a field wider than 32 bits, so this checks that the count is
    // not cut short on the wire.
    status.SetTotalCount(1LL << 40);
    auto s = RoundTrip<CVLRequestStatusResponse>(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCurrentCount(), 10);
    EXPECT_EQ(s->GetTotalCount(), 1LL << 40);
}

TEST(RequestRoundTrip, GroupAndFileTransferFields)
{
    CVLRequestBundledRequest group(800);
    EXPECT_TRUE(group.IsRequestGroup());
    group.SetSubRequestCount(3);
    group.SetByteList(Block("\x01\x02", 2));
    std::unique_ptr<CVLReqBuffer> buffer = RequestBuffer(group);
    // Position 15 skips the 11-byte header and the 4-byte cookie, so GetRequestDetailsFromBuffer
    // starts at the first detail.
    buffer->SetPosition(15);
    CVLRequestBundledRequest groupBack(0);
    groupBack.GetRequestDetailsFromBuffer(*buffer);
    EXPECT_EQ(groupBack.GetSubRequestCount(), 3u);
    EXPECT_TRUE(groupBack.GetGroupFlag());
    EXPECT_TRUE(groupBack.GetByteList().BufferCompare(Block("\x01\x02", 2)));

    CVLRequestBundledRequestResp groupResp(800);
    groupResp.SetSubResponseCount(3);
    buffer = RequestBuffer(groupResp);
    // 15 for the header and cookie, 9 for the response's status byte, cookie and empty error-text
    // count, and 4 for the sub-response count: 28 bytes in all.
    EXPECT_EQ(buffer->GetLength(), 15u + 9 + 4);

    CVLRequestFileTransfer transfer(801);
    EXPECT_TRUE(transfer.IsFileTransfer());
    transfer.SetFirstText(CVLString("a"));
    // A length of 2^33 needs more than 32 bits.
    transfer.SetFileLength(1ULL << 33);
    transfer.SetSecondFlag(true);
    buffer = RequestBuffer(transfer);
    // The 5 bytes hold the text "a" with its four-byte count; together with the remaining 4 + 8 +
    // 8 + 2 the frame comes to 42 bytes.
    EXPECT_EQ(buffer->GetLength(), 15u + 5 + 4 + 8 + 8 + 2);

    for (unsigned short type : {490, 491}) {
        CVLRequestFileTransferWithMIMEResponse response(type);
        EXPECT_TRUE(response.IsFileTransferResponse());
        response.SetFileLength(123);
        response.SetSecondValue(7);
        response.SetMIMEType(CVLString("text/plain"));
        buffer = RequestBuffer(response);
        // Type 490 writes its two values in four bytes each and 491 in eight, so the frame is 64
        // bytes for 490 and 72 for 491; the 14 is "text/plain" with its four-byte count.
        const unsigned valueWidth = type == 490 ? 4 : 8;
        EXPECT_EQ(buffer->GetLength(), 15u + 9 + 12 + 2 * valueWidth + 2 + 14 + 4) << type;
        buffer->SetPosition(15);
        CVLRequestFileTransferWithMIMEResponse back(type);
        back.GetRequestDetailsFromBuffer(*buffer);
        EXPECT_EQ(back.GetFileLength(), 123u);
        EXPECT_EQ(back.GetSecondValue(), 7u);
        EXPECT_STREQ(back.GetMIMEType().GetBufferPtr(), "text/plain");
        EXPECT_EQ(buffer->GetPosition(), buffer->GetLength());
        CVLString info;
        back.GetAddlInfoForReqLogger(info);
        // Only checks that some logging text is produced, not what it says.
        EXPECT_NE(info.GetLength(), 0u);
    }
}

TEST(RequestFactory, RandomBytesGiveAnObjectOrNullAndNeverCrash)
{
    const unsigned short types[] = {0,   1,   2,   3,   91,  92,  121, 196, 286, 372,   392,
                                    455, 461, 492, 493, 494, 581, 700, 706, 707, 61166, 9999};
    // A fixed seed makes every run see the same 4000 byte strings, so a failure can be reproduced.
    std::mt19937 random(4711);
    for (unsigned round = 0; round < 4000; ++round) {
        // Lengths from 0 to 95 cover frames shorter than a header as well as frames with several
        // dozen detail bytes.
        const unsigned length = random() % 96;
        std::vector<char> bytes(length);
        for (char& b : bytes)
            b = static_cast<char>(random());
        // Mostly lying counts: favour 0xFF and small values.
        for (char& b : bytes) {
            if (random() % 4 == 0)
                b = static_cast<char>(0xFF);
        }
        // For frames long enough to hold a header, the first byte is set to the value the test
        // uses, and bytes 5 and 6 hold a type from the list with the low byte first, so most
        // frames exercise one of the listed classes.
        if (length >= 11) {
            bytes[0] = 0x67;
            const unsigned short type = types[random() % (sizeof(types) / sizeof(types[0]))];
            bytes[5] = static_cast<char>(type & 0xFF);
            bytes[6] = static_cast<char>(type >> 8);
        }
        CVLBuffer block;
        block.AppendToBuffer(bytes.data(), length);
        CVLReqBuffer buffer;
        buffer.LoadBufferFromBuffer(block);
        std::unique_ptr<CVLRequest> object(CVLRequest::ConstructRequestFromBuffer(buffer));
        // Frames shorter than a header are only required not to crash.
        if (length < 11 && buffer.GetLength() < 11) {
            continue;
        }
        if (!object)
            continue;
        // The reader may stop anywhere up to the end; for frames shorter than 15 bytes the check
        // accepts any position up to 15, the end of the header and cookie.
        EXPECT_LE(buffer.GetPosition(), buffer.GetLength() > 15 ? buffer.GetLength() : 15u);
        // Whatever was read can be written again.
        CVLReqBuffer* out = nullptr;
        // ConvertRequestToBuffer is given a null pointer and stores the new buffer in it, and the
        // test deletes that buffer afterwards.
        EXPECT_TRUE(object->ConvertRequestToBuffer(out, true));
        delete out;
    }
}
