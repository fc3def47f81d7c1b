/*
 * Frames request objects for one stream connection and rebuilds them at the other end. SendRequest
 * stamps the socket's flags, handles the connect key exchange and serializes the request. It then
 * optionally compresses and encrypts the body, and SendFrame writes a 16-byte head, the body and a
 * 12-byte tail carrying the same checksum. ReceiveRequest loops over ReceiveOneFrame, which reads
 * the head (resynchronising on the head magic when asked), then bounds and reads body and tail,
 * decrypts, decompresses and checks format, checksum and connect order before building the object.
 * Errors go into a sticky state where the first one wins until the bit is cleared, and the busy
 * bit marks a transfer in progress. The raw transport (Send, ReceiveBytesMs, PeekAvailable,
 * WaitReadable) comes from a derived class.
 */
#include "CVLSocketInd.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

#include "CMVCompressor.h"
#include "CMVDecompressor.h"
#include "CMVCrypt_Base.h"
#include "CMVCrypt_Factory.h"
#include "CVLReqBuffer.h"
#include "CVLRequest.h"
#include "CVLRequestBundledRequest.h"
#include "CVLRequestBundledRequestResp.h"
#include "CVLRequestConnect.h"
#include "CVLRequestConnectResp.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestResponse.h"
#include "VLIPAddress.h"
#include "VLRequestTypes.h"

namespace {

// Magics are read as little-endian 32-bit words, so on the wire the four characters appear in the
// order written here; the resync scan matches only the first two head bytes.
const unsigned char kHeadMagic1[4] = {'T', 'E', 'S', 'T'};
const unsigned char kHeadMagic2[4] = {'K', 'R', 'A', 'V'};
const unsigned char kTailMagic1[4] = {'t', 'e', 's', 't'};
const unsigned char kTailMagic2[4] = {'k', 'r', 'a', 'v'};

// A resynchronisation scan gives up after discarding this much.
const unsigned kMaxResyncBytes = 64u * 1024u * 1024u;

// Assembles the word least significant byte first, whatever the host byte order; bytes 01 02 03 04
// give 0x04030201.
uint32_t ReadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Inverse of ReadLE32: p[0] gets the lowest byte, p[3] the highest.
void WriteLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// How many frames of their own a request group says follow it; 0 for anything else.
unsigned AnnouncedSubFrames(const CVLRequest& request)
{
    // Only request groups can announce sub-frames; every other request reports 0.
    if (!request.IsRequestGroup())
        return 0;
    // A bundled request reports its sub-request count and a bundled response its sub-response
    // count; a group of any other class counts as announcing none.
    if (auto* group = dynamic_cast<const CVLRequestBundledRequest*>(&request))
        return group->GetSubRequestCount();
    if (auto* groupResponse = dynamic_cast<const CVLRequestBundledRequestResp*>(&request))
        return groupResponse->GetSubResponseCount();
    return 0;
}

}  // namespace

// Length and checksum start at zero and are filled in by SendFrame before encoding.
void InitWrapperHeadStruct(CVLSocketWrapperHeadStruct_tag& head)
{
    head.magic1 = ReadLE32(kHeadMagic1);
    head.length = 0;
    head.checksum = 0;
    head.magic2 = ReadLE32(kHeadMagic2);
}

void InitWrapperTailStruct(CVLSocketWrapperTailStruct_tag& tail)
{
    tail.magic1 = ReadLE32(kTailMagic1);
    tail.checksum = 0;
    tail.magic2 = ReadLE32(kTailMagic2);
}

// Only the two magic words are checked here; ReceiveOneFrame checks length and checksum
// afterwards.
bool IsValidWrapperHeadStruct(const CVLSocketWrapperHeadStruct_tag& head)
{
    return head.magic1 == ReadLE32(kHeadMagic1) && head.magic2 == ReadLE32(kHeadMagic2);
}

// The tail checksum is compared with the head's separately, in ReceiveOneFrame.
bool IsValidWrapperTailStruct(const CVLSocketWrapperTailStruct_tag& tail)
{
    return tail.magic1 == ReadLE32(kTailMagic1) && tail.magic2 == ReadLE32(kTailMagic2);
}

// Wire order is magic1, length, checksum, magic2, each 4 bytes little-endian, for kHeadSize (16)
// bytes in all.
void CVLSocketInd::EncodeHead(const CVLSocketWrapperHeadStruct_tag& head, unsigned char out[16])
{
    WriteLE32(out, head.magic1);
    WriteLE32(out + 4, head.length);
    WriteLE32(out + 8, head.checksum);
    WriteLE32(out + 12, head.magic2);
}

void CVLSocketInd::DecodeHead(const unsigned char in[16], CVLSocketWrapperHeadStruct_tag& head)
{
    head.magic1 = ReadLE32(in);
    head.length = ReadLE32(in + 4);
    head.checksum = ReadLE32(in + 8);
    head.magic2 = ReadLE32(in + 12);
}

// Wire order is magic1, checksum, magic2, for kTailSize (12) bytes.
void CVLSocketInd::EncodeTail(const CVLSocketWrapperTailStruct_tag& tail, unsigned char out[12])
{
    WriteLE32(out, tail.magic1);
    WriteLE32(out + 4, tail.checksum);
    WriteLE32(out + 8, tail.magic2);
}

void CVLSocketInd::DecodeTail(const unsigned char in[12], CVLSocketWrapperTailStruct_tag& tail)
{
    tail.magic1 = ReadLE32(in);
    tail.checksum = ReadLE32(in + 4);
    tail.magic2 = ReadLE32(in + 8);
}

// Starts with UTF-8 and AES support advertised, no error, and a cipher from the factory; the key
// methods all check m_pCrypt for null before use.
CVLSocketInd::CVLSocketInd()
    : m_Flags(kFlagUTF8 | kFlagAESSupported),
      m_ErrorCode(socketErrorNone),
      m_LastActivity(socketActionNone),
      m_LastActivityTime(time(nullptr)),
      m_pCrypt(CMVCrypt_Factory::EncryptionClassFactory(1)),
      m_FileTransferCount(2)
{
}

// The compressor and decompressor are raw owned pointers that may still be null; m_pCrypt is
// released by its unique_ptr.
CVLSocketInd::~CVLSocketInd()
{
    delete m_pCompressor;
    delete m_pDecompressor;
}

// ---------------------------------------------------------------------------------------
// Error state

void CVLSocketInd::GetSocketErrorText(CVLString& text)
{
    // Reads errno at the moment of the call, so no other failing call may run between the failure
    // and this; SetError restores the saved errno first.
    text = strerror(errno);
}

void CVLSocketInd::GetSocketErrorTextForCode(socketErrors code, CVLString& text)
{
    switch (code) {
    case socketErrorOS:
        GetSocketErrorText(text);
        break;
    case socketErrorChecksum:
        text = "Checksum Error.";
        break;
    case socketErrorTailChecksum:
        text = "Tail/Checksum Error.";
        break;
    case socketErrorClosed:
        text = "Socket closed.";
        break;
    case socketErrorTimeout:
        text = "Timeout.";
        break;
    case socketErrorFileTransfer:
        text = "File Transfer Error.";
        break;
    case socketErrorBufferFormat:
        text = "Unrecognized Buffer Format.";
        break;
    case socketErrorCompression:
        text = "Compression/Decompression Error.";
        break;
    case socketErrorSequence:
        text = "Sequence error. Missing connect request.";
        break;
    case socketErrorTransferAborted:
        text = "File Transfer Aborted.";
        break;
    default:
        text = "Unknown CVLSocket Error.";
        break;
    }
}

void CVLSocketInd::SetError(socketErrors code)
{
    SetError(code, nullptr);
}

void CVLSocketInd::SetError(socketErrors code, const char* prefix)
{
    // errno is saved before any other work so that socketErrorOS reports the error of the failing
    // operation, not one left behind by the CVLString constructor.
    int savedErrno = errno;
    // Sticky: once kFlagError is set, later errors are dropped so the first cause stays visible;
    // ClearError or ClearErrorBit re-arms it.
    if (HasError())
        return;
    CVLString text;
    errno = savedErrno;
    GetSocketErrorTextForCode(code, text);
    // The prefix is prepended as is: "Receive(): " with socketErrorTimeout gives "Receive():
    // Timeout.". A null or empty prefix leaves the plain text.
    if (prefix && *prefix) {
        m_ErrorText = prefix;
        m_ErrorText += text;
    } else {
        m_ErrorText = text;
    }
    m_ErrorCode = code;
    m_Flags |= kFlagError;
}

void CVLSocketInd::SetErrorWithText(socketErrors code, const CVLString& text)
{
    // Keeps the first error, just as SetError does.
    if (HasError())
        return;
    m_ErrorText = text;
    m_ErrorCode = code;
    m_Flags |= kFlagError;
}

void CVLSocketInd::ClearError()
{
    // Unlike ClearErrorBit, this resets the code and text as well.
    m_Flags &= ~kFlagError;
    m_ErrorCode = socketErrorNone;
    m_ErrorText = "";
}

void CVLSocketInd::SetTotalTimeLimitMs(unsigned ms)
{
    // 0 switches the bound off; the deadline is still computed but ignored while
    // m_HasTotalDeadline is false.
    m_HasTotalDeadline = ms != 0;
    m_TotalDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

std::chrono::steady_clock::time_point CVLSocketInd::DeadlineAfterMs(unsigned ms) const
{
    const auto own = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // With 500 ms left on the total bound, DeadlineAfterMs(2000) returns the total deadline;
    // without a bound it returns now + 2000 ms.
    return (m_HasTotalDeadline && m_TotalDeadline < own) ? m_TotalDeadline : own;
}

bool CVLSocketInd::KeepWaiting()
{
    // The hook is asked only until it first refuses; after that m_WaitGivenUp stays set for the
    // life of the socket and the hook is not called again.
    if (!m_WaitGivenUp && m_pWaitHook && !m_pWaitHook->ContinueWaiting())
        m_WaitGivenUp = true;
    return !m_WaitGivenUp;
}

void CVLSocketInd::SetWaitEndError(const char* prefix)
{
    // Given up by the one waiting: nobody is shown this text.
    SetError(m_WaitGivenUp ? socketErrorUnknown : socketErrorTimeout, prefix);
}

void CVLSocketInd::SetEncrypted(bool on)
{
    if (on)
        m_Flags |= kFlagEncrypted;
    else
        m_Flags &= ~kFlagEncrypted;
}

void CVLSocketInd::SetLastActivity(socketActions action)
{
    m_LastActivity = action;
    // The timestamp has one-second resolution from time().
    m_LastActivityTime = time(nullptr);
}

socketActions CVLSocketInd::GetLastActivity(time_t* when) const
{
    if (when)
        *when = m_LastActivityTime;
    return m_LastActivity;
}

// Request types accepted before any connect frame has been seen on this socket; ReceiveOneFrame
// checks kFlagConnectSeen against this list.
bool CVLSocketInd::IsVersionlessRequestType(unsigned type)
{
    switch (type) {
    case kReqType_Undefined:
    case kReqType_Connect:
    case kReqType_Disconnect:
    case kReqType_GetTargetForSSO:
    case kReqType_Suite489:
    case kReqType_Suite490:
    case kReqType_ExtensibleConnect:
        return true;
    default:
        return false;
    }
}

CMVCompressor& CVLSocketInd::GetSocketCompressor()
{
    // Made on first use and reused for every later frame until the destructor deletes it.
    if (!m_pCompressor)
        m_pCompressor = new CMVCompressor();
    return *m_pCompressor;
}

CMVDecompressor& CVLSocketInd::GetSocketDecompressor()
{
    if (!m_pDecompressor)
        m_pDecompressor = new CMVDecompressor();
    return *m_pDecompressor;
}

namespace {

// Payload compression is not available (the codecs refuse it), so a candidate stays as it is.
bool CompressPayload(CVLSocketInd& socket, CVLBuffer& body)
{
    // Returns false and leaves the body untouched when it is not a candidate, when the compressor
    // reports non-zero, or when the result is empty.
    if (!CMVCompressor::IsBufferCandidateForCompression(body))
        return false;
    CVLBuffer compressed;
    if (socket.GetSocketCompressor().CompressBuffer(body, compressed) != 0 || compressed.GetLength() == 0)
        return false;
    body.StealContentsFrom(compressed);
    return true;
}

// False leaves body as it was.
bool DecompressPayload(CVLSocketInd& socket, CVLBuffer& body)
{
    CVLBuffer plain;
    // An empty result also counts as failure, so decompression never turns a body into an empty
    // one.
    if (socket.GetSocketDecompressor().DecompressBuffer(body, plain) != 0 || plain.GetLength() == 0)
        return false;
    body.StealContentsFrom(plain);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Keys

bool CVLSocketInd::SetupEncryptionWithClientsPublicKey(const CVLBuffer& clientPublicKey, CVLBuffer& ownPublicKey)
{
    if (!m_pCrypt)
        return false;
    // The own public value is requested before the derivation and is written out even when the
    // derivation then fails.
    m_pCrypt->GetPublicKey(ownPublicKey);
    return m_pCrypt->SetSecretKeyFromPublic(clientPublicKey);
}

unsigned CVLSocketInd::SetupEncryptionWithClientsPublicKey(unsigned clientPublicKey)
{
    if (!m_pCrypt)
        return 0;
    unsigned own = m_pCrypt->GetPublicKey();
    // Returns the own value only when the derivation succeeded, and 0 otherwise.
    return m_pCrypt->SetSecretKeyFromPublic(clientPublicKey) ? own : 0;
}

void CVLSocketInd::SetEncryptionKey(const CVLBuffer& key)
{
    if (m_pCrypt)
        m_pCrypt->SetKey(key);
}

void CVLSocketInd::CopyEncryptionKeysFrom(const CVLSocketInd& other)
{
    // Keys are copied only between ciphers of the same encryption type; otherwise nothing changes.
    if (m_pCrypt && other.m_pCrypt && m_pCrypt->GetEncryptionType() == other.m_pCrypt->GetEncryptionType())
        m_pCrypt->SetKey(other.m_pCrypt->GetKeyConst());
}

void CVLSocketInd::SetClientSupportsAES(bool on)
{
    if (on)
        m_Flags |= kFlagAESSupported;
    else
        m_Flags &= ~kFlagAESSupported;
    // Whatever the flag, the cipher is replaced unless one of type 1 already exists, and the
    // replacement holds none of the old key.
    if (!m_pCrypt || m_pCrypt->GetEncryptionType() != 1)
        m_pCrypt.reset(CMVCrypt_Factory::EncryptionClassFactory(1));
}

bool CVLSocketInd::HoldsAgreedKey() const
{
    return m_pCrypt && m_pCrypt->IsKeyAgreed();
}

// ---------------------------------------------------------------------------------------
// Addresses

bool CVLSocketInd::GetHostNameStrForIPAddr(const CVLString& address, CVLString& name)
{
    // AF_UNSPEC accepts IPv4, IPv6 or a name as input.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    if (::getaddrinfo(address.GetBufferPtr(), nullptr, &hints, &res) != 0 || !res)
        return false;
    bool found = false;
    for (addrinfo* ai = res; ai && !found; ai = ai->ai_next) {
        char host[1025];
        // NI_NAMEREQD makes getnameinfo fail rather than return the numeric form, so only a real
        // host name counts as found; the first result that has one wins.
        if (::getnameinfo(ai->ai_addr, ai->ai_addrlen, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0) {
            name = host;
            found = true;
        }
    }
    ::freeaddrinfo(res);
    return found;
}

bool CVLSocketInd::GetCanonicalIPAddress(CVLString& address)
{
    // Input and output are the same string, so the address is rewritten in place.
    return VLCanonicalizeNumericAddress(address, address);
}

// ---------------------------------------------------------------------------------------
// Sending

bool CVLSocketInd::SendRequest(CVLRequest& request, IVLSocketProgress* progress)
{
    (void)progress;  // only file transfers report progress, and none is sent on this path
    // Clears only the error bit, so the code and text of an earlier error stay until this send
    // records a new one.
    m_Flags &= ~kFlagError;
    if (AnnouncedSubFrames(request) > 0) {
        // The socket has no way to send the sub-frames; a group frame without them would
        // leave the peer waiting for frames that never come.
        SetError(socketErrorUnknown);
        return false;
    }
    m_Flags |= kFlagBusy;

    // The request's AES and UTF-8 bits always mirror this socket's flags, whatever the caller set.
    uint32_t flags = request.GetFlags() & ~(CVLRequest::kFlagClientSupportsAES | CVLRequest::kFlagUTF8);
    if (m_Flags & kFlagAESSupported)
        flags |= CVLRequest::kFlagClientSupportsAES;
    if (m_Flags & kFlagUTF8)
        flags |= CVLRequest::kFlagUTF8;
    request.SetFlags(flags);

    const unsigned short type = request.GetRequestType();
    const bool isResponse = request.IsResponse();

    // Request side of the key exchange: the connect request carries our public value.
    if (!isResponse && CVLRequest::IsConnectRequest(type) && m_pCrypt) {
        // The extensible connect carries a buffer public value and the legacy one an unsigned
        // value; other connect classes get none.
        if (auto* ext = dynamic_cast<CVLRequestExtensibleConnect*>(&request)) {
            CVLBuffer publicKey;
            m_pCrypt->GetPublicKey(publicKey);
            ext->SetPublicKey(publicKey);
        } else if (auto* legacy = dynamic_cast<CVLRequestConnect*>(&request)) {
            legacy->SetPublicKey(m_pCrypt->GetPublicKey());
        }
    }

    // Response side (server end): once a key is agreed, the real connect response travels
    // encrypted inside an empty clone that carries only status and our public value.
    CVLRequest* toSend = &request;
    std::unique_ptr<CVLRequest> wrapper;
    bool switchOnAfterFrame = false;
    if (isResponse && CVLRequest::IsConnectRequest(type) && HoldsAgreedKey()) {
        // Encryption switches on only after this frame, so the wrapper carrying the public value
        // goes out unencrypted if the socket was not yet encrypted.
        switchOnAfterFrame = !(m_Flags & kFlagEncrypted);
        // A connect response that is not a CVLRequestConnectResp_Base is sent as it is.
        if (auto* inner = dynamic_cast<CVLRequestConnectResp_Base*>(&request)) {
            std::unique_ptr<CVLRequestConnectResp_Base> clone(inner->EmptyClone());
            if (clone && WrapConnectResponse(*inner, *clone))
                wrapper.reset(clone.release());
            // A failed clone or wrap ends the send with false, without recording an error.
            if (!wrapper) {
                m_Flags &= ~kFlagBusy;
                return false;
            }
            toSend = wrapper.get();
        }
    }

    uint32_t sendFlags = toSend->GetFlags();
    // The compress flag is set before serialization so that it travels inside the buffer.
    if (m_Flags & kFlagCompress) {
        sendFlags |= CVLRequest::kFlagCompress;
        toSend->SetFlags(sendFlags);
    }

    std::unique_ptr<CVLReqBuffer> buffer;
    if (!SerializeForSending(*toSend, buffer)) {
        m_Flags &= ~kFlagBusy;
        return false;
    }

    // The checksum is taken from the plain serialized buffer, before compression and encryption;
    // the receiver compares it after decrypting and decompressing.
    const uint32_t checksum = buffer->GetChecksum();
    CVLBuffer body;
    body.AppendToBuffer(buffer->GetBufferPtr(), buffer->GetLength());

    // The return value is ignored: an uncompressed body goes out plain, and the receiver detects
    // compression from the body itself.
    if (sendFlags & CVLRequest::kFlagCompress)
        CompressPayload(*this, body);

    // Encrypts in place over the full length; an empty body is never passed to the cipher.
    if ((m_Flags & kFlagEncrypted) && m_pCrypt && body.GetLength() > 0)
        m_pCrypt->EncryptBuffer(body, body.GetLength(), false);

    // Decides whether SendFrame first discards unread input. Status responses, requests flagged to
    // keep pending input, and the two listed types leave it in place.
    const bool flush = !(sendFlags & (CVLRequest::kFlagStatusResponse | CVLRequest::kFlagKeepPendingInput)) &&
                       type != kReqType_CancelCurrentTransaction && type != kReqType_Suite61167;
    SendFrame(body, checksum, flush);

    // Set only after the frame is written, so this frame still goes out under the old setting.
    if (switchOnAfterFrame)
        m_Flags |= kFlagEncrypted;

    // Checked after the frame has already been written, so the peer has received the buffer when
    // this error is recorded.
    if (!HasError() && (sendFlags & CVLRequest::kFlagFileTransfer)) {
        // No request class of this library carries a file after its buffer.
        SetError(socketErrorFileTransfer,
                 isResponse ? "Not a file transfer response. " : "Not a file transfer request. ");
    }

    m_Flags &= ~kFlagBusy;
    // SendFrame returns nothing; write failures reach the caller only through the error state set
    // by Send.
    return !HasError();
}

bool CVLSocketInd::WrapConnectResponse(CVLRequestConnectResp_Base& inner, CVLRequestConnectResp_Base& clone)
{
    // The outer response gets no session cookie and the inner status. Its error flag is set
    // exactly when the status is non-zero, and it copies the inner's AES bit.
    clone.SetSessionCookie(CVLRequest::kNoSessionCookie);
    clone.SetStatus(inner.GetStatus());
    uint32_t flags = clone.GetFlags() & ~(CVLRequest::kFlagError | CVLRequest::kFlagClientSupportsAES);
    if (inner.GetStatus() != 0)
        flags |= CVLRequest::kFlagError;
    flags |= inner.GetFlags() & CVLRequest::kFlagClientSupportsAES;
    clone.SetFlags(flags);
    // The public value is copied only when both objects belong to the same connect class.
    if (auto* extInner = dynamic_cast<CVLRequestExtensibleConnectResp*>(&inner)) {
        if (auto* extClone = dynamic_cast<CVLRequestExtensibleConnectResp*>(&clone))
            extClone->SetPublicKey(extInner->GetPublicKey());
    } else if (auto* legInner = dynamic_cast<CVLRequestConnectResp*>(&inner)) {
        if (auto* legClone = dynamic_cast<CVLRequestConnectResp*>(&clone))
            legClone->SetPublicKey(legInner->GetPublicKey());
    }

    // The whole inner response is serialized, encrypted with the agreed key, and embedded as an
    // opaque block in the clone.
    std::unique_ptr<CVLReqBuffer> innerBuffer;
    if (!SerializeForSending(inner, innerBuffer))
        return false;
    CVLBuffer block;
    block.AppendToBuffer(innerBuffer->GetBufferPtr(), innerBuffer->GetLength());
    if (!m_pCrypt->EncryptBuffer(block, block.GetLength(), false))
        return false;
    // The key is replaced only after the block was encrypted with the agreed key, matching
    // HandleConnectResponseKeyExchange, which decrypts before adopting the inner key block.
    clone.SetEmbeddedBlock(block);
    // A key block inside the real response replaces the agreed key from here on.
    if (inner.GetEmbeddedBlock().GetLength() > 0)
        m_pCrypt->SetKey(inner.GetEmbeddedBlock());
    return true;
}

bool CVLSocketInd::SerializeForSending(CVLRequest& request, std::unique_ptr<CVLReqBuffer>& out)
{
    CVLReqBuffer* raw = nullptr;
    try {
        // ConvertRequestToBuffer may throw; raw is deleted in the handler in case it was set
        // before the throw.
        request.ConvertRequestToBuffer(raw, true);
        out.reset(raw);
    } catch (...) {
        delete raw;
        out.reset();
        // A failing request is simply not sent. A failing response is replaced by a generic error
        // response with the same type and id and status 255, so that an answer still goes out.
        if (!request.IsResponse())
            return false;
        CVLRequestResponse failure(request.GetRequestType());
        failure.SetRequestId(request.GetRequestId());
        failure.SetStatus(255);
        failure.SetErrorText("Server Error - exception during processing.");
        failure.SetFlags(failure.GetFlags() | CVLRequest::kFlagError);
        raw = nullptr;
        try {
            failure.ConvertRequestToBuffer(raw, true);
            out.reset(raw);
        } catch (...) {
            delete raw;
            return false;
        }
    }
    // True only when some buffer was produced.
    return out != nullptr;
}

void CVLSocketInd::SendFrame(const CVLBuffer& body, uint32_t checksum, bool flushInput)
{
    const unsigned length = body.GetLength();
    CVLSocketWrapperHeadStruct_tag head;
    InitWrapperHeadStruct(head);
    head.length = length;
    head.checksum = checksum;
    CVLSocketWrapperTailStruct_tag tail;
    InitWrapperTailStruct(tail);
    tail.checksum = checksum;
    unsigned char headBytes[kHeadSize];
    unsigned char tailBytes[kTailSize];
    EncodeHead(head, headBytes);
    EncodeTail(tail, tailBytes);

    // Unread input is discarded before anything of this frame is written.
    if (flushInput)
        FlushPendingReadData();

    // A 100-byte body makes one 128-byte write (16 + 100 + 12); the largest single write, 1999 +
    // 28 = 2027 bytes, fits the stack frame exactly.
    if (length <= kSingleWriteMaxBody) {
        unsigned char frame[kHeadSize + kSingleWriteMaxBody + kTailSize];
        memcpy(frame, headBytes, kHeadSize);
        if (length)
            memcpy(frame + kHeadSize, body.GetBufferPtr(), length);
        memcpy(frame + kHeadSize + length, tailBytes, kTailSize);
        Send(frame, length + kHeadSize + kTailSize, 0);
        return;
    }
    // Larger bodies go out in three writes; a short write stops the rest of the frame.
    if (Send(headBytes, kHeadSize, 0) != static_cast<int>(kHeadSize))
        return;
    if (Send(body.GetBufferPtr(), length, 0) != static_cast<int>(length))
        return;
    Send(tailBytes, kTailSize, 0);
}

// ---------------------------------------------------------------------------------------
// Receiving

unsigned CVLSocketInd::ReceiveDeadlineMs(unsigned timeoutSeconds) const
{
    // A non-zero override wins over every timeout, including 0.
    if (m_ReceiveTimeoutOverrideMs)
        return m_ReceiveTimeoutOverrideMs;
    // Guards the multiplication: with 32-bit unsigned, 4294968 seconds would overflow, so the
    // result saturates at UINT_MAX ms.
    if (timeoutSeconds > UINT_MAX / 1000)
        return UINT_MAX;
    return timeoutSeconds * 1000;
}

bool CVLSocketInd::ReceiveRequestHeader(CVLSocketWrapperHeadStruct_tag& head, unsigned timeoutSeconds, bool resync)
{
    // A zero timeout becomes 4 s when data is already pending and otherwise stays 0.
    if (timeoutSeconds == 0)
        timeoutSeconds = CheckPendingReadData() > 0 ? 4 : 0;
    const unsigned headMs =
        (timeoutSeconds == 0 && !m_ReceiveTimeoutOverrideMs) ? 0 : ReceiveDeadlineMs(timeoutSeconds);
    // Resync waits use the shorter of the override and m_ResyncTimeoutMs; override 300 with resync
    // 2000 gives 300.
    const unsigned peekMs = m_ReceiveTimeoutOverrideMs && m_ReceiveTimeoutOverrideMs < m_ResyncTimeoutMs
                                ? m_ReceiveTimeoutOverrideMs
                                : m_ResyncTimeoutMs;
    unsigned discarded = 0;
    // Bytes that keep trickling in reset the inactivity wait but not this bound on the scan.
    const auto scanDeadline = DeadlineAfterMs(headMs) + std::chrono::milliseconds(peekMs);

    for (;;) {
        unsigned char raw[kHeadSize];
        int got = ReceiveBytesMs(raw, kHeadSize, headMs);
        // A negative count is returned as it is, with no code set here.
        if (got < 0)
            return false;
        if (got == 0) {
            SetError(socketErrorClosed);
            return false;
        }
        // A short head after a timeout keeps the timeout error, because SetError keeps the first
        // error.
        if (got < static_cast<int>(kHeadSize)) {
            // Cut off inside the head: a timeout is already recorded, a close is not.
            SetError(socketErrorClosed);
            return false;
        }
        DecodeHead(raw, head);
        if (IsValidWrapperHeadStruct(head))
            return true;
        // Without resync, a head whose magics do not match ends the receive at once.
        if (!resync) {
            SetError(socketErrorBufferFormat);
            return false;
        }
        // The rejected 16 bytes count towards the resync limit.
        discarded += kHeadSize;

        // Look for the next "TE" at an even distance, consuming what precedes it.
        auto quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(peekMs);
        for (;;) {
            auto now = std::chrono::steady_clock::now();
            // A refusing wait hook or an expired total bound ends the scan through
            // SetWaitEndError.
            if (!KeepWaiting() || (m_HasTotalDeadline && now >= m_TotalDeadline)) {
                SetWaitEndError("Receive(): ");
                return false;
            }
            // Past 64 MiB discarded or past scanDeadline, the scan gives up with a format error
            // rather than a timeout.
            if (discarded > kMaxResyncBytes || now > scanDeadline) {
                SetError(socketErrorBufferFormat);
                return false;
            }
            unsigned char window[4096];
            // Peeking does not consume, so the bytes stay queued until ReceiveBytesMs drains them
            // below.
            int avail = PeekAvailable(window, sizeof window);
            if (avail < 0) {
                SetError(socketErrorClosed);
                return false;
            }
            // With fewer than two bytes no pair can be tested. A single byte is left in place
            // because it may be the first half of a head split across reads.
            if (avail < 2) {
                if (now >= quietUntil) {
                    SetError(socketErrorTimeout, "Receive(): ");
                    return false;
                }
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quietUntil - now).count();
                if (avail == 0)
                    WaitReadable(static_cast<unsigned>(left > 0 ? left : 1));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // one byte waits for its partner
                continue;
            }
            int match = -1;
            // Tests only even offsets from the window start; a window beginning "xxTE" matches at
            // offset 2.
            for (int i = 0; i + 1 < avail; i += 2) {
                if (window[i] == kHeadMagic1[0] && window[i + 1] == kHeadMagic1[1]) {
                    match = i;
                    break;
                }
            }
            // With a match, exactly the bytes before it are consumed. Without one, an even count
            // is consumed so an odd trailing byte stays for the next peek: 7 available gives 6.
            unsigned consume = match >= 0 ? static_cast<unsigned>(match) : static_cast<unsigned>(avail & ~1);
            if (consume > 0) {
                unsigned char sink[4096];
                if (ReceiveBytesMs(sink, consume, peekMs) != static_cast<int>(consume)) {
                    SetError(socketErrorClosed);
                    return false;
                }
                discarded += consume;
                // Progress restarts the quiet timer but not scanDeadline.
                quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(peekMs);
            }
            // Back in the outer loop, a full head is read from the match; if it is still invalid,
            // those 16 bytes are counted and the scan resumes.
            if (match >= 0)
                break;
        }
    }
}

bool CVLSocketInd::ReceiveOneFrame(CVLRequest*& request, unsigned timeoutSeconds, bool resync)
{
    request = nullptr;
    CVLSocketWrapperHeadStruct_tag head;
    if (!ReceiveRequestHeader(head, timeoutSeconds, resync))
        return false;

    // Body and tail get timeoutSeconds, or 4 s when it is 0, through the override-aware
    // conversion.
    const unsigned bodyMs = ReceiveDeadlineMs(timeoutSeconds ? timeoutSeconds : 4);
    const uint32_t length = head.length;
    // An impossible or oversized length is refused before anything is read or allocated.
    if (length < 11 || length > m_MaxBodyLength) {
        // Both a too-short and a too-long length report socketErrorTailChecksum.
        SetError(socketErrorTailChecksum);
        return false;
    }

    CVLBuffer body(length);
    int got = ReceiveBytesMs(body.GetNonConstBufferPtr(), length, bodyMs);
    // Zero-initialised, so a short body or tail leaves magics that fail the check below; any
    // timeout recorded earlier stays the reported error.
    CVLSocketWrapperTailStruct_tag tail{};
    if (got == static_cast<int>(length)) {
        unsigned char raw[kTailSize];
        if (ReceiveBytesMs(raw, kTailSize, bodyMs) == static_cast<int>(kTailSize))
            DecodeTail(raw, tail);
    }
    if (!IsValidWrapperTailStruct(tail) || tail.checksum != head.checksum) {
        SetError(socketErrorTailChecksum);
        return false;
    }

    // Decryption comes before decompression, reversing the send order of compress then encrypt.
    if ((m_Flags & kFlagEncrypted) && m_pCrypt)
        m_pCrypt->DecryptBuffer(body, length, false);

    // A failed decompression is recorded but parsing continues on the raw body; the recorded error
    // makes the final result false.
    if (CMVDecompressor::IsBufferCompressed(body) && !DecompressPayload(*this, body))
        SetError(socketErrorCompression);

    CVLReqBuffer buffer;
    buffer.LoadBufferFromBuffer(body);
    const unsigned short type = buffer.GetHeaderRequestType();
    // A connect frame adopts the peer's UTF-8 and AES bits from the buffer header and ensures a
    // type-1 cipher. It marks the connect as seen before the checks below run.
    if (CVLRequest::IsConnectRequest(type)) {
        const uint32_t flags = buffer.GetHeaderRequestFlags();
        m_Flags = (flags & CVLRequest::kFlagUTF8) ? (m_Flags | kFlagUTF8) : (m_Flags & ~kFlagUTF8);
        m_Flags = (flags & CVLRequest::kFlagClientSupportsAES) ? (m_Flags | kFlagAESSupported)
                                                               : (m_Flags & ~kFlagAESSupported);
        if (!m_pCrypt || m_pCrypt->GetEncryptionType() != 1)
            m_pCrypt.reset(CMVCrypt_Factory::EncryptionClassFactory(1));
        m_Flags |= kFlagConnectSeen;
    }

    // The body must start with byte 0x67; a wrong first byte reports a format error, and a
    // checksum mismatch a checksum error.
    const bool formatOk = body.GetLength() > 0 && static_cast<unsigned char>(body.GetBufferPtr()[0]) == 0x67;
    if (!formatOk || buffer.GetChecksum() != head.checksum) {
        SetError(formatOk ? socketErrorChecksum : socketErrorBufferFormat);
        return false;
    }
    // Until a connect frame has been seen, only the versionless request types pass.
    if (!(m_Flags & kFlagConnectSeen) && !IsVersionlessRequestType(type)) {
        SetError(socketErrorSequence);
        return false;
    }

    // From here the caller owns the object, even when a later check returns false.
    request = CVLRequest::ConstructRequestFromBuffer(buffer);
    if (!request) {
        SetError(socketErrorBufferFormat);
        return false;
    }
    // May replace request with the decrypted inner connect response.
    HandleConnectResponseKeyExchange(request);

    const uint32_t objFlags = request->GetFlags();
    if (objFlags & CVLRequest::kFlagFileTransfer) {
        // The content that follows cannot be taken apart without a file-transfer class.
        SetError(socketErrorFileTransfer);
    }
    if (objFlags & CVLRequest::kFlagRequestGroup) {
        // Sub-frames of a request group cannot be collected without a group class.
        SetError(socketErrorUnknown);
    }
    return !HasError();
}

void CVLSocketInd::HandleConnectResponseKeyExchange(CVLRequest*& request)
{
    // Runs only for connect responses, and only when a cipher exists.
    if (!request->IsResponse() || !CVLRequest::IsConnectRequest(request->GetRequestType()) || !m_pCrypt)
        return;
    auto* base = dynamic_cast<CVLRequestConnectResp_Base*>(request);
    if (!base)
        return;
    // Derives the key from the peer's public value unless the response says to ignore it;
    // encryption switches on only when the derivation succeeded.
    if (!base->GetIgnorePublicKey()) {
        bool derived = false;
        if (auto* ext = dynamic_cast<CVLRequestExtensibleConnectResp*>(base)) {
            if (ext->IsPublicKeySet())
                derived = m_pCrypt->SetSecretKeyFromPublic(ext->GetPublicKey());
        } else if (auto* legacy = dynamic_cast<CVLRequestConnectResp*>(base)) {
            if (legacy->IsPublicKeySet())
                derived = m_pCrypt->SetSecretKeyFromPublic(legacy->GetPublicKey());
        }
        if (derived)
            m_Flags |= kFlagEncrypted;
    }

    // A non-empty block is taken to be the encrypted real response, as WrapConnectResponse builds
    // it.
    const CVLBuffer& embedded = base->GetEmbeddedBlock();
    if (embedded.GetLength() == 0)
        return;
    CVLBuffer block;
    // Copied so that in-place decryption leaves the object's own block untouched.
    block.AppendToBuffer(embedded.GetBufferPtr(), embedded.GetLength());
    m_pCrypt->DecryptBuffer(block, block.GetLength(), false);
    CVLReqBuffer innerBuffer;
    if (innerBuffer.LoadBufferFromBuffer(block) == 0)
        return;  // not a request buffer: wrong key or damaged block
    CVLRequest* inner = CVLRequest::ConstructRequestFromBuffer(innerBuffer);
    if (!inner)
        return;
    // A decrypted object that is not a connect type is discarded and the outer one kept.
    if (!CVLRequest::IsConnectRequest(inner->GetRequestType())) {
        delete inner;
        return;
    }
    // The outer object is deleted and the caller's pointer now owns the inner one.
    delete request;
    request = inner;
    // A key block inside the inner response becomes the key for every later frame.
    if (auto* innerBase = dynamic_cast<CVLRequestConnectResp_Base*>(inner)) {
        if (innerBase->GetEmbeddedBlock().GetLength() > 0)
            m_pCrypt->SetKey(innerBase->GetEmbeddedBlock());
    }
}

bool CVLSocketInd::ReceiveRequest(CVLRequest*& request, unsigned timeoutSeconds, bool resync,
                                  IVLSocketProgress* progress)
{
    unsigned interims = 0;
    for (;;) {
        // Only the bit is cleared on each pass; the previous code and text stay until a new error
        // overwrites them.
        m_Flags &= ~kFlagError;
        m_Flags |= kFlagBusy;
        bool ok = ReceiveOneFrame(request, timeoutSeconds, resync);
        // With no object there is nothing to hand over; an object that comes with false is still
        // returned to the caller.
        if (!request) {
            m_Flags &= ~kFlagBusy;
            return false;
        }
        // Interim responses go to progress and are deleted, then the next frame is read; the
        // 1001st ends the receive as timed out without reaching progress.
        if (ok && (request->GetFlags() & CVLRequest::kFlagStatusResponse)) {
            // A peer that only ever says "still working" has not answered.
            const bool accepted = ++interims <= kMaxInterimResponses;
            if (progress && accepted)
                progress->InterimResponse(*request);
            delete request;
            request = nullptr;
            if (!accepted) {
                SetError(socketErrorTimeout, "Receive(): ");
                m_Flags &= ~kFlagBusy;
                return false;
            }
            continue;
        }
        m_Flags &= ~kFlagBusy;
        return ok && !HasError();
    }
}

bool CVLSocketInd::ReceiveRequest(CVLRequestResponse*& response, unsigned timeoutSeconds, bool resync,
                                  IVLSocketProgress* progress)
{
    response = nullptr;
    CVLRequest* request = nullptr;
    bool ok = ReceiveRequest(request, timeoutSeconds, resync, progress);
    // The object is handed over only when the cast succeeds and it is also flagged as a response.
    CVLRequestResponse* asResponse = request ? dynamic_cast<CVLRequestResponse*>(request) : nullptr;
    if (ok && asResponse && request->IsResponse()) {
        response = asResponse;
        return true;
    }
    // Everything else, including a response received with false, is deleted here.
    delete request;
    return false;
}

bool CVLSocketInd::ReceiveRequest(std::unique_ptr<CVLRequestResponse>& response, unsigned timeoutSeconds, bool resync,
                                  IVLSocketProgress* progress)
{
    CVLRequestResponse* raw = nullptr;
    bool ok = ReceiveRequest(raw, timeoutSeconds, resync, progress);
    // reset deletes whatever the pointer held and stores raw, which is null whenever the second
    // form failed.
    response.reset(raw);
    return ok;
}
