/*
 * Declares a file-transfer response that carries two texts beyond its inherited fields; only the
 * first has accessors.
 */
#pragma once

#include "CVLRequestFileTransferResponse.h"

// A file-transfer response that appends two more texts (the file's MIME description).
class CVLRequestFileTransferWithMIMEResponse : public CVLRequestFileTransferResponse
{
public:
    explicit CVLRequestFileTransferWithMIMEResponse(unsigned short requestType);
    ~CVLRequestFileTransferWithMIMEResponse() override;

    void ClearRequestDetails() override;
    bool GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const override;
    bool GetRequestDetailsFromBuffer(CVLReqBuffer& buffer) override;

    const CVLString& GetMIMEType() const { return m_MIMEType; }
    void SetMIMEType(const CVLString& text) { m_MIMEType = text; }

protected:
    CVLString m_MIMEType;
    // Has no getter or setter here, so it is reached only through the overridden clear and
    // serialize methods or a subclass.
    CVLString m_MIMEText;
};
