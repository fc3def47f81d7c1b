/*
 * Serializes the extensible connect response: the common connect-response details, then an
 * embedded block, the public key, the use-public-key switch and two versioned blocks. Reading
 * consumes both versioned blocks without storing them, so their getters return empty buffers after
 * a read. The ignore-public-key accessors are a negated view of that same switch.
 */
#include "CVLRequestExtensibleConnectResp.h"

#include "CVLReqBuffer.h"

CVLRequestExtensibleConnectResp::CVLRequestExtensibleConnectResp()
    : CVLRequestConnectResp_Base(kRequestType)
{
}

CVLRequestExtensibleConnectResp::~CVLRequestExtensibleConnectResp() = default;

void CVLRequestExtensibleConnectResp::ClearRequestDetails()
{
    CVLRequestConnectResp_Base::ClearRequestDetails();
    m_PublicKey.FreeBuffer();
    // Reset to true, matching the member's default, so a cleared response uses the public key
    // again.
    m_UsePublicKey = true;
    m_VersionIndependentBlock.FreeBuffer();
    m_VersionDependentBlock.FreeBuffer();
}

bool CVLRequestExtensibleConnectResp::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    // When the base details fail to write, nothing of this class is appended.
    if (!CVLRequestConnectResp_Base::GetRequestDetailsIntoBuffer(buffer))
        return false;
    buffer.AddNestedBlock(m_EmbeddedBlock);
    buffer.AddNestedBlock(m_PublicKey);
    buffer += m_UsePublicKey;
    buffer.AddNestedBlock(m_VersionIndependentBlock);
    return buffer.AddNestedBlock(m_VersionDependentBlock);
}

bool CVLRequestExtensibleConnectResp::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    CVLRequestConnectResp_Base::GetRequestDetailsFromBuffer(buffer);
    buffer.GetDetailWithLen(m_EmbeddedBlock);
    buffer.GetDetailWithLen(m_PublicKey);
    buffer.GetDetail(m_UsePublicKey);
    // This system knows no fields in either block.
    m_VersionIndependentBlock.FreeBuffer();
    m_VersionDependentBlock.FreeBuffer();
    // Both skips are needed so the read position ends past the two blocks even though their
    // contents are dropped.
    buffer.SkipDetailWithLen();
    buffer.SkipDetailWithLen();
    return true;
}

CVLRequestConnectResp_Base* CVLRequestExtensibleConnectResp::EmptyClone() const
{
    // Returns a new object of the same type with default values; none of this object's fields are
    // copied.
    return new CVLRequestExtensibleConnectResp();
}

void CVLRequestExtensibleConnectResp::SetIgnorePublicKey(bool ignore)
{
    // For example, SetIgnorePublicKey(true) stores false, so the use-public-key byte is written as
    // false.
    m_UsePublicKey = !ignore;
}

bool CVLRequestExtensibleConnectResp::GetIgnorePublicKey() const
{
    return !m_UsePublicKey;
}
