/*
 * Measures a request without building it. The constructor allocates nothing, and the storage
 * methods accept their input and discard it. Only the counts given to AddDetail and
 * AddDetailWithLen add up, in the 64-bit m_DetailSize, which ClearBuffer sets back to zero.
 * AddDetailWithLen counts each call as its count plus 4 bytes.
 */
#include "CComputeDetailSizeReqBuffer.h"

CComputeDetailSizeReqBuffer::CComputeDetailSizeReqBuffer()
    : CVLReqBuffer(NoAllocation())
{
}

CComputeDetailSizeReqBuffer::~CComputeDetailSizeReqBuffer() = default;

void CComputeDetailSizeReqBuffer::ClearBuffer()
{
    m_DetailSize = 0;
}

bool CComputeDetailSizeReqBuffer::ReAlloc(unsigned)
{
    return true;
}

bool CComputeDetailSizeReqBuffer::GrowTo(unsigned, bool)
{
    return true;
}

bool CComputeDetailSizeReqBuffer::Alloc(unsigned)
{
    return true;
}

bool CComputeDetailSizeReqBuffer::SetUIntAt(unsigned, unsigned)
{
    return true;
}

unsigned CComputeDetailSizeReqBuffer::GetDetailLength() const
{
    return m_DetailSize > kMaxAllocation ? kMaxAllocation : static_cast<unsigned>(m_DetailSize);
}

bool CComputeDetailSizeReqBuffer::AddDetail(const void*, unsigned count)
{
    m_DetailSize += count;
    return true;
}

bool CComputeDetailSizeReqBuffer::AddDetailWithLen(const void*, unsigned count)
{
    m_DetailSize += static_cast<unsigned long long>(count) + 4;
    return true;
}

unsigned CComputeDetailSizeReqBuffer::GetComputedSizeForNoReallocs() const
{
    // Example: AddDetailWithLen of 10 and AddDetail of 3 make 17, so the result is 17 +
    // kHeaderSize + 1, capped at kMaxAllocation.
    const unsigned long long size = m_DetailSize + kHeaderSize + 1;
    return size > kMaxAllocation ? kMaxAllocation : static_cast<unsigned>(size);
}
