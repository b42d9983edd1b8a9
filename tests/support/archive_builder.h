#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace tarnwick::test {

using Member = std::pair<std::string, Bytes>;

// An AZP archive laid out as the rebuild writes one: the count, the directory with zeroed
// name tails, then the members one after the other.
Bytes BuildAzp(const std::vector<Member>& members);

// The few members most archive tests use: a.bin, b.bin and FXData.fx, an effect data block
// without effects or sequences.
std::vector<Member> SampleMembers();

}  // namespace tarnwick::test
