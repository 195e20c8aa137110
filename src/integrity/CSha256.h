#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

// A running SHA-256 digest (the crypto library's, which uses the processor's
// SHA instructions where there are any). Feed it with Update, then read the
// digest once with FinishHex.
class CSha256 {
  public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const void* pData, std::size_t nSize);
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string FinishHex();

    // The digest of a whole text, for tests and small files.
    static std::string OfText(const std::string& text);

  private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* pContext) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};
