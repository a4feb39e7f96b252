// The test framework, which every test source includes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
