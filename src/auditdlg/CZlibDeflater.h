#pragma once

#include <memory>
#include <string>
#include <string_view>

// Compresses one buffer after another into zlib streams (what PDF's
// FlateDecode reads) with one compressor kept for all of them: making a new
// one for each page of a long report cost more than the compressing itself.
class CZlibDeflater {
  public:
    CZlibDeflater();
    ~CZlibDeflater();
    CZlibDeflater(const CZlibDeflater&) = delete;
    CZlibDeflater& operator=(const CZlibDeflater&) = delete;

    // The data as one complete zlib stream into `out`; false (out empty)
    // when the compressor could not be made or failed.
    bool Compress(std::string_view data, std::string& out);

  private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};
