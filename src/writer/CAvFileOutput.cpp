/*
 * Makes a libavformat output context whose writes and seeks go through callbacks to a file
 * descriptor the caller holds. On any failure the constructor leaves m_pContext null and sets
 * m_strError. The destructor frees the I/O buffer, the I/O context and the format context, but it
 * does not close the descriptor.
 */
#include "writer/CAvFileOutput.h"

#include "common/FileSystemText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int kBufferSize = 1 << 16;
}

std::string AvErrorText(int nError)
{
    // EFBIG gets the text from ErrorText instead of libav's own.
    if (nError == AVERROR(EFBIG))
        return ErrorText(EFBIG);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(nError, text, sizeof text);
    return text;
}

CAvFileOutput::CAvFileOutput(int nFile, const char* pFormat) : m_nFile(nFile)
{
    AVFormatContext* pContext = nullptr;
    const int nResult = avformat_alloc_output_context2(&pContext, nullptr, pFormat, nullptr);
    if (nResult < 0 || pContext == nullptr) {
        m_strError = "no " + std::string(pFormat) + " writer: " + AvErrorText(nResult);
        return;
    }
    auto* pBuffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    // The callbacks receive &m_nFile as their opaque pointer, so this object must stay at the same
    // address while the context is used.
    AVIOContext* pIo = pBuffer == nullptr ? nullptr
                                          : avio_alloc_context(pBuffer, kBufferSize, 1, &m_nFile, nullptr,
                                                               &CAvFileOutput::Write, &CAvFileOutput::Seek);
    if (pIo == nullptr) {
        // The buffer belongs to nothing yet when avio_alloc_context fails, so it is freed here
        // along with the context.
        av_free(pBuffer);
        avformat_free_context(pContext);
        m_strError = "out of memory";
        return;
    }
    pContext->pb = pIo;
    // The flag tells libavformat that pb belongs to the caller, which is why the destructor frees
    // it.
    pContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_pContext = pContext;
}

CAvFileOutput::~CAvFileOutput()
{
    if (m_pContext == nullptr)
        return;
    AVIOContext* pIo = m_pContext->pb;
    if (pIo != nullptr) {
        // Freed through pIo->buffer rather than the first pointer, because libavformat may replace
        // the buffer while it writes.
        av_freep(&pIo->buffer);
        avio_context_free(&pIo);
    }
    avformat_free_context(m_pContext);
}

int CAvFileOutput::Write(void* pOpaque, std::uint8_t* pData, int nSize)
{
    const int nFile = *static_cast<int*>(pOpaque);
    int nDone = 0;
    while (nDone < nSize) {
        const ssize_t n = ::write(nFile, pData + nDone, static_cast<std::size_t>(nSize - nDone));
        // A write interrupted by a signal is retried, and short writes loop until all nSize bytes
        // are written.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? AVERROR(errno) : AVERROR(EIO);
        nDone += static_cast<int>(n);
    }
    return nDone;
}

std::int64_t CAvFileOutput::Seek(void* pOpaque, std::int64_t nOffset, int nWhence)
{
    const int nFile = *static_cast<int*>(pOpaque);
    // AVSEEK_SIZE asks for the file's size, not a move.
    if (nWhence == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(nFile, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is masked off, so lseek gets a plain whence.
    const off_t nAt = ::lseek(nFile, static_cast<off_t>(nOffset), nWhence & ~AVSEEK_FORCE);
    return nAt < 0 ? AVERROR(errno) : static_cast<std::int64_t>(nAt);
}
