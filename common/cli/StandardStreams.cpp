#include "common/cli/StandardStreams.h"

#include "common/cli/CodesetStreamBuf.h"
#include "common/cli/TerminalCodeset.h"

#include <iostream>
#include <langinfo.h>
#include <libintl.h>

namespace ag::cli {

namespace {

/// Made once and never destroyed: std::cout and std::cerr use them until the process ends,
/// their final flush included.
TerminalCodeset* g_codeset = nullptr;
std::ostream* g_outputBytes = nullptr;

} // namespace

void WriteStandardStreamsInLocaleCodeset() {
    if (g_codeset != nullptr)
        return;
    // The domain of the C library's messages, as strerror looks them up.
    bind_textdomain_codeset("libc", "UTF-8");
    g_codeset = new TerminalCodeset(nl_langinfo(CODESET));
    std::streambuf* const output = std::cout.rdbuf();
    g_outputBytes = new std::ostream(output);
    if (!g_codeset->Converts())
        return;
    std::cout.rdbuf(new CodesetStreamBuf(*output, *g_codeset));
    std::cerr.rdbuf(new CodesetStreamBuf(*std::cerr.rdbuf(), *g_codeset));
}

std::string InStandardStreamsCodeset(std::string_view utf8) {
    return g_codeset != nullptr ? g_codeset->FromUtf8(utf8) : std::string(utf8);
}

std::string AsStandardStreamsShowIt(std::string_view utf8) {
    return g_codeset != nullptr ? g_codeset->Shown(utf8) : std::string(utf8);
}

std::ostream& StandardOutputBytes() {
    return g_outputBytes != nullptr ? *g_outputBytes : std::cout;
}

} // namespace ag::cli
