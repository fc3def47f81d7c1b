#pragma once

// The process-wide set-up of the cryptography library. Every class of this layer that calls
// the library runs Initialize() first; calling it again, from any thread, does nothing.
class CVLCryptoLibrary
{
public:
    // False when the library could not be set up; its later calls then fail on their own.
    static bool Initialize();
};
