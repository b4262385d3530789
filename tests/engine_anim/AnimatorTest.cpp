#include <gtest/gtest.h>
#include "engine/anim/Animator.h"
TEST(AnimatorBuild, Compiles) { SUCCEED(); }
