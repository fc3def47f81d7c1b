// What the socket does with request groups it is asked to send, and which request types
// count as connect requests for every part of the protocol.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CVLRequest.h"
#include "CVLRequestBundledRequest.h"
#include "CVLRequestBundledRequestResp.h"
#include "CVLSocket.h"
#include "VLRequestTypes.h"

namespace {

// Records what the framing writes instead of writing it anywhere.
class RecordingSocket : public CVLSocket
{
public:
    // Appends every byte to written and reports all of them as sent, so the socket's framing sees
    // each write succeed in full.
    int Send(const void* data, unsigned count, int) override
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        written.insert(written.end(), bytes, bytes + count);
        return static_cast<int>(count);
    }
    // Returns 0 so there is never pending read data to deal with.
    int FlushPendingReadData() override { return 0; }
    std::vector<unsigned char> written;
};

// One parameter set: whether to build a group response or a group request, how many sub-frames it
// announces, and whether SendRequest should accept it.
struct GroupCase
{
    const char* name;
    bool response;
    unsigned subFrames;
    bool sent;
};

// Type 800 is used for both forms, so the cases differ only in the form and the announced count.
std::unique_ptr<CVLRequest> MakeGroup(const GroupCase& c)
{
    const unsigned short type = 800;
    if (c.response) {
        auto* group = new CVLRequestBundledRequestResp(type);
        group->SetSubResponseCount(c.subFrames);
        return std::unique_ptr<CVLRequest>(group);
    }
    auto* group = new CVLRequestBundledRequest(type);
    group->SetSubRequestCount(c.subFrames);
    return std::unique_ptr<CVLRequest>(group);
}

class RequestGroupSend : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(RequestGroupSend, SendsOnlyGroupsThatAnnounceNoSubFrames)
{
    const GroupCase& c = GetParam();
    RecordingSocket socket;
    std::unique_ptr<CVLRequest> group = MakeGroup(c);
    ASSERT_TRUE(group->IsRequestGroup());

    const bool ok = socket.SendRequest(*group, nullptr);

    EXPECT_EQ(ok, c.sent);
    // A refused group leaves the socket in error but not busy, and nothing is written.
    EXPECT_EQ(socket.HasError(), !c.sent);
    EXPECT_FALSE(socket.IsBusy());
    if (c.sent) {
        // Exactly one complete frame: a head announcing everything up to the tail.
        ASSERT_GT(socket.written.size(), CVLSocketInd::kHeadSize + CVLSocketInd::kTailSize);
        CVLSocketWrapperHeadStruct_tag head;
        CVLSocketInd::DecodeHead(socket.written.data(), head);
        CVLSocketWrapperTailStruct_tag tail;
        CVLSocketInd::DecodeTail(socket.written.data() + socket.written.size() - CVLSocketInd::kTailSize, tail);
        EXPECT_TRUE(IsValidWrapperHeadStruct(head));
        EXPECT_TRUE(IsValidWrapperTailStruct(tail));
        // The head's length field counts the bytes between head and tail, so the frame is complete
        // only when it equals the total minus both.
        EXPECT_EQ(head.length, socket.written.size() - CVLSocketInd::kHeadSize - CVLSocketInd::kTailSize);
    } else {
        EXPECT_TRUE(socket.written.empty());
        EXPECT_EQ(socket.GetErrorCode(), socketErrorUnknown);
        EXPECT_EQ(std::string(socket.GetErrorText().GetBufferPtr()), "Unknown CVLSocket Error.");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestGroupSend,
                         ::testing::Values(GroupCase{"EmptyGroupRequest", false, 0, true},
                                           GroupCase{"EmptyGroupResponse", true, 0, true},
                                           GroupCase{"GroupRequestWithOneSubRequest", false, 1, false},
                                           GroupCase{"GroupRequestWithManySubRequests", false, 3, false},
                                           GroupCase{"GroupResponseWithSubResponses", true, 2, false}),
                         [](const ::testing::TestParamInfo<GroupCase>& param) {
                             // The case name becomes the test name suffix, which GoogleTest
                             // requires to be unique and made of letters, digits and underscores.
                             return std::string(param.param.name);
                         });

TEST(RequestGroupSendAfterRefusal, NextRequestGoesOutAndClearsTheError)
{
    RecordingSocket socket;
    CVLRequestBundledRequest group(800);
    group.SetSubRequestCount(2);
    ASSERT_FALSE(socket.SendRequest(group, nullptr));

    // The same object, with its count reset to 0, is accepted, and this send clears the error left
    // by the refusal.
    group.SetSubRequestCount(0);
    EXPECT_TRUE(socket.SendRequest(group, nullptr));
    EXPECT_FALSE(socket.HasError());
    EXPECT_FALSE(socket.written.empty());
}

TEST(ConnectRequestType, OnlyTheTwoConnectTypesInTheWholeRange)
{
    // The counter is unsigned int because an unsigned short would wrap from 0xFFFF to 0 and the
    // loop would never end; ASSERT stops at the first wrong type.
    for (unsigned type = 0; type <= 0xFFFF; ++type) {
        const bool expected = type == kReqType_Connect || type == kReqType_ExtensibleConnect;
        ASSERT_EQ(CVLRequest::IsConnectRequest(static_cast<unsigned short>(type)), expected) << "type " << type;
    }
}

}  // namespace
