// The download archive's look-ups as an album run makes them: PHOTOS known photos of the sample
// album (default 100,000), looked up a page (PER_PAGE photos, default 25) a call, as the
// archive of a rerun finds every photo of the album. Prints the time of the look-ups alone; the
// archive is filled first, untimed. bench/archive-sync sets the figure beside the time that a
// listing of the same album takes.
//
//   albumgrab_bench_archive_lookups [PHOTOS [PER_PAGE]]

#include "common/archive/OpenDownloadArchive.h"
#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// The key that albumgrab gives photo `index` of the sample album: its page's.
ag::archive::ArchiveKey KeyOf(int index) {
    sample::Photo photo;
    photo.id = sample::kFirstPhotoId + index;
    return *ag::archive::ArchiveKey::Of("albumgrab",
                                        sample::PhotoPageAddress("http://127.0.0.1:8080", photo));
}

} // namespace

int main(int argc, char** argv) {
    const int photos = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perPage = argc > 2 ? std::atoi(argv[2]) : 25;
    if (photos < 1 || perPage < 1) {
        std::fprintf(stderr, "usage: %s [PHOTOS [PER_PAGE]]\n", argv[0]);
        return 2;
    }
    const QTemporaryDir dir;
    const auto archive =
        ag::archive::OpenDownloadArchive(dir.path().toStdString() + "/archive.sqlite", {});
    for (int i = 0; i < photos; ++i) {
        archive->Record(ag::archive::ArchiveRecord{
            KeyOf(i), "http://127.0.0.1:8080/users/demo/1001/",
            "Photo " + std::to_string(i) + ".jpg", 30000, std::chrono::system_clock::now()});
    }

    // The keys are made as the run makes them, page by page, inside the timed span.
    const auto start = std::chrono::steady_clock::now();
    int known = 0;
    for (int first = 0; first < photos; first += perPage) {
        std::vector<ag::archive::ArchiveKey> page;
        for (int i = first; i < first + perPage && i < photos; ++i)
            page.push_back(KeyOf(i));
        for (const bool found : archive->Contains(page))
            known += found ? 1 : 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Archive look-ups: %d known photos, %d a call: %.3f s (%.2f us a photo)\n", known,
                perPage, seconds, seconds * 1e6 / photos);
    return known == photos ? 0 : 1;
}
