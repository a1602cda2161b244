#pragma once
#include "qt_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
