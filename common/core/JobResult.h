#pragma once

namespace ag {

/// How a download job that did not fail came to its end.
struct JobResult {
    enum class End {
        Done,         ///< every photo was tried: "Готово..."
        Cancelled,    ///< a stop request ended it: "Отменено..."
        NoPhotoCount, ///< the album page declared no photo count; nothing was downloaded
        NoPhotoLinks, ///< the album page held no photo link; nothing was downloaded
    };
    End end = End::Done;
    /// Photos fetched and stored by the job.
    int downloaded = 0;
};

} // namespace ag
