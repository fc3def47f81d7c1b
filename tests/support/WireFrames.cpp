/*
 * Builds the bytes a request becomes before and after framing, without a socket.
 * ConvertRequestToBuffer supplies the request buffer. The head and tail come from CVLSocketInd's
 * encoders, applied to structs first filled by the Init functions, so only the length and checksum
 * differ from the initial values.
 */
#include "WireFrames.h"

#include "CVLReqBuffer.h"
#include "CVLRequest.h"
#include "CVLSocketInd.h"

#include <gtest/gtest.h>

#include <memory>

namespace vltest {
namespace {
Bytes EncodedHead(const CVLSocketWrapperHeadStruct_tag& head)
{
    Bytes b(CVLSocketInd::kHeadSize);
    CVLSocketInd::EncodeHead(head, b.data());
    return b;
}
}  // namespace

std::unique_ptr<CVLReqBuffer> RequestBuffer(CVLRequest& request)
{
    CVLReqBuffer* raw = nullptr;
    // A failed conversion is recorded as a non-fatal failure; raw then stays null and the caller
    // gets an empty pointer.
    EXPECT_TRUE(request.ConvertRequestToBuffer(raw, true));
    return std::unique_ptr<CVLReqBuffer>(raw);
}

Bytes RequestBytes(CVLRequest& request)
{
    std::unique_ptr<CVLReqBuffer> buffer = RequestBuffer(request);
    return buffer ? ToBytes(*buffer) : Bytes();
}

Bytes FrameHead(uint32_t length)
{
    CVLSocketWrapperHeadStruct_tag head;
    InitWrapperHeadStruct(head);
    head.length = length;
    return EncodedHead(head);
}

Bytes FrameHead(uint32_t length, uint32_t checksum)
{
    CVLSocketWrapperHeadStruct_tag head;
    InitWrapperHeadStruct(head);
    head.length = length;
    head.checksum = checksum;
    return EncodedHead(head);
}

Bytes FrameTail(uint32_t checksum)
{
    CVLSocketWrapperTailStruct_tag tail;
    InitWrapperTailStruct(tail);
    tail.checksum = checksum;
    Bytes b(CVLSocketInd::kTailSize);
    CVLSocketInd::EncodeTail(tail, b.data());
    return b;
}

Bytes Frame(const Bytes& body, uint32_t checksum)
{
    return Concat({FrameHead(static_cast<uint32_t>(body.size()), checksum), body, FrameTail(checksum)});
}

Bytes FrameOf(CVLRequest& request)
{
    std::unique_ptr<CVLReqBuffer> buffer = RequestBuffer(request);
    if (!buffer)
        return Bytes();
    // The buffer's own checksum goes into both head and tail, matching what the socket would send
    // for an unencrypted body.
    return Frame(ToBytes(*buffer), buffer->GetChecksum());
}
}  // namespace vltest
