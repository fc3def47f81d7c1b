/*
 * Adds the server's public key and the embedded block after the shared connect-response details,
 * and keeps the ignore-public-key choice in the header flag word.
 */
#include "CVLRequestConnectResp.h"

#include "CVLReqBuffer.h"

CVLRequestConnectResp::CVLRequestConnectResp()
    : CVLRequestConnectResp_Base(kRequestType)
{
}

CVLRequestConnectResp::~CVLRequestConnectResp() = default;

void CVLRequestConnectResp::ClearRequestDetails()
{
    CVLRequestConnectResp_Base::ClearRequestDetails();
    m_PublicKey = 0;
}

bool CVLRequestConnectResp::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    // Base details go first, and the reader also calls the base first, so the key and block sit at
    // matching offsets.
    if (!CVLRequestConnectResp_Base::GetRequestDetailsIntoBuffer(buffer))
        return false;
    buffer += m_PublicKey;
    return buffer.AddNestedBlock(m_EmbeddedBlock);
}

bool CVLRequestConnectResp::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    CVLRequestConnectResp_Base::GetRequestDetailsFromBuffer(buffer);
    buffer.GetDetail(m_PublicKey);
    buffer.GetDetailWithLen(m_EmbeddedBlock);
    return true;
}

CVLRequestConnectResp_Base* CVLRequestConnectResp::EmptyClone() const
{
    return new CVLRequestConnectResp();
}

void CVLRequestConnectResp::SetIgnorePublicKey(bool ignore)
{
    // As a flag, this choice travels in the header, and ClearRequest drops it because 0x200 is not
    // among the kept bits.
    SetFlag(kFlagIgnorePublicKey, ignore);
}

bool CVLRequestConnectResp::GetIgnorePublicKey() const
{
    return IsFlagSet(kFlagIgnorePublicKey);
}
