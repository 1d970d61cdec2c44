#pragma once

#include "common/cli/CommandLineDriver.h"
#include "common/cli/TransferOptions.h"

#include <memory>

namespace ag::cli {

/// The runner of a program's albums on the command line (a JobRunnerFactory's result): one
/// `Client` (an ag::SiteClient) for every album of the invocation, so that its connections and
/// the options given once serve them all, and for each album a `Job` (the program's album job,
/// constructed from the window, the client and the site base) at the invocation's width. While
/// an album runs, the client tells its requests to the album's observer and pumps the console
/// window as it waits, so that the live line is drawn again and Ctrl-C is seen during a
/// request too.
template <class Client, class Job> JobRunner AlbumJobRunner(const Invocation& invocation) {
    auto client = std::make_shared<Client>();
    ApplyTransferOptions(*client, invocation);
    return [client](JobWindow& window, const Invocation& album, RequestObserver& requests) {
        client->SetObserver(&requests);
        client->SetPump([&window] { window.ProcessMessages(); });
        Job job(window, *client, album.siteBase);
        job.SetWidth(album.width);
        return job.Run();
    };
}

} // namespace ag::cli
