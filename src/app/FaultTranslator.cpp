/*
 * Installs one handler for segmentation, bus, illegal-instruction and arithmetic faults that
 * writes a single line to standard error and then re-raises the signal under its default action.
 * The stack bounds of the thread that installs it are recorded first, so that a segmentation fault
 * whose data address lies near the low end of that stack is reported as a stack overflow. The
 * handler runs on a separate static stack and builds its line with LineWriter in a fixed local
 * buffer, calling only write(), signal() and raise().
 */
#include "app/FaultTranslator.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// How close to the end of the main thread's stack a fault counts as the
// stack running out: its guard page and a little more.
constexpr std::uintptr_t kStackEndMargin = 64 * 1024;

std::uintptr_t g_nStackLow = 0;
std::uintptr_t g_nStackHigh = 0;

// Appends to a caller's buffer and drops any character that would take its last byte, so Length()
// stays below nSize and FormatFaultLine can always place the terminating zero.
class LineWriter {
  public:
    LineWriter(char* buffer, std::size_t nSize) : m_buffer(buffer), m_nSize(nSize) {}
    void Text(const char* strText)
    {
        while (*strText != '\0')
            Put(*strText++);
    }
    // At least eight lower-case hexadecimal digits.
    void Hex(std::uintptr_t nValue)
    {
        // Two digits per byte cover the full value; the digits are gathered least significant
        // first and then put out in reverse.
        char digits[2 * sizeof(std::uintptr_t)];
        int nCount = 0;
        do {
            digits[nCount++] = "0123456789abcdef"[nValue & 0xF];
            nValue >>= 4;
        } while (nValue != 0);
        // Example: 0x1a2b is written as "00001a2b"; a value wider than eight digits is written in
        // full.
        for (int i = nCount; i < 8; ++i)
            Put('0');
        while (nCount > 0)
            Put(digits[--nCount]);
    }
    void Decimal(int nValue)
    {
        // Widened so that negating the smallest int cannot overflow.
        long long nWide = nValue;
        if (nWide < 0) {
            Put('-');
            nWide = -nWide;
        }
        char digits[24];
        int nCount = 0;
        do {
            digits[nCount++] = static_cast<char>('0' + nWide % 10);
            nWide /= 10;
        } while (nWide != 0);
        while (nCount > 0)
            Put(digits[--nCount]);
    }
    std::size_t Length() const { return m_nLength; }

  private:
    void Put(char c)
    {
        if (m_nLength + 1 < m_nSize)
            m_buffer[m_nLength++] = c;
    }
    char* m_buffer;
    std::size_t m_nSize;
    std::size_t m_nLength = 0;
};

// On x86-64 and AArch64 the faulting instruction's address comes from the saved register context;
// elsewhere, or without a context, si_addr is used instead.
std::uintptr_t InstructionAddress(const siginfo_t* pInfo, const void* pContext)
{
    const auto* pUser = static_cast<const ucontext_t*>(pContext);
#if defined(__x86_64__)
    if (pUser != nullptr)
        return static_cast<std::uintptr_t>(pUser->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (pUser != nullptr)
        return static_cast<std::uintptr_t>(pUser->uc_mcontext.pc);
#else
    (void)pUser;
#endif
    return reinterpret_cast<std::uintptr_t>(pInfo->si_addr);
}

bool IsNextToStackEnd(std::uintptr_t nAddress)
{
    if (g_nStackLow == 0)
        return false;
    // Example: with low end 0x7ffd0000 and the 0x10000 margin, the window is [0x7ffc0000,
    // 0x7ffe0000), cut off at the stack's high end; a low end below the margin starts the window
    // at zero.
    const std::uintptr_t nFrom = g_nStackLow > kStackEndMargin ? g_nStackLow - kStackEndMargin : 0;
    return nAddress >= nFrom && nAddress < g_nStackLow + kStackEndMargin && nAddress < g_nStackHigh;
}

void HandleFault(int nSignal, siginfo_t* pInfo, void* pContext)
{
    const auto nDataAddress = reinterpret_cast<std::uintptr_t>(pInfo->si_addr);
    // The data address decides on overflow, while the line shows the instruction address.
    const bool bStack = nSignal == SIGSEGV && IsNextToStackEnd(nDataAddress);
    char line[64];
    const std::size_t nLength =
        FormatFaultLine(nSignal, InstructionAddress(pInfo, pContext), bStack, line, sizeof line);
    ssize_t nIgnored = ::write(STDERR_FILENO, line, nLength);
    (void)nIgnored;
    // The line is the handler's only effect: the fault stays fatal.
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

void RememberMainStack()
{
    pthread_attr_t attributes;
    // If the attributes cannot be read, both bounds stay zero and IsNextToStackEnd never reports
    // an overflow.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* pLow = nullptr;
    std::size_t nSize = 0;
    if (pthread_attr_getstack(&attributes, &pLow, &nSize) == 0) {
        g_nStackLow = reinterpret_cast<std::uintptr_t>(pLow);
        g_nStackHigh = g_nStackLow + nSize;
    }
    pthread_attr_destroy(&attributes);
}

} // namespace

std::size_t FormatFaultLine(int nSignal, std::uintptr_t nAddress, bool bStackOverflow, char* buffer,
                            std::size_t nSize)
{
    LineWriter writer(buffer, nSize);
    if (bStackOverflow) {
        writer.Text("!Stack Overflow at 0x");
        writer.Hex(nAddress);
    } else if (nSignal == SIGSEGV) {
        writer.Text("!Access violation at 0x");
        writer.Hex(nAddress);
    } else if (nSignal == SIGBUS) {
        writer.Text("!Page Error at 0x");
        writer.Hex(nAddress);
    } else {
        // Illegal-instruction and arithmetic faults fall here, with the signal number in decimal
        // after the address.
        writer.Text("!Structured exception at 0x");
        writer.Hex(nAddress);
        writer.Text(": ");
        writer.Decimal(nSignal);
    }
    writer.Text("\n");
    // A zero-size buffer gets nothing written, not even the terminating zero.
    if (nSize > 0)
        buffer[writer.Length()] = '\0';
    return writer.Length();
}

void InstallFaultTranslator()
{
    RememberMainStack();
    // The handler runs on a stack of its own, so a stack that ran out can
    // still be reported.
    static char s_alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = HandleFault;
    // SA_SIGINFO selects the three-argument handler that receives the signal information and
    // context; SA_ONSTACK runs it on the stack registered above.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : kFaultSignals)
        ::sigaction(nSignal, &action, nullptr);
}
