#include "tests/faults/FaultTable.h"

#include "common/core/JobTexts.h"
#include "common/core/LowSpeedRule.h"
#include "common/core/PageLimit.h"

#include <string>
#include <utility>

namespace faults {

namespace {

using Reply = agtest::LoopbackServer::Reply;

/// The photo that the photo faults hit: photo 2, which has an old file in the destination.
constexpr int kFaulty = 1;

/// The legacy program's message for a first page that declares no photo count.
const std::string kLegacyNoCount = "На странице альбома не найдено число фотографий";

Reply Dropped(const std::string& body) {
    Reply reply = Reply::Ok(body);
    reply.dropAfter = body.size() / 2;
    return reply;
}

Reply StalledAfterHeader(const std::string& body) {
    Reply reply = Reply::Ok(body);
    reply.stall = kServerStall;
    return reply;
}

/// The first kTrickleBytes bytes of the body one at a time, kTrickleEvery apart; then the
/// rest at once.
Reply Trickled(const std::string& body) {
    Reply reply = Reply::Ok(body);
    reply.trickleEvery = kTrickleEvery;
    reply.trickleBytes = kTrickleBytes;
    return reply;
}

Reply Silent() {
    Reply reply = Reply::Ok("never sent");
    reply.headStall = kServerStall;
    return reply;
}

Reply EnormousHeader(const std::string& body) {
    Reply reply = Reply::Ok(body);
    reply.headerPadding = 8 * 1024 * 1024;
    return reply;
}

Reply EnormousBody() {
    Reply reply;
    reply.syntheticSize = ag::kMaxPageBytes + 32 * 1024 * 1024;
    return reply;
}

/// The photo ceiling that the rows about it give the jobs.
constexpr std::uint64_t kShortPhotoLimit = 1024 * 1024;

/// A chunked photo of 64 times the short ceiling: as good as endless.
Reply EndlessChunkedPhoto() {
    Reply reply;
    reply.framing = agtest::LoopbackServer::Framing::Chunked;
    reply.syntheticSize = 64 * kShortPhotoLimit;
    return reply;
}

/// "/loop/a" and "/loop/b" redirect to each other for ever.
void AddRedirectLoop(Scene& scene) {
    scene.extraRoutes["/loop/a"] = Reply::Redirect(302, "/loop/b");
    scene.extraRoutes["/loop/b"] = Reply::Redirect(302, "/loop/a");
}

FaultCase PhotoFault(std::string name,
                     std::function<Reply(const Scene&, const SceneContext&)> reply,
                     Outcome albumgrab, Outcome legacy) {
    return FaultCase{std::move(name),
                     [reply](Scene& scene, const SceneContext& context) {
                         scene.photoReplies[kFaulty] = reply(scene, context);
                     },
                     std::move(albumgrab), std::move(legacy)};
}

FaultCase PageFault(std::string name, std::function<Reply(const SceneContext&)> reply,
                    Outcome albumgrab, Outcome legacy) {
    return FaultCase{std::move(name),
                     [reply](Scene& scene, const SceneContext& context) {
                         scene.firstPageReply = reply(context);
                     },
                     std::move(albumgrab), std::move(legacy)};
}

const std::string& FaultyBody(const Scene& scene) {
    return scene.photos[kFaulty].body;
}

/// 100,000 photos on one page, every title the same, so the unique names are numbered. The
/// job is stopped at the third photo.
void HundredThousandLinks(Scene& scene, const SceneContext&) {
    scene.photos.clear();
    for (int k = 0; k < 100000; ++k) {
        Photo photo;
        photo.title = "Фото";
        photo.fileName = (k == 0 ? "Фото" : "Фото" + std::to_string(k)) + ".jpg";
        photo.body = PhotoBody(k, 32);
        scene.photos.push_back(std::move(photo));
    }
    scene.cancelAtPhoto = 3;
}

/// The album declares 2147483647 photos and its first page links 100,000: the job takes those
/// and asks for no further page (the server has none, and a request for one would fail the
/// job), nor does it show one; it goes on to the photos, and is stopped at the third. Were it
/// to go on to page 2, it would be stopped there with no photo stored.
void DeclaresTheMostAnAlbumCan(Scene& scene, const SceneContext& context) {
    HundredThousandLinks(scene, context);
    scene.declared = "2147483647";
    scene.cancelAtPage = 2;
}

/// Titles that repeat, in other letter cases too: every photo must be kept, under the same
/// names in both programs.
void RepeatedTitles(Scene& scene, const SceneContext&) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"Sea", "Sea"},           {"Sea", "Sea1"},      {"Sea", "Sea2"},
        {"Sea 5", "Sea 5"},       {"Sea 5", "Sea6"},    {"2006", "2006"},
        {"2006", "2007"},         {"sea", "sea3"},      {"IMG_0001", "IMG_0001"},
        {"IMG_0001", "IMG_0002"}, {"Фото 2", "Фото 2"}, {"ФОТО 2", "ФОТО3"},
    };
    scene.photos.clear();
    for (std::size_t k = 0; k < titles.size(); ++k)
        scene.photos.push_back(Photo{titles[k].first, titles[k].second + ".jpg",
                                     PhotoBody(static_cast<int>(k), 3000)});
}

/// Titles with every character that a file name may not hold, path climbs, a dot name, an
/// empty title and 300 Cyrillic letters; each must give a file right in the destination.
void AwkwardTitles(Scene& scene, const SceneContext&) {
    std::string cyrillic;
    for (int i = 0; i < 300; ++i)
        cyrillic += "Ж";
    // The name limit (255 bytes with ".jpg", the staging suffix and room for a counter)
    // leaves 233 bytes: 116 two-byte letters.
    std::string cut;
    for (int i = 0; i < 116; ++i)
        cut += "Ж";
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"a\\b/c:d*e?f\"g<h>i|j\x01k\x1Fl\x7Fm\tn", "a_b_c_d_e_f_g_h_i_j_k_l_m_n"},
        {"../../sibling/escape", "___.._sibling_escape"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"", "untitled"},
        {cyrillic, cut},
    };
    scene.photos.clear();
    for (std::size_t k = 0; k < titles.size(); ++k)
        scene.photos.push_back(Photo{titles[k].first, titles[k].second + ".jpg",
                                     PhotoBody(static_cast<int>(k), 5000)});
}

/// Titles that show nothing: blanks, no-break spaces (0xA0 in Windows-1251) and soft hyphens
/// (0xAD), alone or mixed. Each gets the name of an empty title, numbered like any repeated
/// title, and never a name that shows as ".jpg" alone.
void TitlesThatLookEmpty(Scene& scene, const SceneContext&) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {" ", "untitled"},       {"\u00a0\u00a0", "untitled1"},
        {"\u00ad", "untitled2"}, {" \u00a0\u00ad ", "untitled3"},
        {"", "untitled4"},       {" \u00adx", " \u00adx"},
    };
    scene.photos.clear();
    for (std::size_t k = 0; k < titles.size(); ++k)
        scene.photos.push_back(Photo{titles[k].first, titles[k].second + ".jpg",
                                     PhotoBody(static_cast<int>(k), 4000)});
}

} // namespace

std::vector<FaultCase> FaultTable() {
    const std::string tooLarge =
        ag::texts::PageTooLarge("", ag::kMaxPageBytes); // the message without its address
    return {
        // A photo fails: both programs skip it, name it (the legacy one in Russian) and go on.
        PhotoFault(
            "PhotoConnectionDropped",
            [](const Scene& s, const SceneContext&) { return Dropped(FaultyBody(s)); },
            Done(2, {0, 2}), Done(2, {0, 2}, ag::texts::kConnectionDropped)),
        PhotoFault(
            "PhotoStalledPastTheLimit",
            [](const Scene& s, const SceneContext&) { return StalledAfterHeader(FaultyBody(s)); },
            Done(2, {0, 2}), Done(2, {0, 2}, ag::texts::NoDataWithin(kStallLimit.count()))),
        PhotoFault(
            "PhotoTricklingPastTheWindow",
            [](const Scene& s, const SceneContext&) { return Trickled(FaultyBody(s)); },
            Done(2, {0, 2}),
            Done(2, {0, 2},
                 ag::texts::TooSlow(ag::LowSpeedRule::kMinBytes, kLowSpeedWindow.count()))),
        // The page's address holds a carriage return: albumgrab reads the page without its CRs,
        // the legacy line ends there and gives the photo an empty address.
        FaultCase{"PhotoAddressWithACarriageReturn",
                  [](Scene& s, const SceneContext&) { s.carriageReturnIn = kFaulty; },
                  Done(3, {0, 1, 2}), Done(2, {0, 2}, ag::texts::kEmptyAddress)},
        PhotoFault(
            "PhotoAnswered500",
            [](const Scene&, const SceneContext&) {
                return Reply::Status(500, "Internal Server Error", "<html>oops</html>");
            },
            Done(2, {0, 2}), Done(2, {0, 2}, "500 Internal Server Error")),
        PhotoFault(
            "PhotoAnswered404",
            [](const Scene&, const SceneContext&) {
                return Reply::Status(404, "Not Found", "<html>no such photo</html>");
            },
            Done(2, {0, 2}), Done(2, {0, 2}, "404 Not Found")),
        // A 304 would leave the old file of photo 2 empty and count it; 303 is a redirect.
        PhotoFault(
            "PhotoAnswered304",
            [](const Scene&, const SceneContext&) { return Reply::Status(304, "Not Modified"); },
            Done(2, {0, 2}), Done(2, {0, 2})),
        FaultCase{"PhotoRedirected303",
                  [](Scene& s, const SceneContext&) {
                      s.extraRoutes["/moved/2.jpg"] = Reply::Ok(FaultyBody(s));
                      s.photoReplies[kFaulty] = Reply::Redirect(303, "/moved/2.jpg");
                  },
                  Done(3, {0, 1, 2}), Done(3, {0, 1, 2})},
        // The photo's line names where its request ended.
        FaultCase{"PhotoRedirectedToAMissingPhoto",
                  [](Scene& s, const SceneContext&) {
                      s.extraRoutes["/moved/2.jpg"] = Reply::Status(404, "Not Found", "gone");
                      s.photoReplies[kFaulty] = Reply::Redirect(303, "/moved/2.jpg");
                  },
                  Done(2, {0, 2}, "404", "/moved/2.jpg"), Done(2, {0, 2}, "404", "/moved/2.jpg")},
        FaultCase{"PhotoRedirectLoop",
                  [](Scene& s, const SceneContext&) {
                      AddRedirectLoop(s);
                      s.photoReplies[kFaulty] = Reply::Redirect(302, "/loop/a");
                  },
                  Done(2, {0, 2}, "302 Found", "/loop/a"),
                  Done(2, {0, 2}, ag::texts::TooManyRedirects(10))},
        PhotoFault(
            "PhotoRedirectToFile",
            [](const Scene&, const SceneContext& c) {
                return Reply::Redirect(302, "file://" + c.secretFile);
            },
            Done(2, {0, 2}), Done(2, {0, 2}, ag::texts::ProtocolUnsupported("file"))),
        PhotoFault(
            "PhotoRedirectToFtp",
            [](const Scene&, const SceneContext&) {
                return Reply::Redirect(302, "ftp://127.0.0.1/photo.jpg");
            },
            Done(2, {0, 2}), Done(2, {0, 2}, ag::texts::ProtocolUnsupported("ftp"))),
        // A photo must have a body, and no more than the ceiling of one (shortened here to
        // 1 MiB, so that the row need not send 256 MiB): neither is stored.
        PhotoFault(
            "PhotoAnsweredWithAnEmptyBody",
            [](const Scene&, const SceneContext&) { return Reply::Ok(""); },
            Done(2, {0, 2}, ag::texts::kEmptyAnswer), Done(2, {0, 2}, ag::texts::kEmptyAnswer)),
        PhotoFault(
            "PhotoAnswered204NoContent",
            [](const Scene&, const SceneContext&) { return Reply::Status(204, "No Content"); },
            Done(2, {0, 2}, ag::texts::kEmptyAnswer), Done(2, {0, 2}, ag::texts::kEmptyAnswer)),
        FaultCase{"ChunkedPhotoPastTheCeiling",
                  [](Scene& s, const SceneContext&) {
                      s.photoLimit = kShortPhotoLimit;
                      s.photoReplies[kFaulty] = EndlessChunkedPhoto();
                  },
                  Done(2, {0, 2}, ag::texts::PhotoTooLarge(kShortPhotoLimit)),
                  Done(2, {0, 2}, ag::texts::PhotoTooLarge(kShortPhotoLimit))},
        FaultCase{"PhotoAtTheCeilingIsStored",
                  [](Scene& s, const SceneContext&) {
                      s.photoLimit = kShortPhotoLimit;
                      s.photos[kFaulty].body = PhotoBody(kFaulty, kShortPhotoLimit);
                  },
                  Done(3, {0, 1, 2}), Done(3, {0, 1, 2})},
        PhotoFault(
            "PhotoWithAnEnormousHeader",
            [](const Scene& s, const SceneContext&) { return EnormousHeader(FaultyBody(s)); },
            Done(2, {0, 2}), Done(2, {0, 2}, "ошибка сети: «")),

        // The album's first page fails: both jobs end with a message and store nothing. The
        // legacy program reads an error page as an album page, which declares no count, and
        // ends as an album that gave nothing to download.
        PageFault(
            "PageAnswered500",
            [](const SceneContext&) {
                return Reply::Status(500, "Internal Server Error", "<html>oops</html>");
            },
            Fails("500 Internal Server Error"), EndsEmpty(kLegacyNoCount)),
        PageFault(
            "PageAnswered404",
            [](const SceneContext&) {
                return Reply::Status(404, "Not Found", "<html>no such album</html>");
            },
            Fails("404 Not Found"), EndsEmpty(kLegacyNoCount)),
        PageFault(
            "PageStalledPastTheLimit", [](const SceneContext&) { return Silent(); },
            Fails("no data received for 1000 milliseconds"), Fails("no data received for 1 s")),
        PageFault(
            "PageTricklingPastTheWindow",
            [](const SceneContext&) { return Trickled("<html>" + std::string(3000, ' ')); },
            Fails("less than 16384 bytes received in 2000 milliseconds"),
            Fails("less than 16384 bytes received in 2 s")),
        PageFault(
            "PageConnectionDropped",
            [](const SceneContext&) { return Dropped(std::string(100000, 'x')); },
            Fails("Socket Error"), Fails("Transferred a partial file")),
        FaultCase{"PageRedirectLoop",
                  [](Scene& s, const SceneContext&) {
                      AddRedirectLoop(s);
                      s.firstPageReply = Reply::Redirect(302, "/loop/a");
                  },
                  Fails("302 Found"), Fails("more than 10 redirects")},
        PageFault(
            "PageRedirectToFile",
            [](const SceneContext& c) { return Reply::Redirect(302, "file://" + c.secretFile); },
            Fails("Socket Error"), Fails("Unsupported protocol")),
        PageFault(
            "PageRedirectToFtp",
            [](const SceneContext&) { return Reply::Redirect(302, "ftp://127.0.0.1/album"); },
            Fails("Socket Error"), Fails("Unsupported protocol")),
        PageFault(
            "PageWithAnEnormousHeader",
            [](const SceneContext&) { return EnormousHeader("<html></html>"); },
            Fails("Socket Error"), Fails("/album.php?id=77 failed")),
        PageFault(
            "EnormousPage", [](const SceneContext&) { return EnormousBody(); }, Fails(tooLarge),
            Fails(tooLarge)),

        // Addresses with a password: no failure shows it.
        FaultCase{"EnormousPageBehindAPassword",
                  [](Scene& s, const SceneContext&) {
                      s.password = "secret";
                      s.firstPageReply = EnormousBody();
                  },
                  Fails(tooLarge + "http://user:***@127.0.0.1:"),
                  Fails(tooLarge + "http://user:***@127.0.0.1:")},
        FaultCase{"PageDroppedBehindAPassword",
                  [](Scene& s, const SceneContext&) {
                      s.password = "secret";
                      s.firstPageReply = Dropped(std::string(100000, 'x'));
                  },
                  Fails("Socket Error"), Fails("Request for http://user:***@127.0.0.1:")},

        // Pages and titles that are valid but extreme.
        FaultCase{"PageOf100000PictureLinks", HundredThousandLinks, Cancelled(3, {0, 1, 2}),
                  Cancelled(3, {0, 1, 2})},
        FaultCase{"AlbumDeclaring2147483647PhotosTakesTheFirst100000", DeclaresTheMostAnAlbumCan,
                  Cancelled(3, {0, 1, 2}), Cancelled(3, {0, 1, 2})},
        FaultCase{"TitlesWithForbiddenCharactersAnd300CyrillicLetters", AwkwardTitles,
                  Done(6, {0, 1, 2, 3, 4, 5}), Done(6, {0, 1, 2, 3, 4, 5})},
        FaultCase{"TitlesThatLookEmptyAreNamedAsEmptyOnes", TitlesThatLookEmpty,
                  Done(6, {0, 1, 2, 3, 4, 5}), Done(6, {0, 1, 2, 3, 4, 5})},
        FaultCase{"RepeatedTitlesKeepEveryPhoto", RepeatedTitles,
                  Done(12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
                  Done(12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},

        // The destination is a file: both programs end the job before the first request,
        // naming the folder; the file stays as it was.
        FaultCase{"DestinationIsAFile",
                  [](Scene& s, const SceneContext&) {
                      s.existing.clear();
                      s.destinationFileContent = "a file where the folder should be\n";
                  },
                  Fails("Не удалось создать папку для фотографий"),
                  Fails("Не удалось создать папку для фотографий")},
    };
}

} // namespace faults
