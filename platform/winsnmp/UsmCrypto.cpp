/*
 * Wraps OpenSSL's digests, HMAC, ciphers and random generator behind functions that report failure
 * as false. Both ciphers run through Cipher, which checks key and IV sizes before OpenSSL reads
 * them; AES comes from the default library context and DES from the one that Legacy owns. Hasher
 * keeps a failure in m_ok until Final, so callers can chain updates and test once. The functions
 * that fill `out` overwrite it before reading their input, so it must not be the buffer that an
 * input span views.
 */
#include "platform/winsnmp/UsmCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>
#include <mutex>

namespace winsnmp::crypto {

namespace {

const EVP_MD* MdOf(Digest digest) {
    switch (digest) {
    case Digest::MD5:
        return EVP_md5();
    case Digest::SHA1:
        return EVP_sha1();
    case Digest::SHA224:
        return EVP_sha224();
    case Digest::SHA256:
        return EVP_sha256();
    case Digest::SHA384:
        return EVP_sha384();
    case Digest::SHA512:
        return EVP_sha512();
    }
    return nullptr;
}

const EVP_CIPHER* AesOf(std::size_t keySize) {
    switch (keySize) {
    case 16:
        return EVP_aes_128_cfb128();
    case 24:
        return EVP_aes_192_cfb128();
    case 32:
        return EVP_aes_256_cfb128();
    default:
        return nullptr;
    }
}

// DES-CBC from the legacy provider, fetched once into a library context of
// our own (with the default provider beside it, for what DES-CBC needs).
struct Legacy {
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
    EVP_CIPHER* desCbc = nullptr;

    Legacy() {
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) {
            return;
        }
        // Once a provider is loaded by hand, OpenSSL no longer loads the default one into that
        // context by itself, so both are loaded here. If either fails, desCbc stays null and DES
        // counts as unavailable.
        legacy = OSSL_PROVIDER_load(context, "legacy");
        base = OSSL_PROVIDER_load(context, "default");
        if (legacy != nullptr && base != nullptr) {
            desCbc = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
        }
    }
    ~Legacy() {
        // The cipher and the providers belong to the context, so they are released before it.
        EVP_CIPHER_free(desCbc);
        if (base != nullptr) {
            OSSL_PROVIDER_unload(base);
        }
        if (legacy != nullptr) {
            OSSL_PROVIDER_unload(legacy);
        }
        OSSL_LIB_CTX_free(context);
    }
};

Legacy& LegacyCiphers() {
    // Built on first use, and once even when several threads arrive together. A failed load is not
    // tried again while the process runs.
    static Legacy legacy;
    return legacy;
}

bool Cipher(const EVP_CIPHER* cipher, bool encrypt, Span key, Span iv, Span in, bool pad,
            Octets& out) {
    out.clear();
    // The null test comes first because the length queries need a cipher. EVP takes lengths as
    // int, and half of INT_MAX leaves room for the extra block in the output.
    if (cipher == nullptr || in.size() > INT_MAX / 2 ||
        key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)) ||
        iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher))) {
        return false;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) {
        return false;
    }
    // Room for one block more than the input, which EVP may ask for; the real length is set at the
    // end. 24 octets of DES get 32 here and are cut back to 24.
    out.resize(in.size() + static_cast<std::size_t>(EVP_CIPHER_get_block_size(cipher)));
    int written = 0;
    int last = 0;
    const bool ok =
        EVP_CipherInit_ex2(ctx, cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0) == 1 &&
        EVP_CipherUpdate(ctx, out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, out.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx); // wipes the key schedule
    if (!ok) {
        Wipe(out);
        return false;
    }
    out.resize(static_cast<std::size_t>(written + last));
    return true;
}

} // namespace

std::size_t DigestSize(Digest digest) {
    return static_cast<std::size_t>(EVP_MD_get_size(MdOf(digest)));
}

struct Hasher::Context {
    EVP_MD_CTX* ctx = nullptr;
};

Hasher::Hasher(Digest digest) : m_context(new Context) {
    m_context->ctx = EVP_MD_CTX_new();
    // m_ok false makes later updates do nothing and Final fail, so the constructor needs no error
    // path of its own.
    m_ok =
        m_context->ctx != nullptr && EVP_DigestInit_ex2(m_context->ctx, MdOf(digest), nullptr) == 1;
}

Hasher::~Hasher() {
    EVP_MD_CTX_free(m_context->ctx);
    delete m_context;
}

void Hasher::Update(Span data) {
    if (m_ok && EVP_DigestUpdate(m_context->ctx, data.data(), data.size()) != 1) {
        m_ok = false;
    }
}

bool Hasher::Final(Octets& out) {
    out.assign(EVP_MAX_MD_SIZE, 0);
    unsigned int size = 0;
    if (!m_ok || EVP_DigestFinal_ex(m_context->ctx, out.data(), &size) != 1) {
        m_ok = false;
        out.clear();
        return false;
    }
    // A finished context cannot be used again: a second Final returns false, and further updates
    // are ignored.
    m_ok = false; // finished
    out.resize(size);
    return true;
}

bool Hash(Digest digest, Span data, Octets& out) {
    Hasher hasher(digest);
    hasher.Update(data);
    return hasher.Final(out);
}

bool Hmac(Digest digest, Span key, Span data, Octets& out) {
    // Sized for the longest digest, then cut to what HMAC reports, 16 octets for MD5 for example.
    out.assign(EVP_MAX_MD_SIZE, 0);
    unsigned int size = 0;
    if (key.size() > INT_MAX || HMAC(MdOf(digest), key.data(), static_cast<int>(key.size()),
                                     data.data(), data.size(), out.data(), &size) == nullptr) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool AesCfb(bool encrypt, Span key, Span iv, Span in, Octets& out) {
    return Cipher(AesOf(key.size()), encrypt, key, iv, in, false, out);
}

bool DesCbc(bool encrypt, Span key, Span iv, Span in, Octets& out) {
    // With padding off, CBC cannot finish a partial block: 20 octets would leave 4 over.
    if (in.size() % 8 != 0) {
        out.clear();
        return false;
    }
    return Cipher(LegacyCiphers().desCbc, encrypt, key, iv, in, false, out);
}

bool DesAvailable() {
    return LegacyCiphers().desCbc != nullptr;
}

std::string DesMissingText() {
    if (DesAvailable()) {
        return {};
    }
    return "DES needs OpenSSL's legacy provider (legacy.so in OpenSSL's modules folder), "
           "which could not be loaded";
}

bool RandomBytes(std::span<std::uint8_t> out) {
    return out.size() <= INT_MAX && RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

void Wipe(Octets& bytes) {
    if (!bytes.empty()) {
        // clear() alone would leave the octets in the buffer, and a plain memset could be
        // optimised away. This covers size() octets, so a secret must be wiped before its vector
        // is shrunk.
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    bytes.clear();
}

bool SameBytes(Span a, Span b) {
    // CRYPTO_memcmp takes one length for both sides, so the sizes have to match before it runs.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace winsnmp::crypto
