#pragma once

// Shared by the transport tests: frames built independently of the socket, and a listener on
// 127.0.0.1 for the test to play the peer.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CVLReqBuffer.h"
#include "CVLRequest.h"
#include "CVLSocketInd.h"

using Bytes = std::vector<unsigned char>;

// The frame the socket would send for request (no encryption), built independently.
inline Bytes FrameOf(CVLRequest& request)
{
    CVLReqBuffer* raw = nullptr;
    EXPECT_TRUE(request.ConvertRequestToBuffer(raw, true));
    std::unique_ptr<CVLReqBuffer> buffer(raw);
    unsigned length = buffer->GetLength();
    unsigned checksum = buffer->GetChecksum();
    Bytes frame(16 + length + 12);
    CVLSocketWrapperHeadStruct_tag head;
    InitWrapperHeadStruct(head);
    head.length = length;
    head.checksum = checksum;
    CVLSocketWrapperTailStruct_tag tail;
    InitWrapperTailStruct(tail);
    tail.checksum = checksum;
    CVLSocketInd::EncodeHead(head, frame.data());
    memcpy(frame.data() + 16, buffer->GetBufferPtr(), length);
    CVLSocketInd::EncodeTail(tail, frame.data() + 16 + length);
    return frame;
}

// A listening socket on 127.0.0.1 and a free port (the caller closes it); -1 on failure.
inline int ListenOnLoopback(unsigned& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}
