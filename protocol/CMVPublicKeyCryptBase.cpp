/*
 * Shared base of the public-key ciphers: the constructor initializes the crypto library,
 * VerifySignature recovers text through the subclass's GetSignedText and compares it,
 * GetLibVersion reports OpenSSL's version.
 */
#include "CMVPublicKeyCryptBase.h"

#include "CVLBuffer.h"
#include "CVLCryptoLibrary.h"
#include "CVLString.h"

#include <openssl/crypto.h>

CMVPublicKeyCryptBase::CMVPublicKeyCryptBase()
{
    CVLCryptoLibrary::Initialize();
}

CMVPublicKeyCryptBase::~CMVPublicKeyCryptBase() = default;

bool CMVPublicKeyCryptBase::VerifySignature(const CVLBuffer& signature, const CVLBuffer& expected)
{
    CVLBuffer text;
    if (!GetSignedText(signature, text))
        return false;
    return text.BufferCompare(expected);
}

void CMVPublicKeyCryptBase::GetLibVersion(CVLString& out)
{
    out = OpenSSL_version(OPENSSL_VERSION);
}
