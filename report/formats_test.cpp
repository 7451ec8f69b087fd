#include "report/formats.h"

#include <gtest/gtest.h>

namespace {

TEST(Tsv, Placeholder) {}

}  // namespace
