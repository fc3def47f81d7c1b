// The bare Widgets program plus the cryptography of one web-route session written as bare
// libcrypto calls: the 2048-bit key pair and shared secret, the key and IV derived from the
// secret, and two messages each way through AES-256-OFB. No sockets, links or settings. It is
// the floor under the redirector's whole-process figures: what any Qt program pays that starts,
// agrees a key with OpenSSL on this group and quits.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <QApplication>
#include <QTimer>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/dh.h>
#include <openssl/evp.h>

#include <vector>

#include "CMVCrypt_AES256.h"
#include "CMVDiffieHellman_2014.h"

namespace {

bool OneSession()
{
    // The same library set-up as the redirector's, so that the floor is not raised by texts
    // and name tables the redirector never loads.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ADD_ALL_CIPHERS |
                                OPENSSL_INIT_NO_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_CONFIG,
                            nullptr) != 1)
        return false;
    DH* dh = DH_new();
    BIGNUM* p = nullptr;
    BIGNUM* g = BN_new();
    bool ok = dh && g && BN_hex2bn(&p, CMVDiffieHellman_2014::kPrimeHex) &&
              BN_set_word(g, CMVDiffieHellman_2014::kGenerator) && DH_set0_pqg(dh, p, nullptr, g);
    if (!ok) {
        BN_free(p);
        BN_free(g);
        DH_free(dh);
        return false;
    }
    // The own public value stands in for the server's: the cost of the exponentiation depends
    // on the private exponent only.
    std::vector<unsigned char> secret(static_cast<size_t>(DH_size(dh)));
    ok = DH_generate_key(dh) == 1 && DH_compute_key(secret.data(), DH_get0_pub_key(dh), dh) > 0;

    unsigned char key[32];
    unsigned char iv[16];
    ok = ok && EVP_BytesToKey(EVP_aes_256_ofb(), EVP_sha1(), CMVCrypt_AES256::salt, secret.data(),
                              static_cast<int>(secret.size()), 14, key, iv) == 32;
    unsigned char message[100] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (int i = 0; ok && i < 4; ++i) {
        int produced = 0;
        int tail = 0;
        ok = EVP_CipherInit_ex(ctx, EVP_aes_256_ofb(), nullptr, key, iv, i < 2 ? 1 : 0) == 1 &&
             EVP_CipherUpdate(ctx, message, &produced, message, sizeof message) == 1 &&
             EVP_CipherFinal_ex(ctx, message + produced, &tail) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    DH_free(dh);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!OneSession())
        return 1;
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
