/*
 * Serializes the extensible connect request: the base connect fields, then the public key and two
 * length-prefixed blocks. The reader keeps the version-dependent block only when the sender's
 * protocol version matches the version this side would send for that client type.
 */
#include "CVLRequestExtensibleConnect.h"

#include "CVLReqBuffer.h"

CVLRequestExtensibleConnect::CVLRequestExtensibleConnect()
    : CVLRequestConnect_Base(kRequestType)
{
}

CVLRequestExtensibleConnect::~CVLRequestExtensibleConnect() = default;

void CVLRequestExtensibleConnect::ClearRequestDetails()
{
    // The base clear resets client type, received version and text before the three buffers are
    // freed here.
    CVLRequestConnect_Base::ClearRequestDetails();
    m_PublicKey.FreeBuffer();
    m_VersionIndependentBlock.FreeBuffer();
    m_VersionDependentBlock.FreeBuffer();
}

bool CVLRequestExtensibleConnect::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    // The base fields are written inline here rather than through the base method, so their order
    // must be kept in step with the reader below.
    buffer += GetCurrentProtocolVersionForClientType(m_ClientType);
    buffer += m_ClientType;
    buffer += m_ConnectText;
    buffer.AddNestedBlock(m_PublicKey);
    buffer.AddNestedBlock(m_VersionIndependentBlock);
    return buffer.AddNestedBlock(m_VersionDependentBlock);
}

bool CVLRequestExtensibleConnect::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    buffer.GetDetail(m_ReceivedProtocolVersion);
    buffer.GetDetail(m_ClientType);
    buffer.GetDetail(m_ConnectText);
    buffer.GetDetailWithLen(m_PublicKey);
    buffer.GetDetailWithLen(m_VersionIndependentBlock);
    // For example, if the sender wrote version 5 and this side's current version for that client
    // type is 6, the block is skipped and stays empty.
    if (m_ReceivedProtocolVersion == GetCurrentProtocolVersionForClientType(m_ClientType)) {
        buffer.GetDetailWithLen(m_VersionDependentBlock);
    } else {
        m_VersionDependentBlock.FreeBuffer();
        // Skipping moves the read position past the block's count and bytes, so the buffer ends
        // positioned after the whole record.
        buffer.SkipDetailWithLen();
    }
    return true;
}
