// albumgrab-sample-site: serves a generated sample album on 127.0.0.1 in both page layouts
// that albumgrab and albumgrab-legacy read. The first line on standard output is the site's
// address; it serves until interrupted, terminated, or (with --stop-on-eof) until its
// standard input closes.

#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SampleSiteServer.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Turns the command line into a Settings value, builds the album and the server from it, and
// blocks in the server's loop until something calls Stop(). Parse() collects the options, with
// ReadInt() overwriting a field only for an option that was given, so the initial values in these
// structs are the real defaults. main() blocks the ending signals first, then parses, draws the
// album, binds, prints the addresses and starts the threads that wait for a reason to stop. Bad
// usage exits with 2, a failure to set up or serve with 1.
struct Settings {
    int port = 0;
    sample::AlbumSettings album;
    sample::SiteOptions site;
    bool stopOnEof = false;
    bool log = false;
};

// Leaves `value` alone and succeeds when the option was not given, so the caller's default stands.
// Only a lower bound is checked; a caller that needs an upper one tests it afterwards.
bool ReadInt(const QCommandLineParser& parser, const QString& name, int min, int& value) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int read = parser.value(name).toInt(&ok);
    // toInt clears `ok` for empty text, trailing characters such as "12x" and numbers that
    // overflow an int, so all of these get the same message as a number below `min`.
    if (!ok || read < min) {
        std::cerr << "albumgrab-sample-site: --" << name.toStdString()
                  << " needs a number of at least " << min << "\n";
        return false;
    }
    value = read;
    return true;
}

/// Fills `settings` from the arguments; false (with a message) on bad usage.
bool Parse(const QStringList& arguments, Settings& settings) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Serves a generated sample photo album on 127.0.0.1 in both page layouts that "
        "albumgrab and albumgrab-legacy read. Prints the site's address first, then the "
        "album's address for each program.");
    parser.addHelpOption();
    // The default texts of the numeric options show up in the help only, because ReadInt asks
    // isSet(), which is false for a default. A changed default must therefore also be changed in
    // the struct that holds it.
    parser.addOptions({
        {"port", "Port to listen on; 0 picks a free one.", "N", "0"},
        {"photos", "Photos in the album.", "N", "25"},
        {"per-page", "Photos on one album page.", "N", "12"},
        {"newer-photos",
         "N photos more in front of the album's, as added since a last visit: ids after the "
         "last of the others, titles of their own; the others keep their ids and pages.",
         "N", "0"},
        {"photo-size", "Approximate size of each JPEG photo, in bytes.", "BYTES", "30000"},
        {"no-warning", "Show the album at once, without the content warning to accept."},
        {"no-referer-check",
         "Serve photos also to requests that do not name the photo's page as Referer."},
        {"photo-delay-ms", "Wait this long before answering each photo request.", "MS", "0"},
        {"answer-delay-ms", "Wait this long before every answer, pages included.", "MS", "0"},
        {"stall-photo", "Photo N (from 1) sends half its bytes and then stalls.", "N", "0"},
        {"missing-photo", "Photo N (from 1) is answered 404 Not Found.", "N", "0"},
        {"empty-photo", "Photo N (from 1) is answered 200 OK with an empty body.", "N", "0"},
        {"exit-at-photo", "The site ends at once, unanswered, when photo N (from 1) is requested.",
         "N", "0"},
        {"flaky-photo",
         "Photo N (from 1) fails its first requests (see --flaky-times and --flaky-status).", "N",
         "0"},
        {"flaky-page",
         "Album page N (from 1, requested by its number) fails its first requests as the flaky "
         "photo does.",
         "N", "0"},
        {"flaky-times", "How many requests of the flaky photo, and of the flaky page, fail.", "N",
         "1"},
        {"flaky-status",
         "Status of the flaky photo's and page's failed answers; 0 cuts the connection halfway "
         "through the body instead.",
         "CODE", "503"},
        {"retry-after",
         "Seconds that a flaky photo's or page's failed answer names in Retry-After.", "S", "-1"},
        {"require-cookie",
         "Answer 403 Forbidden to every request whose Cookie header is not exactly this.",
         "NAME=VALUE"},
        {"stop-on-eof", "Stop when standard input closes (for tests and scripts)."},
        {"log", "Print each request on standard error."},
    });
    // parse() reports an error to the caller, where process() would exit by itself; this lets
    // main() choose the status for bad usage.
    if (!parser.parse(arguments)) {
        std::cerr << "albumgrab-sample-site: " << parser.errorText().toStdString() << "\n";
        return false;
    }
    // parse() does not act on --help, so it is handled here, before any value is checked: "--help
    // --port x" still prints the help.
    if (parser.isSet("help")) {
        std::cout << parser.helpText().toStdString();
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::cerr << "albumgrab-sample-site: takes no arguments besides options\n";
        return false;
    }
    // ReadInt writes to an int, while the album holds a size_t and the delays are durations, so
    // these locals stand in until all values have been read. Starting from the album's own size
    // keeps 30000 when --photo-size is absent.
    int photoBytes = static_cast<int>(settings.album.photoBytes);
    int delayMs = 0;
    int answerDelayMs = 0;
    // The chain stops at the first bad value, so one message is printed and later options stay
    // unread. The minimum of 1 for per-page matches what SampleAlbum demands, and -1 for
    // retry-after allows its "no header" value to be given.
    if (!ReadInt(parser, "port", 0, settings.port) ||
        !ReadInt(parser, "photos", 0, settings.album.photoCount) ||
        !ReadInt(parser, "per-page", 1, settings.album.photosPerPage) ||
        !ReadInt(parser, "newer-photos", 0, settings.album.newerPhotos) ||
        !ReadInt(parser, "photo-size", 1000, photoBytes) ||
        !ReadInt(parser, "photo-delay-ms", 0, delayMs) ||
        !ReadInt(parser, "answer-delay-ms", 0, answerDelayMs) ||
        !ReadInt(parser, "stall-photo", 0, settings.site.stallPhoto) ||
        !ReadInt(parser, "missing-photo", 0, settings.site.missingPhoto) ||
        !ReadInt(parser, "empty-photo", 0, settings.site.emptyPhoto) ||
        !ReadInt(parser, "exit-at-photo", 0, settings.site.exitAtPhoto) ||
        !ReadInt(parser, "flaky-photo", 0, settings.site.flakyPhoto) ||
        !ReadInt(parser, "flaky-page", 0, settings.site.flakyPage) ||
        !ReadInt(parser, "flaky-times", 0, settings.site.flakyTimes) ||
        !ReadInt(parser, "flaky-status", 0, settings.site.flakyStatus) ||
        !ReadInt(parser, "retry-after", -1, settings.site.retryAfter))
        return false;
    // The upper bound that ReadInt does not check: 65535 passes, 65536 is refused.
    if (settings.port > 65535) {
        std::cerr << "albumgrab-sample-site: no such port\n";
        return false;
    }
    settings.album.photoBytes = static_cast<std::size_t>(photoBytes);
    settings.site.photoDelay = std::chrono::milliseconds(delayMs);
    settings.site.answerDelay = std::chrono::milliseconds(answerDelayMs);
    // These two switches turn a behaviour off, so their presence is negated into options that are
    // on by default.
    settings.site.demandWarning = !parser.isSet("no-warning");
    settings.site.checkReferer = !parser.isSet("no-referer-check");
    settings.site.requiredCookie = parser.value("require-cookie").toStdString();
    settings.stopOnEof = parser.isSet("stop-on-eof");
    settings.log = parser.isSet("log");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Signals that end the site are taken by one thread with sigwait; every other thread,
    // the server's included, inherits the blocked mask.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    // Must come before any thread is started, since a thread takes its mask from the one that
    // creates it. A signal that arrives before sigwait is reached stays pending instead of killing
    // the process.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection that the client has closed then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    Settings settings;
    if (!Parse(app.arguments(), settings))
        return 2;

    try {
        // Declared before the server, which keeps a reference to it, and so destroyed after it.
        // All pictures are drawn here, before any address is printed.
        const sample::SampleAlbum album(settings.album);
        sample::SampleSiteServer server(album, settings.site, settings.log);
        // Has to precede Base(), which is empty until the port is known, and Run(), which serves
        // on the socket bound here.
        server.Bind(settings.port);

        // The socket already listens, so a script may connect as soon as it has read the first
        // line; the connection waits in the backlog until Run() accepts it. The flush matters when
        // output goes to a pipe, where the lines would otherwise sit in the buffer while the site
        // serves.
        std::cout << server.Base() << "\n"
                  << "albumgrab:        " << sample::AlbumAddress(server.Base()) << "\n"
                  << "albumgrab-legacy: " << sample::LegacyAlbumAddress(server.Base()) << "\n"
                  << std::flush;

        // Detached because no signal may ever come, for instance when the end of standard input
        // stops the site, and a join would then wait forever. A Stop() before Run() has begun
        // still counts.
        std::thread([&server, endSignals] {
            int signal = 0;
            sigwait(&endSignals, &signal);
            server.Stop();
        }).detach();
        if (settings.stopOnEof)
            std::thread([&server] {
                char buffer[256];
                // Input is read and thrown away; only its end (0) or a read error (negative)
                // leaves the loop. With standard input from /dev/null the site therefore stops at
                // once.
                while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
                }
                server.Stop();
            }).detach();

        // Blocks here until one of the threads above calls Stop() or serving fails.
        return server.Run() ? 0 : 1;
    } catch (const std::exception& e) {
        // Reached when the album cannot be drawn or the port cannot be had, for example because
        // another process listens on it.
        std::cerr << "albumgrab-sample-site: " << e.what() << "\n";
        return 1;
    }
}
