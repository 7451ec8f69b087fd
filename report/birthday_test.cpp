#include "report/birthday.h"

#include <gtest/gtest.h>

namespace {

TEST(Compleanno, Placeholder) { SUCCEED(); }

}  // namespace
