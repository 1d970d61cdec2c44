#include "tests/faults/FaultScene.h"

#include <utility>

namespace faults {

const char* NameOf(Program program) {
    return program == Program::Albumgrab ? "Albumgrab" : "Legacy";
}

void PrintTo(Program program, std::ostream* out) {
    *out << NameOf(program);
}

Outcome Done(int downloaded, std::vector<int> stored, std::string failedReason,
             std::string failedLastAddress) {
    // The values are matched to the fields by position, so they must follow the declaration order;
    // swapping two of the strings would still compile.
    return Outcome{
        Outcome::End::Done,          downloaded, {}, std::move(stored), std::move(failedReason),
        std::move(failedLastAddress)};
}

Outcome Cancelled(int downloaded, std::vector<int> stored) {
    return Outcome{Outcome::End::Cancelled, downloaded, {}, std::move(stored), {}, {}};
}

Outcome Fails(std::string message, std::vector<int> stored) {
    return Outcome{Outcome::End::Fails, 0, std::move(message), std::move(stored), {}, {}};
}

Outcome EndsEmpty(std::string message) {
    return Outcome{Outcome::End::Empty, 0, std::move(message), {}, {}, {}};
}

std::string PhotoBody(int index, std::size_t size) {
    std::string body = "\xFF\xD8\xFF\xE0";
    // Because 7 is odd, 256 steps in a row yield every byte value once, so a body of 260 bytes or
    // more holds them all. The index shifts the start: photo 0 continues with 0, 7, 14 and photo 1
    // with 13, 20, 27. A size below 4 still gives the four leading bytes.
    for (std::size_t i = 0; body.size() < size; ++i)
        body += static_cast<char>((i * 7 + static_cast<std::size_t>(index) * 13) % 256);
    return body;
}

Scene DefaultScene() {
    Scene scene;
    for (int k = 0; k < 3; ++k) {
        const std::string title = "Фото " + std::to_string(k + 1);
        scene.photos.push_back(Photo{title, title + ".jpg", PhotoBody(k, 20000 + k)});
    }
    scene.existing["notes.txt"] = "not a photo: no job may touch this file\n";
    // Takes the name of the photo at index 1, "Фото 2.jpg", so a job meets an existing file there.
    scene.existing[scene.photos[1].fileName] = "the previous download of photo 2\n";
    return scene;
}

} // namespace faults
