/*
 * Implements the parts shared by the session ciphers: the two key agreements, length framing,
 * random key generation and diagnostic text. One key-agreement object is held at a time.
 * Get2014State and GetLegacyState find it by its dynamic type, and when asked to create, they
 * replace an object of the other kind, discarding its keys. Each successful agreement hands the
 * secret to the derived class's SetKey and then calls InitFromSecretKey. The framing methods call
 * the derived EncryptBuffer and DecryptBuffer and add or consume a 4-byte little-endian count
 * after the data.
 */
#include "CMVCrypt_Base.h"

#include "CVLCryptoLibrary.h"
#include "CMVDiffieHellman_2014.h"
#include "CMVDiffieHellman_Legacy.h"
#include "IVLEncryptableBuffer.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

CMVCrypt_Base::CMVCrypt_Base()
{
    // Each cipher object runs the library setup on construction, before its derived class makes
    // any OpenSSL call.
    CVLCryptoLibrary::Initialize();
}

CMVCrypt_Base::~CMVCrypt_Base() = default;

bool CMVCrypt_Base::InitFromSecretKey()
{
    // The default hook has nothing to prepare, so here a key change from an agreement succeeds.
    // Derived ciphers can override it.
    return true;
}

CMVDiffieHellman_2014* CMVCrypt_Base::Get2014State(bool create)
{
    // Returns the held state only if it is the 2014 kind. With create, a missing or legacy state
    // is replaced by a fresh 2014 one.
    auto* state = dynamic_cast<CMVDiffieHellman_2014*>(m_pDiffieHellman.get());
    if (!state && create) {
        m_pDiffieHellman.reset(new CMVDiffieHellman_2014());
        state = static_cast<CMVDiffieHellman_2014*>(m_pDiffieHellman.get());
    }
    return state;
}

CMVDiffieHellman_Legacy* CMVCrypt_Base::GetLegacyState(bool create)
{
    // The mirror of Get2014State. Creating here drops a held 2014 state, including its key pair
    // and secret.
    auto* state = dynamic_cast<CMVDiffieHellman_Legacy*>(m_pDiffieHellman.get());
    if (!state && create) {
        m_pDiffieHellman.reset(new CMVDiffieHellman_Legacy());
        state = static_cast<CMVDiffieHellman_Legacy*>(m_pDiffieHellman.get());
    }
    return state;
}

bool CMVCrypt_Base::GetPublicKey(CVLBuffer& out)
{
    // Creating on demand means the first call makes the key pair.
    return Get2014State(true)->GetPublicKey(out);
}

bool CMVCrypt_Base::SetSecretKeyFromPublic(const CVLBuffer& peerPublicKey)
{
    // No state is created here. Without an earlier GetPublicKey there is no own private key, so
    // the call fails with the error text.
    CMVDiffieHellman_2014* state = Get2014State(false);
    if (!state || !state->ComputeSecretKey(peerPublicKey)) {
        m_ErrorText = "SetSecretKeyFromPublic failed.";
        return false;
    }
    SetKey(state->GetSecretKey());
    return InitFromSecretKey();
}

bool CMVCrypt_Base::SetSecretKeyFromExternalMVCrypt(const CVLBuffer& peerPublicKey, const CMVCrypt_Base& other)
{
    const auto* otherState = dynamic_cast<const CMVDiffieHellman_2014*>(other.m_pDiffieHellman.get());
    // The other object's state must be the 2014 kind and already hold a key pair. Otherwise
    // nothing here changes.
    if (!otherState || !otherState->HasKeyPair()) {
        m_ErrorText = "SetSecretKeyFromExternalMVCrypt failed.";
        return false;
    }
    // Compute into a fresh state first: other may be this object.
    std::unique_ptr<CMVDiffieHellman_2014> result(new CMVDiffieHellman_2014());
    if (!result->ComputeSecretKeyWith(peerPublicKey, *otherState)) {
        m_ErrorText = "SetSecretKeyFromExternalMVCrypt failed.";
        return false;
    }
    // This object's state is touched only after success: it is created if needed, given the
    // secret, and the secret becomes the key material.
    Get2014State(true)->SetSecretKey(result->GetSecretKey());
    SetKey(result->GetSecretKey());
    return InitFromSecretKey();
}

unsigned CMVCrypt_Base::GetPublicKey()
{
    return GetLegacyState(true)->GetPublicKey();
}

unsigned CMVCrypt_Base::GetPrivateKey() const
{
    const auto* state = dynamic_cast<const CMVDiffieHellman_Legacy*>(m_pDiffieHellman.get());
    return state ? state->GetPrivateKey() : 0;
}

bool CMVCrypt_Base::SetPrivateAndPublicKeys(unsigned privateKey)
{
    // The range is checked before any state is created, so an out-of-range key leaves the held
    // state untouched.
    if (privateKey < 1 || privateKey > CMVDiffieHellman_Legacy::kPrime - 2)
        return false;
    return GetLegacyState(true)->SetPrivateAndPublicKeys(privateKey);
}

void CMVCrypt_Base::SetLegacyError(unsigned peerPublicKey)
{
    CMVDiffieHellman_Legacy* state = GetLegacyState(false);
    // Records the peer value and the own private key and secret, using 0 for each when there is no
    // legacy state.
    m_ErrorText.SafeFormat("Arc4 op_pubkey (%u)  privkey (%u)   seckey(%u) ", peerPublicKey,
                           state ? state->GetPrivateKey() : 0u, state ? state->GetSecretKey() : 0u);
}

bool CMVCrypt_Base::SetSecretKeyFromPublic(unsigned peerPublicKey)
{
    CMVDiffieHellman_Legacy* state = GetLegacyState(false);
    // Needs a state made earlier by GetPublicKey or SetPrivateAndPublicKeys.
    if (!state || !state->SetSecretKeyFromPublic(peerPublicKey)) {
        SetLegacyError(peerPublicKey);
        return false;
    }
    SetKey(state->GetSecretKey());
    return InitFromSecretKey();
}

bool CMVCrypt_Base::CopyKeys(const CMVCrypt_Base& other)
{
    if (!other.m_pDiffieHellman)
        return false;
    std::unique_ptr<CMVDiffieHellman_Base> clone(other.m_pDiffieHellman->CloneWithSecretKey());
    // The clone replaces this object's state, whichever kind either was. The key material changes
    // only when the clone holds an agreed secret; otherwise the previous key stays.
    m_pDiffieHellman = std::move(clone);
    if (auto* modern = dynamic_cast<CMVDiffieHellman_2014*>(m_pDiffieHellman.get())) {
        if (modern->IsEncryptionKeySet())
            SetKey(modern->GetSecretKey());
    } else if (auto* legacy = dynamic_cast<CMVDiffieHellman_Legacy*>(m_pDiffieHellman.get())) {
        if (legacy->IsEncryptionKeySet())
            SetKey(legacy->GetSecretKey());
    }
    return true;
}

bool CMVCrypt_Base::EncryptBufferWithLength(CVLBuffer& buffer, unsigned count, bool unused)
{
    unsigned length = buffer.GetLength();
    // Uses the same clipping as the ciphers, so the trailer records the number actually encrypted.
    // For example, 100 bytes with count 0 are all encrypted, and 64 00 00 00 is appended, giving
    // 104 bytes.
    if (count == 0 || count > length)
        count = length;
    if (!EncryptBuffer(buffer, count, unused))
        return false;
    unsigned char trailer[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    buffer.AppendToBuffer(trailer, 4);
    return true;
}

bool CMVCrypt_Base::DecryptBufferWithLength(CVLBuffer& buffer, unsigned& count, bool unused)
{
    // count is 0 on every failure path and for the empty buffer.
    count = 0;
    unsigned size = buffer.GetBufferLength();
    if (size == 0)
        return true;
    if (size < 4)
        return false;
    // The trailer is located from the block length. For example, a 104-byte block ending 64 00 00
    // 00 holds 100 encrypted bytes, and DecryptBuffer keeps only those, which drops the trailer.
    const unsigned char* trailer = reinterpret_cast<const unsigned char*>(buffer.GetBufferPtr()) + size - 4;
    unsigned stored = static_cast<unsigned>(trailer[0]) | (static_cast<unsigned>(trailer[1]) << 8) |
                      (static_cast<unsigned>(trailer[2]) << 16) | (static_cast<unsigned>(trailer[3]) << 24);
    // A count beyond the data in front of the trailer can only come from damaged input.
    if (stored > size - 4 || stored > buffer.GetLength())
        return false;
    if (!DecryptBuffer(buffer, stored, unused))
        return false;
    count = stored;
    return true;
}

bool CMVCrypt_Base::DecryptBufferToStr(CVLBuffer& buffer, CVLString& out)
{
    // out is emptied first, so a failure leaves it empty. A zero count also leaves it empty but
    // returns true.
    out.Empty();
    unsigned count = 0;
    if (!DecryptBufferWithLength(buffer, count))
        return false;
    if (count)
        out.SetFromUTF8(reinterpret_cast<const unsigned char*>(buffer.GetBufferPtr()), count);
    return true;
}

void CMVCrypt_Base::GenerateRandomKeyBuffer(CVLBuffer& buffer, unsigned short bits)
{
    // Whole bytes only: 128 bits give 16 bytes, 12 bits give 1, and 0 to 7 bits give 1.
    unsigned size = bits < 8 ? 1u : bits / 8u;
    buffer.ReAlloc(size);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer.GetNonConstBufferPtr());
    // On failure, whatever was written is wiped and the buffer freed, so callers see an empty
    // buffer rather than partial key bytes.
    if (RAND_bytes(bytes, static_cast<int>(size)) != 1) {
        OPENSSL_cleanse(bytes, size);
        buffer.FreeBuffer();
    }
}

void CMVCrypt_Base::DEBUG_GetKeyAsString(CVLString& out) const
{
    DEBUG_GetKeyAsString(GetKeyConst(), out);
}

void CMVCrypt_Base::DEBUG_GetKeyAsString(const CVLBuffer& key, CVLString& out)
{
    out.Empty();
    // Encodes the whole block as Base64. An empty block, or one with a null pointer, gives empty
    // text.
    if (key.GetBufferLength() && key.GetBufferPtr())
        CVLString::Base64Encode(reinterpret_cast<const unsigned char*>(key.GetBufferPtr()), key.GetBufferLength(), out);
}
