// The processor-fault lines: their texts, and a real fault that still ends
// the process after its line was written.

#include "app/FaultTranslator.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

std::string Line(int nSignal, std::uintptr_t nAddress, bool bStack = false)
{
    char buffer[64];
    const std::size_t nLength = FormatFaultLine(nSignal, nAddress, bStack, buffer, sizeof buffer);
    return std::string(buffer, nLength);
}

TEST(FaultTranslator, FormatsTheLineOfEachKindOfFault)
{
    EXPECT_EQ(Line(SIGSEGV, 0x401a2f), "!Access violation at 0x00401a2f\n");
    EXPECT_EQ(Line(SIGBUS, 0xdeadbeef), "!Page Error at 0xdeadbeef\n");
    EXPECT_EQ(Line(SIGSEGV, 0x7f00, true), "!Stack Overflow at 0x00007f00\n");
    EXPECT_EQ(Line(SIGILL, 0x10), "!Structured exception at 0x00000010: 4\n");
    EXPECT_EQ(Line(SIGFPE, 0x5555deadbeef), "!Structured exception at 0x5555deadbeef: 8\n");
    // A short buffer is never overrun and stays terminated.
    char small[8];
    EXPECT_EQ(FormatFaultLine(SIGSEGV, 1, false, small, sizeof small), 7u);
    EXPECT_EQ(std::string(small), "!Access");
}

// Runs `fault` in a child with the translator installed; returns what the
// child wrote to standard error and the signal that ended it.
std::pair<std::string, int> FaultInChild(void (*fault)())
{
    int arrPipe[2];
    if (::pipe(arrPipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(arrPipe[1], STDERR_FILENO);
        ::close(arrPipe[0]);
        InstallFaultTranslator();
        fault();
        ::_exit(0);
    }
    ::close(arrPipe[1]);
    std::string strErrors;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(arrPipe[0], buffer, sizeof buffer)) > 0)
        strErrors.append(buffer, static_cast<std::size_t>(n));
    ::close(arrPipe[0]);
    int nStatus = 0;
    ::waitpid(child, &nStatus, 0);
    return {strErrors, WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0};
}

void ReadNull()
{
    volatile int* pNull = nullptr;
    (void)*pNull;
}

volatile bool g_bDeeper = true;

int Recurse(int n)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(n);
    return g_bDeeper ? Recurse(n + 1) + frame[0] : 0;
}

void OverflowTheStack()
{
    (void)Recurse(0);
}

TEST(FaultTranslator, ARealFaultWritesItsLineAndStaysFatal)
{
    const auto [strNull, nNullSignal] = FaultInChild(ReadNull);
    EXPECT_EQ(strNull.rfind("!Access violation at 0x", 0), 0u) << strNull;
    EXPECT_EQ(nNullSignal, SIGSEGV);

    const auto [strStack, nStackSignal] = FaultInChild(OverflowTheStack);
    EXPECT_EQ(strStack.rfind("!Stack Overflow at 0x", 0), 0u) << strStack;
    EXPECT_EQ(nStackSignal, SIGSEGV);
}

} // namespace
