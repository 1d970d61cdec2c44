// The PostgreSQL download archive against a server a few milliseconds away: a PostgreSQL 15 of
// the bench's own behind a relay that holds every chunk DELAY_MS (default 5) each way. Prints
// the cost of the first run's records (one committed INSERT a photo, sent without waiting and
// confirmed at the flush) beside the same records each confirmed before the next (Flush after
// each: a round trip a record), the rerun's look-ups of an album of PHOTOS photos (default
// 10,000) a page (PER_PAGE, default 25) a query, and the same look-ups one query a photo beside
// them, over the same first 1,000 photos in one run. Fails when a look-up misses a known photo,
// a page's query costs more than a tenth of its photos' queries one by one, or the records
// sent at once more than a tenth of those confirmed one by one.
//
//   albumgrab_bench_pg_archive [PHOTOS [PER_PAGE [DELAY_MS]]]

#include "bench/DelayRelay.h"
#include "common/archive/OpenDownloadArchive.h"
#include "tests/support/PgTestServer.h"
#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SiteAddresses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// The key that albumgrab gives photo `index` of the sample album: its page's.
ag::archive::ArchiveKey KeyOf(int index) {
    sample::Photo photo;
    photo.id = sample::kFirstPhotoId + index;
    return *ag::archive::ArchiveKey::Of("albumgrab",
                                        sample::PhotoPageAddress("http://127.0.0.1:8080", photo));
}

ag::archive::ArchiveRecord RecordOf(int index) {
    return {KeyOf(index), "http://127.0.0.1:8080/users/demo/1001/",
            "Photo " + std::to_string(index) + ".jpg", 30000, std::chrono::system_clock::now()};
}

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Looks photos [0, photos) up `perCall` a query; gives how many were known.
int LookUp(ag::archive::DownloadArchive& archive, int photos, int perCall) {
    int known = 0;
    for (int first = 0; first < photos; first += perCall) {
        std::vector<ag::archive::ArchiveKey> keys;
        for (int i = first; i < std::min(first + perCall, photos); ++i)
            keys.push_back(KeyOf(i));
        for (const bool found : archive.Contains(keys))
            known += found ? 1 : 0;
    }
    return known;
}

} // namespace

int main(int argc, char** argv) {
    const int photos = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int perPage = argc > 2 ? std::atoi(argv[2]) : 25;
    const int delayMs = argc > 3 ? std::atoi(argv[3]) : 5;
    if (photos < 1 || perPage < 1 || delayMs < 0) {
        std::fprintf(stderr, "usage: %s [PHOTOS [PER_PAGE [DELAY_MS]]]\n", argv[0]);
        return 2;
    }
    const int side = std::min(photos, 1000);
    const int firstRun = std::min(photos, 200);

    const agtest::PgTestServer server;
    const std::string database = server.CreateDatabase();
    const agbench::DelayRelay relay(server.Port(), std::chrono::milliseconds(delayMs));
    const std::string near = server.Address(database);
    const std::string far = "postgresql://" + std::string(agtest::PgTestServer::kUser) + ":" +
                            agtest::PgTestServer::kPassword +
                            "@127.0.0.1:" + std::to_string(relay.Port()) + "/" + database;

    std::unique_ptr<ag::archive::DownloadArchive> remote;
    const double open = Seconds([&] { remote = ag::archive::OpenDownloadArchive(far, {}); });
    const int half = firstRun / 2;
    const double records = Seconds([&] {
        for (int i = 0; i < half; ++i)
            remote->Record(RecordOf(i));
        remote->Flush();
    });
    const double waited = Seconds([&] {
        for (int i = half; i < firstRun; ++i) {
            remote->Record(RecordOf(i));
            remote->Flush();
        }
    });
    {
        // The rest of the album, recorded without the delay: the figures below are the rerun's.
        const auto local = ag::archive::OpenDownloadArchive(near, {});
        for (int i = firstRun; i < photos; ++i)
            local->Record(RecordOf(i));
    }
    int knownByPage = 0;
    const double byPage = Seconds([&] { knownByPage = LookUp(*remote, photos, perPage); });
    int sideByPage = 0;
    int sideByPhoto = 0;
    const double sidePage = Seconds([&] { sideByPage = LookUp(*remote, side, perPage); });
    const double sidePhoto = Seconds([&] { sideByPhoto = LookUp(*remote, side, 1); });

    const int pages = (photos + perPage - 1) / perPage;
    std::printf("PostgreSQL archive behind a %d ms relay (each way):\n", delayMs);
    std::printf("  open (connect, login, table): %.3f s\n", open);
    const double recordRatio = records > 0 ? waited / records : 0;
    std::printf("  first run, records: %d photos sent at once, confirmed at the flush, in %.3f s "
                "(%.2f ms a photo); %d each confirmed before the next in %.3f s (%.2f ms a "
                "photo): %.1f times as long\n",
                half, records, records * 1e3 / half, firstRun - half, waited,
                waited * 1e3 / (firstRun - half), recordRatio);
    std::printf("  rerun, look-ups: %d photos, %d pages of %d, one query a page: %.3f s "
                "(%.2f ms a page), %d known\n",
                photos, pages, perPage, byPage, byPage * 1e3 / pages, knownByPage);
    const double ratio = sidePage > 0 ? sidePhoto / sidePage : 0;
    std::printf("  side by side, the first %d photos: a query a page %.3f s, a query a photo "
                "%.3f s (%.1f times as long)\n",
                side, sidePage, sidePhoto, ratio);
    const bool allKnown = knownByPage == photos && sideByPage == side && sideByPhoto == side;
    if (!allKnown)
        std::printf("  FAILED: a known photo was not found\n");
    if (perPage >= 10 && side >= perPage && ratio < 10)
        std::printf("  FAILED: a query a page is not under a tenth of a query a photo\n");
    const bool recordsAtOnce = delayMs == 0 || half < 50 || recordRatio >= 10;
    if (!recordsAtOnce)
        std::printf("  FAILED: records sent at once are not under a tenth of records confirmed one "
                    "by one\n");
    return allKnown && recordsAtOnce && (perPage < 10 || side < perPage || ratio >= 10) ? 0 : 1;
}
