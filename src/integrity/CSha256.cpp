/*
 * Wraps a crypto-library digest context set up for SHA-256, owned by a unique_ptr whose deleter
 * frees it with EVP_MD_CTX_free.
 */
#include "integrity/CSha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

void CSha256::ContextFree::operator()(evp_md_ctx_st* pContext) const
{
    EVP_MD_CTX_free(pContext);
}

CSha256::CSha256() : m_context(EVP_MD_CTX_new())
{
    // A failed allocation throws, so a constructed object always holds an initialised context.
    if (!m_context)
        throw std::bad_alloc();
    if (EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available in the crypto library");
}

CSha256::~CSha256() = default;

void CSha256::Update(const void* pData, std::size_t nSize)
{
    // Empty updates skip the library call.
    if (nSize > 0)
        EVP_DigestUpdate(m_context.get(), pData, nSize);
}

std::string CSha256::FinishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    // For SHA-256 nLength is 32, giving 64 hex digits, each byte written high nibble first (0xa5
    // gives "a5").
    EVP_DigestFinal_ex(m_context.get(), digest, &nLength);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * nLength);
    for (unsigned int i = 0; i < nLength; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0f]);
    }
    return hex;
}

std::string CSha256::OfText(const std::string& text)
{
    CSha256 digest;
    digest.Update(text.data(), text.size());
    return digest.FinishHex();
}
