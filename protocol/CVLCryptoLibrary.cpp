#include "CVLCryptoLibrary.h"

#include <openssl/crypto.h>

bool CVLCryptoLibrary::Initialize()
{
    // The library sets itself up on first use, but its default set-up costs a short-lived
    // process (a link opened and the program gone) about as much as the key agreement itself:
    // - the error texts: this program never shows the library's own messages;
    // - the table of every legacy cipher and digest name: this layer only asks for its
    //   ciphers and digests by object, and the providers register those names anyway;
    // - the clean-up at exit: the process is ending, the system takes the memory back.
    // The system configuration file is still read, so administrators keep their say.
    static const bool ok =
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ADD_ALL_CIPHERS |
                                OPENSSL_INIT_NO_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_CONFIG,
                            nullptr) == 1;
    return ok;
}
