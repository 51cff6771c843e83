// The tests' short way of writing hands, shared with the client's tests.
#pragma once

#include "support/tile_text.h"

namespace qimbo::rules::test {

using qimbo::testing::One;
using qimbo::testing::T;

}  // namespace qimbo::rules::test
