#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>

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

/// A value that names itself by a NameOf(value) found by argument-dependent lookup (an enum
/// of programs, say).
template <typename Value>
concept SelfNamed = requires(const Value& value) {
    { NameOf(value) } -> std::convertible_to<std::string>;
};

/// A part of a case's parameter that names itself.
template <typename Part>
concept NamedPart = NamedRow<Part> || SelfNamed<Part>;

template <typename Param> struct IsTupleOfNamedParts : std::false_type {};
template <NamedPart... Parts> struct IsTupleOfNamedParts<std::tuple<Parts...>> : std::true_type {};

/// What CaseName can name: a row with a name, a value with a NameOf, or a tuple of those (the
/// parameter of testing::Combine).
template <typename Param>
concept CaseNamed = NamedPart<Param> || IsTupleOfNamedParts<Param>::value;

/// The name of one part of a case: its NameOf when it has one, else its name.
template <NamedPart Part> std::string NameOfPart(const Part& part) {
    if constexpr (SelfNamed<Part>)
        return std::string(NameOf(part));
    else
        return std::string(part.name);
}

/// The name of a case of a parameterised test made of its parameter's names: a value's NameOf,
/// a row's name, or the names of a tuple's parts joined by "_" ("Legacy" and "EmptyBody" give
/// "Legacy_EmptyBody"). Give `agtest::CaseName<Suite::ParamType>` as the last argument of
/// INSTANTIATE_TEST_SUITE_P. The names of a table's cases must be distinct and made of letters,
/// digits and underscores, as googletest requires.
template <CaseNamed Param> std::string CaseName(const testing::TestParamInfo<Param>& info) {
    if constexpr (NamedPart<Param>) {
        return NameOfPart(info.param);
    } else {
        return std::apply(
            [](const auto& first, const auto&... rest) {
                return (NameOfPart(first) + ... + ("_" + NameOfPart(rest)));
            },
            info.param);
    }
}

/// A plain value (a width, a flag) as a part of a case's parameter, with the name its cases go
/// by: `testing::Values(Named<int>{"j4", 4}, Named<int>{"j16", 16})`.
template <typename Value> struct Named {
    const char* name;
    Value value;
};

} // namespace agtest
