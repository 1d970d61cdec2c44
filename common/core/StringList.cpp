#include "common/core/StringList.h"

#include <QString>

namespace ag {

std::string StringList::CaselessKey(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toCaseFolded()
        .toStdString();
}

void StringList::Add(std::string text) {
    if (indexed_)
        index_.try_emplace(CaselessKey(text), Count());
    items_.push_back(std::move(text));
}

void StringList::Clear() {
    items_.clear();
    index_.clear();
    indexed_ = false;
}

int StringList::IndexOf(std::string_view text) const {
    if (!indexed_) {
        index_.reserve(items_.size());
        for (int i = 0; i < Count(); ++i)
            index_.try_emplace(CaselessKey(items_[static_cast<std::size_t>(i)]), i);
        indexed_ = true;
    }
    const auto found = index_.find(CaselessKey(text));
    return found == index_.end() ? -1 : found->second;
}

} // namespace ag
