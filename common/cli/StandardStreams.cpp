#include "common/cli/StandardStreams.h"

#include "common/cli/CodesetOutput.h"
#include "common/cli/TerminalCodeset.h"

#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <libintl.h>

namespace ag::cli {

namespace {

/// A standard stream of the C library, written as it stands.
class StreamOutput final : public TextOutput {
public:
    explicit StreamOutput(std::FILE* stream) : stream_(stream) {}
    void Write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stream_);
    }
    void Flush() override { std::fflush(stream_); }

private:
    std::FILE* stream_;
};

/// Made once and never destroyed: the outputs serve until the process ends, its exit's flush
/// of the C library's streams included.
struct Outputs {
    StreamOutput outputBytes{stdout};
    StreamOutput errorBytes{stderr};
    TerminalCodeset* codeset = nullptr;
    TextOutput* output = &outputBytes;
    TextOutput* error = &errorBytes;
};

Outputs& TheOutputs() {
    static Outputs* const outputs = new Outputs;
    return *outputs;
}

} // namespace

void WriteStandardStreamsInLocaleCodeset() {
    Outputs& outputs = TheOutputs();
    if (outputs.codeset != nullptr)
        return;
    // The domain of the C library's messages, as strerror looks them up.
    bind_textdomain_codeset("libc", "UTF-8");
    outputs.codeset = new TerminalCodeset(nl_langinfo(CODESET));
    if (!outputs.codeset->Converts())
        return;
    outputs.output = new CodesetOutput(outputs.outputBytes, *outputs.codeset);
    outputs.error = new CodesetOutput(outputs.errorBytes, *outputs.codeset);
    // What a converting output still holds reaches its stream at exit, before the C library
    // flushes the streams themselves.
    std::atexit([] {
        TheOutputs().output->Flush();
        TheOutputs().error->Flush();
    });
}

TextOutput& StandardOutputText() {
    return *TheOutputs().output;
}

TextOutput& StandardErrorText() {
    return *TheOutputs().error;
}

std::string InStandardStreamsCodeset(std::string_view utf8) {
    const TerminalCodeset* codeset = TheOutputs().codeset;
    return codeset != nullptr ? codeset->FromUtf8(utf8) : std::string(utf8);
}

std::string AsStandardStreamsShowIt(std::string_view utf8) {
    const TerminalCodeset* codeset = TheOutputs().codeset;
    return codeset != nullptr ? codeset->Shown(utf8) : std::string(utf8);
}

TextOutput& StandardOutputBytes() {
    return TheOutputs().outputBytes;
}

} // namespace ag::cli
