#pragma once

#include <gtest/gtest.h>
#include <string>

namespace kj::test {

// Names each row of a parameterised test after the row's `name` member.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& row) const {
        return row.param.Name;
    }
};

} // namespace kj::test
