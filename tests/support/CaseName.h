#pragma once

#include <concepts>
#include <ostream>

namespace agtest {

/// A row of a table of cases that carries its own name.
template <typename Row>
concept NamedRow = requires(const Row& row, std::ostream& os) {
    { os << row.name } -> std::convertible_to<std::ostream&>;
};

/// Prints a row as its name, so that googletest names a failing case by its row instead of
/// dumping its bytes. googletest finds a PrintTo by argument-dependent lookup, so the namespace
/// that declares the row takes this one in with `using agtest::PrintTo;`. Being constrained, it
/// wins over googletest's own unconstrained fallback; a row that needs more than its name keeps
/// a PrintTo of its own (a function that is no template wins over this one).
template <NamedRow Row> void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

} // namespace agtest
