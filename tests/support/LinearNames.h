#pragma once

#include "common/core/Renumbering.h"

#include <functional>
#include <string>
#include <vector>

namespace agtest {

/// The reference naming that the memoised one must match: for each bare file name in order, a
/// list searched from its start for every candidate, the counter going up by one from where
/// `renumberingOf` says while the candidate is taken (case ignored). Quadratic: for small
/// albums and for measuring.
std::vector<std::string>
LinearNames(const std::vector<std::string>& bareNames,
            const std::function<ag::Renumbering(const std::string& name)>& renumberingOf);

} // namespace agtest
