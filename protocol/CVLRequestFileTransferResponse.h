#pragma once

#include "CVLRequestResponse.h"

// A response whose file content follows its buffer on the connection (flag bit 4).
// Details after status, cookie and error text: two texts, an empty text, the file length and a
// second value (64-bit each, 32-bit each for type 490), two booleans.
class CVLRequestFileTransferResponse : public CVLRequestResponse
{
public:
    static constexpr unsigned short kNarrowValuesRequestType = 490;

    explicit CVLRequestFileTransferResponse(unsigned short requestType);
    ~CVLRequestFileTransferResponse() override;

    bool IsFileTransferResponse() const override;
    void GetAddlInfoForReqLogger(CVLString& text) const override;
    void ClearRequestDetails() override;
    bool GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const override;
    bool GetRequestDetailsFromBuffer(CVLReqBuffer& buffer) override;

    void SetFirstText(const CVLString& text) { m_FirstText = text; }
    const CVLString& GetSecondText() const { return m_SecondText; }
    void SetSecondText(const CVLString& text) { m_SecondText = text; }
    unsigned long long GetFileLength() const { return m_FileLength; }
    void SetFileLength(unsigned long long length) { m_FileLength = length; }
    unsigned long long GetSecondValue() const { return m_SecondValue; }
    void SetSecondValue(unsigned long long value) { m_SecondValue = value; }
    void SetSecondFlag(bool on) { m_SecondFlag = on; }

protected:
    CVLString m_FirstText;
    CVLString m_SecondText;
    unsigned long long m_FileLength = 0;
    unsigned long long m_SecondValue = 0;
    bool m_FirstFlag = false;
    bool m_SecondFlag = false;
};
