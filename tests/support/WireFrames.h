#pragma once

// Transport frames (head, body, tail) built independently of the socket, for tests that play
// the peer or check what the socket sends.

#include "TestStrings.h"

#include <cstdint>
#include <memory>

class CVLReqBuffer;
class CVLRequest;

namespace vltest {
// The request's buffer (header, cookie, details) as the socket would send it before framing;
// the caller owns it. A failed conversion fails the test and gives null.
std::unique_ptr<CVLReqBuffer> RequestBuffer(CVLRequest& request);
// The bytes of that buffer; empty when the conversion failed.
Bytes RequestBytes(CVLRequest& request);

// A head announcing `length` body bytes; the checksum field keeps its initial value.
Bytes FrameHead(uint32_t length);
// A head announcing `length` body bytes with the given checksum.
Bytes FrameHead(uint32_t length, uint32_t checksum);
// A tail carrying the given checksum.
Bytes FrameTail(uint32_t checksum);
// Head, body and tail, both checksum fields set to `checksum`.
Bytes Frame(const Bytes& body, uint32_t checksum);
// The frame the socket would send for request (no encryption).
Bytes FrameOf(CVLRequest& request);
}  // namespace vltest
