#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <tuple>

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

/// A row's name as the name of its case in a parameterised test: give `CaseName<Row>` as the
/// last argument of INSTANTIATE_TEST_SUITE_P. The names of a table's rows must be distinct
/// and made of letters, digits and underscores, as googletest requires of a case's name.
template <NamedRow Row> std::string CaseName(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.name);
}

/// The names of a tuple's rows, one after another, as the name of its case: give
/// `JointCaseName<Program, Row>` as the last argument of INSTANTIATE_TEST_SUITE_P over
/// testing::Combine of such rows ("Legacy" and "EmptyBody" give "LegacyEmptyBody").
template <NamedRow... Rows>
std::string JointCaseName(const testing::TestParamInfo<std::tuple<Rows...>>& info) {
    return std::apply([](const Rows&... rows) { return (std::string(rows.name) + ...); },
                      info.param);
}

} // namespace agtest
