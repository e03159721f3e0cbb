#include <gtest/gtest.h>

#include "remap/project.hpp"

TEST(Project, Placeholder) { EXPECT_EQ(remap::block("<A ObjectID=\"1\">x</A>", "A", "1"), (remap::Span{0, 18})); }
